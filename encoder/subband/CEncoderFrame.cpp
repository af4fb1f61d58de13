// CEncoder frame driver: extension budget, analysis, allocation, packing, sync-alias re-packs,
// the bit check and the monitor passes of one frame.
#include <algorithm>
#include <ostream>

#include "CCmpCh.h"
#include "CEncoder.h"
#include "CLFEch.h"
#include "DTSEncLib.h"
#include "EncoderFault.h"

namespace {

constexpr int kXChFirstCh = 5;   // the XCh stream follows five primaries
constexpr int kMaxRepacks = 2;   // re-packs per frame, core and XCh together
constexpr int kFrameSlack = 14;  // bits kept free for the scale indexes the re-packs add
constexpr int kPVQBits = 12;

} // namespace

void CEncoder::EncodeFrame(int32_t frameNo)
{
    DTSEncConfig& cfg = *pConfig;
    pCmpCh->nBufWords = cfg.nFrameWords;
    cfg.nExtraCh = cfg.nXCh;
    if (cfg.nLFE >= 1)
        pLFECh->pLfeIn = cfg.nSampFreq <= 48000 ? cfg.pChIn[cfg.nPrmCh] : cfg.pChDec[cfg.nPrmCh];
    pCmpCh->pWords = cfg.pFrameOut;
    UpdateExtBudget();
    nCoreBits = nTotalBits - nX96ReserveBits - nXChReserveBits - nExtBudget - kFrameSlack;
    const int nPrimaries = cfg.nPrmCh;
    try {
        EncodeCore(frameNo);
    } catch (...) {
        // A failed frame leaves the record's channel count as it found it, so that the
        // stream can go on with the next frame.
        cfg.nPrmCh = nPrimaries;
        nXChStartCh = 0;
        throw;
    }
    if (cfg.nMonitor == 1 && cfg.nSampFreq <= 48000 && cfg.nLFE > 0)
        pLFECh->Reconstruct();
    pCmpCh->ZeroTail();
}

// Above 48 kHz the extension budget sinks by 1 % per frame toward its lower bound.
void CEncoder::UpdateExtBudget()
{
    if (fFrameLevel == 0.0f)
        fFrameLevel = 1.0f;
    const double level = fFrameLevel;
    const double weight = fLevelWeight;
    double b = 0.99 * nExtBudget + 0.01 * nTotalBits * weight / (level + weight);
    if (b > fExtBudgetMax)
        b = fExtBudgetMax;
    if (!(b >= fExtBudgetMin))  // also a level that is not finite (samples beyond any scale)
        b = fExtBudgetMin;
    nExtBudget = static_cast<int>(b);
    nExtBits = nExtBudget;
}

void CEncoder::EncodeCore(int32_t frameNo)
{
    DTSEncConfig& cfg = *pConfig;
    cfg.nPrmCh += cfg.nExtraCh;
    AnalyseFrame();
    int32_t left = Quantize();
    if (cfg.nExtraCh > 0)
        cfg.nPrmCh = kXChFirstCh;
    int repacks = 0;
    PackHeader();
    PackSubFrames();
    left = RemoveCoreAlias(frameNo, left, repacks);
    Close96kRegion();
    if (cfg.nExtraCh > 0)
        left = PackXChStream(frameNo, left, repacks);
    CheckBits(left);
    if (cfg.nMonitor == 1)
        MonitorPasses();
}

// Everything before the allocation, over all coded channels.
void CEncoder::AnalyseFrame()
{
    DTSEncConfig& cfg = *pConfig;
    for (int ch = 0; ch < cfg.nPrmCh; ++ch) {
        pPrmCh[ch]->nSUBS = nChSUBS[ch];  // undoes the previous frame's moves to VQ
        pPrmCh[ch]->nVQSUB = nChVQSUB[ch];
    }
    SumDiff();
    float level = 0.0f;
    for (int ch = 0; ch < cfg.nPrmCh; ++ch)
        level += pPrmCh[ch]->ComputeLevels(nSubbands, PrmChsIO);
    fFrameLevel = level;
    JointIntensity();
    if (nTModeSubbands > 0)
        TransientAnalysis(nTModeSubbands);
    if (nPModeSubbands > 0)
        Prediction(nPModeSubbands);
    if (cfg.nLFE > 0) {
        pLFECh->ShiftDelay();
        pLFECh->EncodeFrame();
    }
    for (int ch = 0; ch < cfg.nPrmCh; ++ch)
        pPrmCh[ch]->QuantizeScales(SBsIO, PrmChsIO);
    EncodeHighFreqVQ();
    for (int ch = 0; ch < cfg.nPrmCh; ++ch)
        pPrmCh[ch]->WeightPowers(nSubbands, PrmChsIO);
}

// One more scale index in the first subband of the stream without a transient shifts every
// later bit; the decoded signal stays the same, as both halves carry the same scale. A subband
// without bits sends neither TMODE nor scales, so it cannot carry the extra index.
bool CEncoder::AddAliasScale(int firstCh)
{
    for (int ch = firstCh; ch < pConfig->nPrmCh; ++ch) {
        CPrmCh& c = *pPrmCh[ch];
        for (int sb = PrmChsIO.nStartSb; sb < c.nVQSUB; ++sb) {
            CSB& b = *c.pSB[sb];
            if (b.nTMode[0] != 0 || b.nAbits[0] <= 0)
                continue;
            b.nTMode[0] = 1;
            b.nScaleIdx[0][1] = b.nScaleIdx[0][0];
            b.fScale[0][1] = b.fScale[0][0];
            return true;
        }
    }
    return false;
}

