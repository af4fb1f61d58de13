// Time-domain processor of an open encoder stream: buffers, rate halving, framing, QMF bank around CEncoder.
#include "CDTSEncTimeDProc.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "CAnalSynthQMFCore.h"
#include "DTSSubBandEnc.h"
#include "EncoderFault.h"
#include "decimator_taps.h"

// Turns a block of caller PCM into encoded frames, one row of samples per channel. Opening the
// stream sizes the rows, allocates the buffers and publishes their layout in the shared
// configuration record. For each block the new input is attenuated if asked, halved in rate above
// 48 kHz, then cut into frames that pass through the filter bank and the subband encoder. Below
// that rate, monitoring also synthesises the reconstruction. Finally the tail of each row moves to
// its front, so the next block continues without a gap.
extern int32_t g_nFrameNo;

namespace {

constexpr int32_t PHSH_NFFT_CORE = 4096;
// The filter bank writes from index 4, and a 4096-sample frame gives 4096 / 32 = 128 values, so 4
// + 128 slots are just enough.
constexpr int32_t kSbArrayLen = 132;

bool IsHighRate(const DTSEncConfig* c) { return c->nSampFreq > 48000; }

// One store each for the input and the reconstruction of nCh channels x Bands subbands, and the
// record's pointer to every subband's array in them.
template <int32_t Bands>
void AssignSubbandArrays(CMyMemory& mem, int32_t nCh, float*& inStore, float*& recStore, float* (&in)[8][Bands],
                         float* (&rec)[8][Bands])
{
    inStore = mem.AssignMem(nCh * Bands * kSbArrayLen);
    recStore = mem.AssignMem(nCh * Bands * kSbArrayLen);
    for (int32_t c = 0; c < nCh; ++c)
        for (int32_t b = 0; b < Bands; ++b) {
            // Arrays lie band after band within a channel. With 32 bands, channel 1 band 2 starts
            // at (32 + 2) * 132 = 4488.
            in[c][b] = inStore + (Bands * c + b) * kSbArrayLen;
            rec[c][b] = recStore + (Bands * c + b) * kSbArrayLen;
        }
}

}  // namespace

CDTSEncTimeDProc::CDTSEncTimeDProc(DTSEncConfig* pConfig) : pCfg(pConfig)
{
    // Every pointer must be null before the first step that can throw, since the catch block
    // releases them all.
    ResetMembers();
    try {
        const bool bHighRate = IsHighRate(pCfg);
        nFIROrder = bHighRate ? kDecimatorTapCount - 1 : 0;
        pCfg->nFIRDelay = bHighRate ? kDecimatorTapCount / 2 : 0;
        if (nFIROrder > 0) {
            CheckSIMDFlag(*pCfg, "\t\tCDTSEncTimeDProc::CDTSEncTimeDProc: Invalid nProcSIMDSupport flag! \n",
                          kConfigErrorTag);
            AllocateTaps();
        }
        // Level 31 gives a gain of 1; level 25 gives 10^(-6/20), about 0.501.
        fMonGain = static_cast<float>(std::pow(10.0, -(31 - pCfg->nDialNorm) / 20.0));
        pEncoder = DTSSubBandEncCreate(pCfg);
        // Runs between creating and setting up the encoder, so the buffers and the record's sizes
        // exist when DTSSubBandEncSetup is called.
        InitEncTimeDProcess(pCfg);
        DTSSubBandEncSetup(pEncoder);
        bCtorFailed = false;
    } catch (...) {
        ReleaseBuffers();
        if (Mem.nLiveBlocks != 0)
            *pCfg->pMsgStream << "CDTSEncTimeDProc: Not all memory has been reclaimed after exeption!\n";
        DTSSubBandEncDelete(pEncoder);
        pEncoder = nullptr;
        bCtorFailed = true;
        *pCfg->pMsgStream << "\t\tDTSEncTimeProcess: CDTSEncTimeDProc Constuctor failed !\n";
        throw;
    }
}

CDTSEncTimeDProc::~CDTSEncTimeDProc()
{
    if (bCtorFailed)
        return;
    ReleaseBuffers();
    // Counts the blocks of this object's allocator only; the filter bank has an allocator of its
    // own.
    if (Mem.nLiveBlocks != 0)
        *pCfg->pMsgStream << "~CDTSEncTimeDProc: Not all memory has been reclaimed !\n";
    DTSSubBandEncDelete(pEncoder);
    pEncoder = nullptr;
}

