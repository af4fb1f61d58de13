// A stand-in encoder library for the DTS effect's tests: the real layout rules, predictable words,
// a monitor that echoes the input, and a record of every call.
#pragma once

#include <string>
#include <vector>

#include "DTSEncoderLibrary.h"

namespace fakelib {

struct State {
    bool open = false;
    int inits = 0;
    int refusals = 0;
    int blocks = 0;
    int closes = 0;
    int frameBytes = 0;                         // overrides the frame size when above 0
    bool failNextBlock = false;                 // the next encodeBlock throws "RunTimeError"
    int32_t refusedRate = 0;                    // init throws "EncoderConfigError" at this rate
    DTSEncConfig lastInit{};                    // the record as the caller handed it to init
    DTSEncConfig lastClose{};                   // the record at the last close
    std::vector<std::vector<float>> blockRows;  // input rows of the last block as the caller wrote them
};

State& state();
// Clears the record of calls; an open stream stays open.
void reset();
const DTSEncoderLibrary& library();

// The stream word the fake packs at word w of frame f of block b (counted from 0).
int32_t word(int block, int frame, int w);

}  // namespace fakelib
