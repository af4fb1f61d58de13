// End-to-end test harness: drives the encoder library like a caller and runs the independent decoders.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "TestEnv.h"

namespace e2e {

using Rows = std::vector<std::vector<float>>;  // one vector per channel row, 24-bit PCM scale

// A fresh temporary directory that is also the current directory while it lives (the library writes
// "DTSEncLib.log" there); removed with everything in it afterwards.
using TempDir = enctest::WorkDir;

// True when the tool can be run. A missing tool fails the test under CI=true, else skips it.
using enctest::HaveTool;
using enctest::InCI;
#define E2E_REQUIRE_TOOL(tool) ENCTEST_REQUIRE_TOOL(tool)

struct StreamSpec {
    const char* name;
    int32_t sampleRate;
    int32_t amode;
    int32_t lfe;  // 0 or 2
    int32_t bitRate;
    int32_t bitStreamMode;
    char byteOrder;  // 'i' Intel, 'm' Motorola
};

struct EncodedStream {
    std::vector<uint8_t> bytes;  // the delivered stream
    Rows monitor;                // the library's monitor rows, block after block
    int32_t frames = 0;
    int32_t frameBytes = 0;
    int32_t frameSize = 0;  // samples per frame at the coding rate
    int32_t prmCh = 0;
    int32_t rows = 0;
    int32_t bitRate = 0;   // as corrected by the library
    std::string messages;  // everything the library wrote to its message stream
};

// One stream: DTSEncInit, blocks of nBlockSamples (the input, then zero blocks that flush the
// delays), DTSEncClose. Throws std::runtime_error with the library's messages on a library fault.
EncodedStream Encode(const StreamSpec& spec, const Rows& input);

// Writes the stream bytes to a file.
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

struct Decoded {
    int32_t sampleRate = 0;
    int32_t channels = 0;
    std::string layout;   // ffmpeg only
    int64_t bitRate = 0;  // ffmpeg only
    int32_t frames = 0;   // frames the decoder reports
    int64_t skips = 0;    // dcadec only: bytes it skipped between frames (its "skip" lines)
    Rows pcm;             // per decoder channel, 24-bit PCM scale
    std::string log;      // the decoder's diagnostics, harmless lines removed
};

// ffprobe for the stream properties and frame count, ffmpeg for float PCM.
Decoded DecodeWithFfmpeg(const std::string& file, const std::string& scratchDir);
// dcadec to a WAVE file (all `channels`, LFE included), parsed.
Decoded DecodeWithDcadec(const std::string& file, const std::string& scratchDir, int channels);

// Zero bytes between the end of each frame's payload (FSIZE) and the next frame, in a stream of
// 16-bit words; 0 for the 14-bit form, whose frames fill their slots.
int64_t PaddingBytes(const EncodedStream& s, const StreamSpec& spec);

// Lag of `test` against `ref` (test[i + lag] ~ ref[i]) with the best normalised correlation.
int BestLag(const std::vector<float>& ref, const std::vector<float>& test, int minLag, int maxLag);
// SNR in dB of test[i + lag] against ref[i] for i in [begin, end).
double SnrDb(const std::vector<float>& ref, const std::vector<float>& test, int lag, size_t begin, size_t end);
// Largest absolute sample of v in [begin, end).
double Peak(const std::vector<float>& v, size_t begin, size_t end);
// Energy of x at `frequency` (squared magnitude of its correlation with a complex tone).
double ToneEnergy(const std::vector<float>& x, double frequency, int rate);
// The row of `channels` in which the tone at `frequency` is strongest (-1 when it is nowhere).
int LoudestChannel(const Rows& channels, double frequency, int rate);

// The front end's rate-halving filter in double precision (reference for streams above 48 kHz):
// out[k] = sum h[i] in[2k + i - 255], the input before 0 being silence.
std::vector<float> HalveRate(const std::vector<float>& in);

}  // namespace e2e