void CDTSEncTimeDProc::ResetMembers()
{
    pInBuf = pMonBuf = nullptr;
    pBitStream = nullptr;
    bCtorFailed = true;
    fMonGain = 1.0f;
    pInBlock = pInFrameBase = pDecBlock = nullptr;
    pSbInStore = pSbRecStore = pSb96InStore = pSb96RecStore = nullptr;
    pFIRCoef = nullptr;
    nFIROrder = 0;
    pQMF = nullptr;
    pAnaHist = pSynHist = pSynOverlap = nullptr;
    pEncoder = nullptr;
    nRows = nCodedCh = 0;
}

// Frees every buffer and the filter bank; absent ones are skipped.
void CDTSEncTimeDProc::ReleaseBuffers()
{
    // pInBuf and pInFrameBase are missing from the list because they point inside pInBlock.
    // pBitStream came from the float allocator, so it is cast back.
    for (float* p : {pInBlock, pMonBuf, pDecBlock, reinterpret_cast<float*>(pBitStream), pAnaHist, pSynHist,
                     pSynOverlap, pSbInStore, pSbRecStore, pSb96InStore, pSb96RecStore, pFIRCoef})
        Mem.FreeMem(p);
    pInBlock = pInBuf = pInFrameBase = pMonBuf = pDecBlock = nullptr;
    pBitStream = nullptr;
    pAnaHist = pSynHist = pSynOverlap = nullptr;
    pSbInStore = pSbRecStore = pSb96InStore = pSb96RecStore = pFIRCoef = nullptr;
    delete pQMF;
    pQMF = nullptr;
}

void CDTSEncTimeDProc::AllocateTaps()
{
    pFIRCoef = Mem.AssignMem(kDecimatorTapCount);
    for (int i = 0; i < kDecimatorTapCount; ++i)
        pFIRCoef[i] = static_cast<float>(kDecimatorTaps[i]);
}

void CDTSEncTimeDProc::InitEncTimeDProcess(DTSEncConfig* pConfig)
{
    const bool bHighRate = IsHighRate(pConfig);
    // The LFE channel has an input row but does not pass through the filter bank, so nRows can
    // exceed nCodedCh by one.
    nRows = pConfig->nPrmCh + (pConfig->nLFE > 0 ? 1 : 0) + pConfig->nExtraCh;
    nCodedCh = pConfig->nPrmCh + pConfig->nExtraCh;
    // A frame size of 512 gives 8 frames per block.
    pConfig->nFramesPerBlock = 4096 / pConfig->nFrameSize;
    pConfig->nBlockSamples = pConfig->nInFrameSize * pConfig->nFramesPerBlock;
    // Each row holds the filter history followed by the new block, rounded up to a multiple of 4
    // floats: 255 + 8192 = 8447 becomes 8448.
    pConfig->nInStride = (nFIROrder + pConfig->nBlockSamples + 3) & ~3;
    int32_t nInOffset = nFIROrder;
    // Frames start nFIRDelay samples before the new input, which lines the full-rate samples up
    // with the middle of the decimator's window: 255 - 128 = 127 for 256 taps.
    const int32_t nFrameOffset = bHighRate ? nFIROrder - pConfig->nFIRDelay : nFIROrder;
    if (pConfig->nPhaseShift > 0) {
        // The integer division above can leave a remainder: a frame size of 1000 gives 4 * 1000 =
        // 4000 and is refused.
        if ((pConfig->nFramesPerBlock * pConfig->nFrameSize) % PHSH_NFFT_CORE != 0)
            EncoderFail(pConfig->pMsgStream, kConfigErrorTag,
                        "\nInitGlobalArrays: Block size is not a multiple of PHSH_NFFT_CORE ! \n");
        // Both values last equally long once the rate is halved. Only the write position moves by
        // nDelay, not pInFrameBase, so frames read the input that much later.
        const int32_t nDelay = bHighRate ? 4096 : 2048;
        pConfig->nInStride += nDelay;
        nInOffset += nDelay;
    }
    pInBlock = Mem.AssignMem(nRows * pConfig->nInStride);
    pInBuf = pInBlock + nInOffset;
    pInFrameBase = pInBlock + nFrameOffset;
    if (pConfig->nMonitor == 1)
        pMonBuf = Mem.AssignMem(nRows * pConfig->nBlockSamples);
    if (bHighRate) {
        CheckSIMDFlag(*pCfg, "\t\tCDTSEncTimeDProc::InitEncTimeDProcess: Invalid nProcSIMDSupport flag! \n",
                      kConfigErrorTag);
        pDecBlock = Mem.AssignMem(nRows * pConfig->nFramesPerBlock * pConfig->nFrameSize);
    }
    const int32_t nWordBytes = pConfig->nOutWordBits / 8;
    // Rounds up to whole words: 1007 bytes in 16-bit words take 504. Every word gets an int32_t
    // slot in pBitStream, whatever its width.
    pConfig->nFrameWords = (pConfig->nFrameBytes + nWordBytes - 1) / nWordBytes;
    pBitStream = reinterpret_cast<int32_t*>(Mem.AssignMem(pConfig->nFramesPerBlock * pConfig->nFrameWords));
    // The nothrow form covers only the object's own memory; tags thrown by its constructor still
    // pass through to the caller.
    pQMF = new (std::nothrow) CAnalSynthQMFCore(pConfig);
    if (pQMF == nullptr)
        EncoderFail(nullptr, kOutOfMemoryTag);
    pAnaHist = Mem.AssignMem(512 * nCodedCh);
    // The same condition guards SynthesiseFrame in DTSEncodeBlock; the two must change together,
    // or synthesis would run on null state.
    if (pConfig->nMonitor == 1 && !bHighRate) {
        pSynHist = Mem.AssignMem(512 * nCodedCh);
        pSynOverlap = Mem.AssignMem(64 * nCodedCh);
    }
    AllocateSubbandArrays(bHighRate);
}

