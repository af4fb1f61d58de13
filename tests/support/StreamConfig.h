// Test support: the input fields of a mode-2 encoder record as a caller fills them, and the channel
// counts of a layout. Header-only, so that the benchmarks use it without the test support library.
#pragma once

#include <cstdint>
#include <ostream>

#include "DTSEncLib.h"

namespace enctest {

// Primary channels of channel arrangement AMODE 0 to 9 (0 for any other).
inline int32_t PrimaryChannels(int32_t amode) {
    static constexpr int32_t kPrimaries[10] = {1, 2, 2, 2, 2, 3, 3, 4, 4, 5};
    return amode >= 0 && amode < 10 ? kPrimaries[amode] : 0;
}

// Input rows a caller provides: the primaries, the LFE (lfe 0 or 2) and the extension channels.
inline int32_t InputChannels(int32_t amode, int32_t lfe, int32_t xch = 0) {
    return PrimaryChannels(amode) + (lfe ? 1 : 0) + xch;
}

// Writes every input field of a mode-2 stream: the given rate, bit rate, layout and LFE; dialogue
// normalisation 31, 24-bit source, Intel byte order, frames padded (bit-stream mode 0), no monitor,
// no rear attenuation, XCh, ES or phase shift, and the input rows of the layout. The processor flag
// and the derived fields are left as they are, so that a test can start from a record never cleared.
inline void FillMode2Record(DTSEncConfig& cfg, std::ostream* msg, int32_t sampleRate, int32_t bitRate, int32_t amode,
                            int32_t lfe) {
    cfg.pMsgStream = msg;
    cfg.nEncMode = 2;
    cfg.nDialNorm = 31;
    cfg.nMonitor = 0;
    cfg.nSampFreq = sampleRate;
    cfg.nBitRate = bitRate;
    cfg.nLFE = lfe;
    cfg.AMODE = amode;
    cfg.cByteOrder = 'i';
    cfg.nBitStreamMode = 0;
    cfg.nRearAtten = 0;
    cfg.nPCMR = 24;
    cfg.nXCh = 0;
    cfg.nES = 0;
    cfg.nPhaseShift = 0;
    cfg.nInputCh = InputChannels(amode, lfe);
}

}  // namespace enctest
