// 32-band polyphase QMF filter bank: analysis into subbands and synthesis back to PCM.
#pragma once

#include <cstdint>

#include "CMyMemory.h"
#include "DTSEncLib.h"

class CAnalSynthQMFCore {
public:
    // Builds the prototype tables and selects the pair named by nQMFPerfect; throws a text tag.
    explicit CAnalSynthQMFCore(DTSEncConfig* pConfig);
    ~CAnalSynthQMFCore();
    CAnalSynthQMFCore(const CAnalSynthQMFCore&) = delete;
    CAnalSynthQMFCore& operator=(const CAnalSynthQMFCore&) = delete;

    // Consumes 32 * nIter samples; writes nIter samples from index 4 of each of the 32 subband arrays.
    // pHist: 512 floats of the channel's history, oldest first.
    void Analysis(int32_t nIter, const float* pIn, float* pHist, float* const* pSubbands);
    // Reads nIter samples from index 4 of each subband array; writes 32 * nIter output samples.
    // pHist: 512 floats, newest transform first; pOverlap: 64 floats.
    void Synthesis(int32_t nIter, float* const* pSubbands, float* pOut, float* pHist, float* pOverlap);

private:
    static constexpr int32_t kWindowSteps = 32;  // analysis steps per pass through fWindow

    void FreeTables();
    void AnalyseStep(const float* h);

    CMyMemory Mem;
    float* pNonPerfectWin;
    float* pPerfectWin;
    const float* pAnaWin;
    float fAnaScale;
    float fFolded[32];
    float fWindow[480 + 32 * kWindowSteps];  // the history, then the input of one pass
    float fTransformed[32];
    double dNonPerfectWin[512];
    double dPerfectWin[512];
    const double* pSynWin;
    float fSynScale;
};