void CDTSEncTimeDProc::AllocateSubbandArrays(bool bHighRate)
{
    AssignSubbandArrays(Mem, nCodedCh, pSbInStore, pSbRecStore, pCfg->pSbIn, pCfg->pSbRec);
    if (bHighRate)
        AssignSubbandArrays(Mem, nCodedCh, pSb96InStore, pSb96RecStore, pCfg->pSb96In, pCfg->pSb96Rec);
}

void CDTSEncTimeDProc::DTSEncodeBlock(DTSEncConfig* pConfig)
{
    const bool bHighRate = IsHighRate(pConfig);
    // Starts at pInBuf and not at the row start: the history was already attenuated as part of the
    // previous block and must not be scaled twice.
    if (pConfig->nRearAtten == 1 && pConfig->AMODE >= 8)
        AttenuateRearPair(pInBuf + pConfig->nSurrIdx[0] * pConfig->nInStride,
                          pInBuf + pConfig->nSurrIdx[1] * pConfig->nInStride, pConfig->nBlockSamples);
    const char* pMessage = "\t\tCDTSEncTimeDProc::DTSEncodeBlock: Invalid nProcSIMDSupport flag! \n";
    if (bHighRate) {
        CheckSIMDFlag(*pCfg, pMessage, kRunTimeErrorTag);
        // The whole block is decimated before the first frame, because SetFramePointers hands out
        // slices of the result.
        DecimateRows();
    }
    for (int32_t f = 0; f < pConfig->nFramesPerBlock; ++f) {
        // Adding as unsigned makes the counter wrap from 2147483647 to -2147483648 instead of
        // overflowing a signed integer.
        g_nFrameNo = static_cast<int32_t>(static_cast<uint32_t>(g_nFrameNo) + 1u);
        SetFramePointers(f, bHighRate);
        pConfig->pFrameOut = pBitStream + f * pConfig->nFrameWords;
        CheckSIMDFlag(*pCfg, pMessage, kRunTimeErrorTag);
        AnalyseFrame(bHighRate);
        DTSSubBandEncFrame(pEncoder, g_nFrameNo);
        // nRows and nCodedCh keep the counts taken at open, so buffer indexing does not follow
        // this update.
        pConfig->nExtraCh = std::max(pConfig->nXCh, pConfig->nES);
        if (pConfig->nMonitor == 1 && !bHighRate)
            SynthesiseFrame();
    }
    // Must wait until all frames are done, since pChIn points into the rows that are overwritten
    // here.
    MoveInputTail();
    ApplyMonitorGain();
}

void CDTSEncTimeDProc::DecimateRows()
{
    const int32_t nOut = pCfg->nFramesPerBlock * pCfg->nFrameSize;
    // Reads from the row start, history included, so the first outputs span the join between two
    // blocks.
    for (int32_t r = 0; r < nRows; ++r)
        Decimate96k(pInBlock + r * pCfg->nInStride, pDecBlock + r * nOut, nOut);
}

