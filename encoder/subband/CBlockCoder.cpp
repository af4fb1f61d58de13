// Block code that joins four quantiser indexes of one subband into one fixed-width word.
#include "CBlockCoder.h"

#include <algorithm>
#include <ostream>

#include "DTSEncLib.h"

// Keeps a private copy of a codebook record's digit values, so that joining the quantiser indexes
// takes one table lookup and one addition per index, with no multiplication.
CBlockCoder::CBlockCoder(const int* record, DTSEncConfig* config)
    : nLevels(0), nSamples(0), nBits(0), pConfig(config)
{
    try {
        Init(record);
    } catch (...) {
        *pConfig->pMsgStream << "\t\tDTSSubBandEnc: CBlockCoder Constuctor failed !\n";
        throw;
    }
}

void CBlockCoder::Init(const int* record)
{
    nSamples = record[0];
    nLevels = record[1];
    nBits = record[2];
    pDigits = std::make_unique<int[]>(static_cast<std::size_t>(nSamples) * nLevels);
    std::copy(record + 3, record + 3 + nSamples * nLevels, pDigits.get());
}

int CBlockCoder::BlockIndex(const int* q) const
{
    const int m = (nLevels - 1) / 2;
    int index = 0;
    // Clamping keeps the lookup inside row i: with 3 levels m is 1, so an index of 5 counts as 1
    // and reads entry 2.
    for (int i = 0; i < nSamples; ++i)
        index += pDigits[i * nLevels + std::clamp(q[i], -m, m) + m];
    return index;
}
