// Building and releasing SBs_IO: index ranges, prediction threshold, reciprocals, noise state and
// the two VQ codebooks with their coarse records.
#include "SBs_IO.h"

#include <cmath>

#include "CSB.h"
#include "CVQTable.h"
#include "DTSEncLib.h"
#include "coarse_vq.h"

namespace {

constexpr int32_t kMaxIndex[10] = {1, 2, 3, 4, 6, 7, 11, 16, 32, 64};
constexpr uint32_t kNoiseSeed = 5874587u;

// Nulls both pointers after deleting, so a second call only deletes null.
void DeleteCodebooks(SBs_IO& io) {
    delete io.pLpcVq;
    delete io.pHfVq;
    io.pLpcVq = nullptr;
    io.pHfVq = nullptr;
}

}  // namespace

void CSB::Init_SBs_IO(SBs_IO& io) {
    // Cleared before the try, so the catch deletes only what this call built: if the second
    // codebook throws, the first is freed and pHfVq is still null.
    io.pLpcVq = nullptr;
    io.pHfVq = nullptr;
    io.bDestroyed = false;
    io.bScaleError = 0;
    try {
        // The exponent is 3 / nSubSubFrames: one gives a threshold of 8, two about 2.83, four
        // about 1.68.
        const float thr = static_cast<float>(std::pow(2.0, 24.0 / (8.0 * pCfg->nSubSubFrames)));
        for (float& t : io.fPredThr)
            t = thr;
        for (int k = 0; k < 10; ++k)
            io.nMaxIndex[k] = kMaxIndex[k];
        io.fRecip[0] = 0.0f;
        for (int k = 1; k < 16; ++k)
            io.fRecip[k] = 1.0f / static_cast<float>(k);
        io.nNoiseSeed = kNoiseSeed;
        io.fNoiseScale = 1.0f / 2147483648.0f;
        io.pLpcVq = new CVQTable(pCfg, "LPC_VQB", kLpcVqbCoarse);
        io.pHfVq = new CVQTable(pCfg, "HIF_IB16", kHifIb16Coarse);
    } catch (...) {
        DeleteCodebooks(io);
        // Marks the codebooks as already gone, so a later Release_SBs_IO skips them; the exception
        // still reaches the caller.
        io.bDestroyed = true;
        if (pCfg->pMsgStream)
            *pCfg->pMsgStream << "\t\tDTSSubBandEnc: Init_SBs_IO failed !\n";
        throw;
    }
}

void CSB::Release_SBs_IO(SBs_IO& io) {
    if (!io.bDestroyed)
        DeleteCodebooks(io);
}