void CDTSEncTimeDProc::SetFramePointers(int32_t nFrame, bool bHighRate)
{
    const int32_t nDecRow = pCfg->nFramesPerBlock * pCfg->nFrameSize;
    for (int32_t r = 0; r < nRows; ++r) {
        pCfg->pChIn[r] = pInFrameBase + r * pCfg->nInStride + nFrame * pCfg->nInFrameSize;
        if (pCfg->nMonitor == 1)
            pCfg->pChMon[r] = pMonBuf + r * pCfg->nBlockSamples + nFrame * pCfg->nInFrameSize;
        if (bHighRate)
            pCfg->pChDec[r] = pDecBlock + r * nDecRow + nFrame * pCfg->nFrameSize;
    }
}

// Row of coded channel c: primaries first, then the extended channels after the LFE row.
int32_t CDTSEncTimeDProc::CodedChannelRow(int32_t nCoded) const
{
    if (nCoded < pCfg->nPrmCh)
        return nCoded;
    // With 5 primaries and an LFE, coded channel 5 is row 6, because row 5 holds the LFE.
    return nCoded + (pCfg->nLFE > 0 ? 1 : 0);
}

void CDTSEncTimeDProc::AnalyseFrame(bool bHighRate)
{
    const int32_t nIter = pCfg->nFrameSize / 32;
    for (int32_t c = 0; c < nCodedCh; ++c) {
        const int32_t r = CodedChannelRow(c);
        const float* pIn = bHighRate ? pCfg->pChDec[r] : pCfg->pChIn[r];
        pQMF->Analysis(nIter, pIn, pAnaHist + 512 * c, pCfg->pSbIn[c]);
    }
}

void CDTSEncTimeDProc::SynthesiseFrame()
{
    const int32_t nIter = pCfg->nFrameSize / 32;
    for (int32_t c = 0; c < nCodedCh; ++c)
        pQMF->Synthesis(nIter, pCfg->pSbRec[c], pCfg->pChMon[CodedChannelRow(c)], pSynHist + 512 * c,
                        pSynOverlap + 64 * c);
}

// Keeps the history (and the phase-shift delay) at the start of every row for the next block.
void CDTSEncTimeDProc::MoveInputTail()
{
    // The tail is whatever the stride holds beyond one block: 8448 - 8192 = 256 floats. The last
    // new sample moves from index 8446 to 254, just before pInBuf at 255.
    const int32_t nTail = pCfg->nInStride - pCfg->nBlockSamples;
    if (nTail <= 0)
        return;
    for (int32_t r = 0; r < nRows; ++r) {
        float* pRow = pInBlock + r * pCfg->nInStride;
        std::memmove(pRow, pRow + pCfg->nBlockSamples, nTail * sizeof(float));
    }
}

void CDTSEncTimeDProc::ApplyMonitorGain()
{
    if (pCfg->nMonitor != 1 || fMonGain == 1.0f)
        return;
    const int32_t n = nRows * pCfg->nBlockSamples;
    for (int32_t i = 0; i < n; ++i)
        pMonBuf[i] *= fMonGain;
}

void CDTSEncTimeDProc::Decimate96k(const float* in, float* out, int32_t n) const
{
    const float* h = pFIRCoef;
    for (int32_t k = 0; k < n; ++k) {
        const float* x = in + 2 * k;
        // A product of two floats is exact in double. The four partial sums require a tap count
        // that is a multiple of 4.
        double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
        for (int i = 0; i < kDecimatorTapCount; i += 4) {
            s0 += double(h[i]) * x[i];
            s1 += double(h[i + 1]) * x[i + 1];
            s2 += double(h[i + 2]) * x[i + 2];
            s3 += double(h[i + 3]) * x[i + 3];
        }
        out[k] = static_cast<float>(s0 + s1 + s2 + s3);
    }
}

void CDTSEncTimeDProc::AttenuateRearPair(float* a, float* b, int32_t n)
{
    // About 0.7071, a drop of 3 dB.
    const float fGain = static_cast<float>(1.0 / std::sqrt(2.0));
    for (int32_t i = 0; i < n; ++i) {
        a[i] *= fGain;
        b[i] *= fGain;
    }
}
