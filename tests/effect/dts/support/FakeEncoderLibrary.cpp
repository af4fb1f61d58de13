// A stand-in encoder library for the DTS effect's tests.
#include "FakeEncoderLibrary.h"

#include <algorithm>

namespace fakelib {

namespace {

// Plays an encoder that holds one stream at a time. init completes the caller's record with the
// derived layout, sizes the shared buffers from it and points the record into them; encodeBlock
// then reads the input buffer and fills the monitor and stream buffers. An init while a stream is
// open is refused, so close has to come between two inits. What the calls did is kept in the State
// that state() returns.
constexpr int32_t PrimaryChannels[10] = {1, 2, 2, 2, 2, 3, 3, 4, 4, 5};

std::vector<float> gInput, gMonitor;
std::vector<int32_t> gStream;

int rowsOf(const DTSEncConfig& c) {
    return c.nPrmCh + c.nExtraCh + (c.nLFE > 0 ? 1 : 0);
}

// The layout the real library derives for coding mode 2.
void layOut(DTSEncConfig& c) {
    // Above 48000 Hz two input samples stand for one encoded sample. At 96000 Hz the frame is 512,
    // the input frame 1024, a block 8 frames or 8192 samples, and the row stride 8448.
    bool halved = c.nSampFreq > 48000;
    c.nProcSIMDSupport = 1;
    c.nPrmCh = PrimaryChannels[c.AMODE];
    c.nFrameSize = (c.nSampFreq == 44100 || c.nSampFreq == 88200) ? 1024 : 512;
    c.nInFrameSize = halved ? 2 * c.nFrameSize : c.nFrameSize;
    c.nFIRDelay = halved ? 128 : 0;
    c.nFramesPerBlock = 4096 / c.nFrameSize;
    c.nBlockSamples = c.nInFrameSize * c.nFramesPerBlock;
    c.nInStride = halved ? c.nBlockSamples + 256 : c.nBlockSamples;
    c.nOutWordBits = 16;
    c.nFrameBytes = state().frameBytes > 0 ? state().frameBytes : (c.nBitStreamMode == 0 ? 4 * c.nInFrameSize : 1000);
    c.nFrameWords = (c.nFrameBytes + 1) / 2;
}

void init(DTSEncConfig* c) {
    if (state().open || (state().refusedRate != 0 && c->nSampFreq == state().refusedRate)) {
        ++state().refusals;
        throw(char*) "EncoderConfigError";
    }
    state().lastInit = *c;
    ++state().inits;
    layOut(*c);
    gInput.assign(static_cast<size_t>(rowsOf(*c) * c->nInStride), 0.0f);
    gMonitor.assign(static_cast<size_t>(rowsOf(*c) * c->nBlockSamples), 0.0f);
    gStream.assign(static_cast<size_t>(c->nFramesPerBlock * c->nFrameWords), 0);
    c->pInBuf = gInput.data();
    c->pMonBuf = c->nMonitor == 1 ? gMonitor.data() : nullptr;
    c->pBitStream = gStream.data();
    state().open = true;
}

void encodeBlock(DTSEncConfig* c) {
    if (!state().open)
        return;
    if (state().failNextBlock) {
        state().failNextBlock = false;
        throw(char*) "RunTimeError";
    }
    auto& rows = state().blockRows;
    rows.assign(static_cast<size_t>(rowsOf(*c)), {});
    for (int r = 0; r < rowsOf(*c); ++r) {
        const float* row = c->pInBuf + r * c->nInStride;
        rows[r].assign(row, row + c->nBlockSamples);
        float* monitor = gMonitor.data() + r * c->nBlockSamples;
        // The monitor echoes the input up to 48000 Hz and is silent above.
        if (c->nSampFreq <= 48000)
            std::copy(row, row + c->nBlockSamples, monitor);
        else
            std::fill(monitor, monitor + c->nBlockSamples, 0.0f);
    }
    for (int f = 0; f < c->nFramesPerBlock; ++f)
        for (int w = 0; w < c->nFrameWords; ++w)
            gStream[f * c->nFrameWords + w] = word(state().blocks, f, w);
    ++state().blocks;
}

void close(DTSEncConfig* c) {
    ++state().closes;
    state().lastClose = *c;
    state().open = false;
}

}  // namespace

State& state() {
    static State s;
    return s;
}

void reset() {
    bool open = state().open;
    state() = State{};
    // Keeps the flag, or the next init would be accepted over a stream still open.
    state().open = open;
}

const DTSEncoderLibrary& library() {
    static const DTSEncoderLibrary lib{init, encodeBlock, close};
    return lib;
}

// High byte from block and frame, low byte from the word's place, plus bits above 16 that the
// effect must drop.
int32_t word(int block, int frame, int w) {
    // Block 1, frame 2, word 3 gives 0x40000 + 0x1300 + 3 = 0x41303, of which the low 16 bits are
    // 0x1303.
    return static_cast<int32_t>(0x10000 * (w + 1) + ((block * 16 + frame + 1) & 0xFF) * 0x100 + (w & 0xFF));
}

}  // namespace fakelib
