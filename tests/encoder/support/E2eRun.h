// One end-to-end run: a programme encoded by the library, decoded by ffmpeg and dcadec, and the checks on it.
#pragma once

#include <vector>

#include "E2eHarness.h"
#include "E2eSignals.h"

namespace e2e {

struct Config {
    StreamSpec spec;
    double seconds;
    double multichannelNoiseDb = 0;  // source floor for noise on every row of a multichannel layout
};

struct StreamRun {
    Programme prog;
    EncodedStream enc;
    Decoded ff;
    Decoded dc;
    int rows = 0;
    int lfeRow = -1;
    std::vector<int> chan;              // decoder channel of each of our rows
    Rows ref;                           // the source at the coding rate (rate-halved above 48 kHz)
    std::vector<SegmentSpan> refSpans;  // the programme's segments at the coding rate
    int sourceLag = 0;                  // ffmpeg's output lags the source by this many samples
};

// Encodes the programme of `c`, writes the stream into `dir` and decodes it with both decoders.
StreamRun RunStream(const Config& c, const TempDir& dir);

// Both decoders take every frame without complaint and report what we coded.
void ExpectDecodersAccept(const StreamRun& run, const StreamSpec& spec);
// The library's monitor equals ffmpeg's decode (the stream means what the encoder thinks it means).
void ExpectMonitorMatchesFfmpeg(const StreamRun& run, const StreamSpec& spec);
// Silence before the programme decodes as silence.
void ExpectSilenceStaysSilent(const StreamRun& run);
// dcadec's decode equals ffmpeg's up to dcadec's output level.
void ExpectDcadecMatchesFfmpeg(const StreamRun& run, const StreamSpec& spec);
// The quality target against the source: 40 dB at 1234800 bit/s and up, 25 dB below.
double SourceTargetDb(const StreamSpec& spec);
// ffmpeg against the source, per full-band row, for the segments of `kind`: at least `targetDb`.
void ExpectSourceQuality(const StreamRun& run, const StreamSpec& spec, Segment kind, double targetDb);

}  // namespace e2e
