// Test signals of the end-to-end checks: one programme of segments per stream, made per channel row.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "E2eHarness.h"

namespace e2e {

enum class Segment { Silence, MultiTone, Noise, Sweep, Bursts, NearFullScale };

struct SegmentSpan {
    Segment kind;
    size_t begin;  // first sample at the source rate
    size_t end;    // one past the last
};

std::string Name(Segment s);

// The programme: silence, multi-tone, noise (pink, 20 Hz to 19 kHz), swept sine, speech-like bursts,
// near-full-scale; each full-band row carries its own tones and noise, the LFE row (when `lfeRow` >= 0)
// low tones throughout.
struct Programme {
    Rows rows;
    std::vector<SegmentSpan> spans;
};
Programme MakeProgramme(int sampleRate, int rows, int lfeRow, double seconds);

}  // namespace e2e
