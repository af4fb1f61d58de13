// Block code that joins four quantiser indexes of one subband into one fixed-width word.
#pragma once

#include <memory>

struct DTSEncConfig;

class CBlockCoder {
public:
    // record: nSamples, nLevels, nBits, then nSamples x nLevels digit values.
    CBlockCoder(const int* record, DTSEncConfig* pConfig);
    CBlockCoder(const CBlockCoder&) = delete;
    CBlockCoder& operator=(const CBlockCoder&) = delete;

    void Init(const int* record);
    // Sum of (clipped q[i] + m) x L^i, m = (L - 1) / 2; the first index is the least significant digit.
    int BlockIndex(const int* q) const;

    int nLevels;      // quantiser levels L (odd)
    int nSamples;     // indexes joined into one code (4)
    int nBits;        // width of the block code
    std::unique_ptr<int[]> pDigits;  // entry i x L + v is v x L^i
    DTSEncConfig* pConfig;
};
