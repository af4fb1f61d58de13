// 32-band polyphase QMF filter bank: analysis into subbands and synthesis back to PCM.
#include "CAnalSynthQMFCore.h"

#include <cmath>
#include <cstring>

#include "EncoderFault.h"
#include "FastDCT32.h"
#include "qmf_tables.h"

// Splits PCM into 32 subbands and rebuilds PCM from subbands, 32 samples per step. The constructor
// loads both prototypes and points each direction at one of them: Analysis uses a float copy,
// Synthesis a double copy. Filter state between calls lives in the caller's history and overlap
// arrays, so one bank serves several channels as long as each keeps its own arrays.
static_assert(kQmfTaps == 512, "the bank is built for 512-tap prototypes");

CAnalSynthQMFCore::CAnalSynthQMFCore(DTSEncConfig* pConfig)
    : pNonPerfectWin(nullptr), pPerfectWin(nullptr), pAnaWin(nullptr), fAnaScale(0.0f), fFolded{},
      fTransformed{}, dNonPerfectWin{}, dPerfectWin{}, pSynWin(nullptr), fSynScale(0.0f)
{
    try {
        CheckSIMDFlag(*pConfig, "\t\tCAnalSynthQMFCore::CAnalSynthQMFCore: Invalid nProcSIMDSupport flag! \n",
                      kConfigErrorTag);
        pNonPerfectWin = Mem.AssignMem(kQmfTaps);
        pPerfectWin = Mem.AssignMem(kQmfTaps);
        for (int n = 0; n < kQmfTaps; ++n) {
            dNonPerfectWin[n] = kQmfNonPerfect[n];
            dPerfectWin[n] = kQmfPerfect[n];
            pNonPerfectWin[n] = static_cast<float>(kQmfNonPerfect[n]);
            pPerfectWin[n] = static_cast<float>(kQmfPerfect[n]);
        }
        fAnaScale = static_cast<float>(std::sqrt(32.0));
        fSynScale = static_cast<float>(std::sqrt(32.0) * 32.0);
        const bool bPerfect = pConfig->nQMFPerfect != 0;
        pAnaWin = bPerfect ? pPerfectWin : pNonPerfectWin;
        pSynWin = bPerfect ? dPerfectWin : dNonPerfectWin;
    } catch (...) {
        // The destructor does not run for a constructor that throws, so the tables are freed here;
        // those not yet allocated are still null and are skipped.
        FreeTables();
        *pConfig->pMsgStream << "\t\tDTSEncTimeProcess: CAnalSynthQMFCore Constuctor failed !\n";
        throw;
    }
}

CAnalSynthQMFCore::~CAnalSynthQMFCore()
{
    FreeTables();
}

void CAnalSynthQMFCore::FreeTables()
{
    Mem.FreeMem(pNonPerfectWin);
    Mem.FreeMem(pPerfectWin);
    pNonPerfectWin = pPerfectWin = nullptr;
    pAnaWin = nullptr;
}

void CAnalSynthQMFCore::Analysis(int32_t nIter, const float* pIn, float* pHist, float* const* pSubbands)
{
    const float* c = pAnaWin;
    for (int32_t i = 0; i < nIter; ++i) {
        // The newest 32 samples fill the slots after the 480 kept ones.
        for (int n = 0; n < 32; ++n)
            pHist[480 + n] = pIn[32 * i + n] * fAnaScale;
        float u[64];
        for (int k = 0; k < 64; ++k) {
            float s = 0.0f;
            for (int j = 0; j < 8; ++j)
                s += pHist[64 * j + k] * c[64 * j + k];
            u[k] = s;
        }
        // Folds 64 windowed sums into the 32 transform inputs; n = 0 gives u[0] - u[31] - u[32] -
        // u[63].
        for (int n = 0; n < 32; ++n)
            fFolded[n] = u[n] - u[31 - n] - u[32 + n] - u[63 - n];
        FastDCT32(fFolded, fTransformed);
        for (int b = 0; b < 32; ++b)
            pSubbands[b][4 + i] = fTransformed[b];
        // Drops the oldest 32 samples. Source and target overlap, hence memmove.
        std::memmove(pHist, pHist + 32, 480 * sizeof(float));
    }
}

void CAnalSynthQMFCore::Synthesis(int32_t nIter, float* const* pSubbands, float* pOut, float* pHist,
                                  float* pOverlap)
{
    const double* w = pSynWin;
    float* g = pHist;
    float* a = pOverlap;
    for (int32_t i = 0; i < nIter; ++i) {
        float x[32];
        for (int b = 0; b < 32; ++b)
            x[b] = pSubbands[b][4 + i];
        FastDCT32(x, g);
        for (int n = 0; n < 32; ++n) {
            double lo = 0.0;
            double hi = 0.0;
            for (int m = 0; m < 8; ++m) {
                // The stride of 64 picks every second stored transform: the newest, then those 2,
                // 4, up to 14 steps old.
                const float p = g[n + 64 * m];
                const float q = g[31 - n + 64 * m];
                lo += w[n + 64 * m] * (p - q);
                hi += w[32 + n + 64 * m] * (-p - q);
            }
            a[n] += static_cast<float>(lo);
            a[32 + n] += static_cast<float>(hi);
        }
        // The lower half is complete now: this step's lo plus the hi left by the step before.
        for (int n = 0; n < 32; ++n)
            pOut[32 * i + n] = a[n] * fSynScale;
        std::memmove(g + 32, g, 480 * sizeof(float));
        // The upper half becomes the next step's lower half and must restart from zero, because
        // the sums are added onto it.
        std::memcpy(a, a + 32, 32 * sizeof(float));
        std::memset(a + 32, 0, 32 * sizeof(float));
    }
}
