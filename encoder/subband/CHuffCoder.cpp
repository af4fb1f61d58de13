// A set of Huffman codebooks of equal size, with code lookup and bit counting.
#include "CHuffCoder.h"

CHuffCoder::CHuffCoder(int nBookCount, int nLevelCount, int* pBookData, DTSEncConfig* config)
    : nLevels(nLevelCount), pBooks(pBookData), pCurrent(pBookData), pConfig(config), nBooks(nBookCount) {}

void CHuffCoder::LookupCodes(int n, const int* idx, int* out) const {
    for (int j = 0; j < n; ++j) {
        out[2 * j] = pCurrent[idx[j]];
        out[2 * j + 1] = pCurrent[nLevels + idx[j]];
    }
}

int CHuffCoder::SumBits(const int* idx, int n) const {
    int bits = 0;
    for (int j = 0; j < n; ++j)
        bits += pCurrent[idx[j]];
    return bits;
}