// The end of the scan: the packer's position, but never beyond the slot (a frame that outgrew
// it fails at the bit check).
int32_t CEncoder::ScanEnd() const
{
    return std::min(pCmpCh->nWordIdx, pCmpCh->nBufWords);
}

int32_t CEncoder::RemoveCoreAlias(int32_t frameNo, int32_t left, int& repacks)
{
    std::ostream& out = *pConfig->pMsgStream;
    int32_t r = pCmpCh->DetectAliasSync(0, ScanEnd(), 0);
    while (r != 0) {
        if (repacks == kMaxRepacks) {
            out << "\nWarning: Encoder can not remove an alias core wync word \n"
                << "\t in the frame #" << frameNo << " of the core stream!\n";
            break;
        }
        out << "\n Alias Core Sync Word Detected in the Core stream !\n";
        if (AddAliasScale(0))
            left -= pConfig->nScaleBits;
        PackHeader();
        PackSubFrames();
        ++repacks;
        r = pCmpCh->DetectAliasSync(0, ScanEnd(), 0);
    }
    return left;
}

// Above 48 kHz the core stream ends on the reserve unit, followed by the extension region,
// which stays zero.
void CEncoder::Close96kRegion()
{
    const DTSEncConfig& cfg = *pConfig;
    if (cfg.nSampFreq <= 48000) {
        pCmpCh->nCorePadBits = 0;
        return;
    }
    pCmpCh->nCloseUnit = nX96ReserveBits;
    const int32_t bytes = pCmpCh->CloseStream();
    nFSIZE96 = nFSIZE - bytes;
    if (nFSIZE96 < 96 || nFSIZE96 > 4096)
        EncoderFail(cfg.pMsgStream, kRunTimeErrorTag, "\tSize of the X96k stream is out of the range (94<nFSIZE96<4096).");
    pCmpCh->nCorePadBits = pCmpCh->nPadBits;
    if (cfg.nExtraCh > 0) {
        const int32_t skip = (nExtBits + nWordBits - 1) / nWordBits;
        for (int32_t i = 0; i < skip; ++i, ++pCmpCh->nWordIdx)
            if (pCmpCh->nWordIdx < pCmpCh->nBufWords)
                pCmpCh->pWords[pCmpCh->nWordIdx] = 0;
    }
}

// The first extension channel gives up prediction in its first predicted subband: the
// samples requantise without it and the PVQ index leaves the stream.
int32_t CEncoder::DropXChPrediction()
{
    CPrmCh& c = *pPrmCh[kXChFirstCh];
    for (int sb = PrmChsIO.nStartSb; sb < c.nVQSUB; ++sb) {
        CSB& b = *c.pSB[sb];
        if (b.nPMode[0] != 1)
            continue;
        DropPrediction(b, 0, sb);
        b.QuantizeSamples(SBsIO);
        if (HFLAG == 1)
            b.SaveHistory(SBsIO);
        return kPVQBits;
    }
    return 0;
}

int32_t CEncoder::PackXChStream(int32_t frameNo, int32_t left, int& repacks)
{
    DTSEncConfig& cfg = *pConfig;
    std::ostream& out = *cfg.pMsgStream;
    nXChStartCh = kXChFirstCh;
    cfg.nPrmCh += cfg.nExtraCh;
    const CCmpCh::Position endOfCore = pCmpCh->SavePosition();
    const int32_t start = PackHeader();
    PackSubFrames();
    int32_t r = pCmpCh->DetectAliasSync(start, ScanEnd(), 2);
    auto repack = [&] {
        pCmpCh->RestorePosition(endOfCore);
        PackHeader();
        PackSubFrames();
        r = pCmpCh->DetectAliasSync(start, ScanEnd(), 2);
    };
    while (r != 0 && repacks < kMaxRepacks) {
        static const char* const kFound[] = {
            "\n Alias Core Sync Word Detected in the XCh stream!\n",
            "\n Alias X96k Sync Word Detected in the XCh stream!\n",
            "\n Alias XCh Sync Word Detected in the XCh stream!\n"};
        out << kFound[r - 1];
        if (AddAliasScale(kXChFirstCh))
            left -= cfg.nScaleBits;
        repack();
        ++repacks;
        if (r != 0 && repacks == kMaxRepacks) {
            left += DropXChPrediction();
            repack();
            break;
        }
    }
    if (r != 0) {
        static const char* const kWarn[] = {
            "\nWarning: Encoder can not remove an alias core wync word \n",
            "\nWarning: Encoder can not remove an alias X96k wync word \n",
            "\nWarning: Encoder can not remove an alias XCh wync word \n"};
        out << kWarn[r - 1] << "\t in the frame #" << frameNo << " of the XCh stream!\n";
    }
    nXChStartCh = 0;
    cfg.nPrmCh = kXChFirstCh;
    return left;
}

void CEncoder::CheckBits(int32_t left)
{
    const DTSEncConfig& cfg = *pConfig;
    const int32_t allocated = nCoreBits - left;
    int32_t used = pCmpCh->BitsUsed() - pCmpCh->nPadBits;
    if (cfg.nExtraCh > 0)
        used -= (nExtBits + nWordBits - 1) / nWordBits * nWordBits + pCmpCh->nCorePadBits;
    if (allocated != used)
        *cfg.pMsgStream << "\nCEncoder::EncodeCore():" << "\tBits allocated - used = " << allocated - used
                        << ".\n";
}

void CEncoder::MonitorPasses()
{
    DTSEncConfig& cfg = *pConfig;
    if (cfg.nExtraCh > 0)
        cfg.nPrmCh += cfg.nExtraCh;
    Reconstruct();
    UndoSumDiff();
    if (cfg.nExtraCh > 0)
        cfg.nPrmCh = kXChFirstCh;
}
