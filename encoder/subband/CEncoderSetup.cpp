// CEncoder channel set-up: channel objects, subband wiring, joint coding, minimum allocation
// table and the minimum bit-rate check; and their release.
#include <ostream>

#include "CCmpCh.h"
#include "CEncoder.h"
#include "CLFEch.h"
#include "DTSEncLib.h"
#include "EncoderFault.h"

namespace {

constexpr int kJointOff = 32;
constexpr int kXChFirstCh = 5;
constexpr int kHistorySlots = 4;

struct ChannelPair {
    int left;
    int right;
};

// The front pair of an AMODE; none (-1) for mono and dual mono.
ChannelPair FrontPair(int amode)
{
    switch (amode) {
    case 2: case 3: case 4: case 6: case 8:
        return {0, 1};
    case 5: case 7: case 9:
        return {1, 2};
    default:
        return {-1, -1};
    }
}

// The surround pair, for the layouts with two surrounds.
ChannelPair SurroundPair(int amode)
{
    switch (amode) {
    case 8:
        return {2, 3};
    case 9:
        return {3, 4};
    default:
        return {-1, -1};
    }
}

} // namespace

void CEncoder::SetupAudioChSubb()
{
    try {
        CreateChannels();
        pPrmCh[0]->Init_PrmChs_IO(SBsIO, PrmChsIO);
        pPrmCh[0]->pSB[0]->Init_SBs_IO(SBsIO);
        WireSubbands();
        SetupJointCoding();
        nXChStartCh = 0;
        ChooseMinAbitsTable();
        CheckMinimumBitRate();
        bNoChannels = false;
    } catch (...) {
        ReleaseAudioChSubb();
        bNoChannels = true;
        *pConfig->pMsgStream << "\t\tDTSSubBandEnc: CEncoder::SetupAudioChSubb() failed !\n";
        throw;
    }
}

void CEncoder::CreateChannels()
{
    const int nCh = pConfig->nXCh + pConfig->nPrmCh;
    for (int i = 0; i < nCh; ++i)
        pPrmCh[i] = new CPrmCh(nX96Low, nX96High, fChannelThreshold, pConfig, PrmChsIO);
    pLFECh = new CLFEch(pConfig);
    pCmpCh = new CCmpCh(nWordBits, pConfig);
}

void CEncoder::WireSubbands()
{
    DTSEncConfig& cfg = *pConfig;
    for (int ch = 0; ch < cfg.nXCh + cfg.nPrmCh; ++ch) {
        CPrmCh& c = *pPrmCh[ch];
        for (int sb = 0; sb < 32; ++sb) {
            CSB& b = *c.pSB[sb];
            b.pInBase = cfg.pSbIn[ch][sb];
            b.pIn = b.pInBase + kHistorySlots;
            b.pRec = cfg.pSbRec[ch][sb];
            b.pRecCopy = b.pRec;
        }
        for (int sb = 0; sb < CPrmCh::kSubbands; ++sb)
            c.pSB[sb]->pRec96 = cfg.pSb96Rec[ch][sb];
    }
}

// A joint channel codes its subbands from `start` on as intensity of `src`.
void CEncoder::LinkJointPair(int ch, int src, int start)
{
    nChVQSUB[ch] = start;
    nChSUBS[ch] = start;
    pPrmCh[ch]->nJOINX = src + 1;
}

void CEncoder::SetupJointCoding()
{
    DTSEncConfig& cfg = *pConfig;
    const int nCh = cfg.nXCh + cfg.nPrmCh;
    for (int i = 0; i < 8; ++i) {
        nChSUBS[i] = nSubbands;
        nChVQSUB[i] = VQSB;
    }
    for (int ch = 0; ch < nCh; ++ch)
        pPrmCh[ch]->nJOINX = 0;
    if (cfg.AMODE == 3 && SUMF)
        EncoderFail(cfg.pMsgStream, kConfigErrorTag,
                    "CEncoder::CEncode():\n\tWhen AMODE=3, the left and right channels are already \n\tsum/difference "
                    "encoded, so can not turn the front \n\tsum/difference mode on.\n");
    LinkFrontPair();
    LinkSurroundPair();
    if (cfg.nXCh > 0 && nJointStartExt < kJointOff)
        LinkJointPair(kXChFirstCh, 3, nJointStartExt);
    for (int ch = 0; ch < nCh; ++ch) {
        pPrmCh[ch]->nSUBS = nChSUBS[ch];
        pPrmCh[ch]->nVQSUB = nChVQSUB[ch];
    }
    CheckJointSources();
}

void CEncoder::LinkFrontPair()
{
    const ChannelPair front = FrontPair(pConfig->AMODE);
    if (front.left < 0 || nJointStartFront >= kJointOff)
        return;
    if (SUMF)
        EncoderFail(pConfig->pMsgStream, kConfigErrorTag,
                    "CEncoder::CEncode():\nERROR in configuration of FRONT channels:\n\n\t sum/diff and joint "
                    "intensity coding do not mix.\n");
    LinkJointPair(front.right, front.left, nJointStartFront);
}

// The surround rows also serve the front end's surround attenuation.
void CEncoder::LinkSurroundPair()
{
    const ChannelPair surround = SurroundPair(pConfig->AMODE);
    if (surround.left < 0)
        return;
    pConfig->nSurrIdx[0] = surround.left;
    pConfig->nSurrIdx[1] = surround.right;
    if (nJointStartSurround >= kJointOff)
        return;
    if (SUMS)
        EncoderFail(pConfig->pMsgStream, kConfigErrorTag,
                    "CEncoder::CEncode():\nERROR in configuration of SURROUNDING channels:\n\n\tsum/diff and "
                    "joint intensity coding do not mix.\n");
    LinkJointPair(surround.right, surround.left, nJointStartSurround);
}

// A joint channel needs a source with more active subbands than its own.
void CEncoder::CheckJointSources()
{
    for (int ch = 0; ch < pConfig->nXCh + pConfig->nPrmCh; ++ch) {
        const int src = pPrmCh[ch]->nJOINX - 1;
        if (src < 0 || nChSUBS[src] > nChSUBS[ch])
            continue;
        EncoderFail(pConfig->pMsgStream, kConfigErrorTag, "CEncoder::CEncoder() --- Joint intensity coding set up error:\n",
                    "\tNumber of active subbands in sourch channel #", src, " = ", nChSUBS[src],
                    " is smaller than that (", nChSUBS[ch], ") in the joint channel #", ch);
    }
}

void CEncoder::ChooseMinAbitsTable()
{
    const int nCh = pConfig->nXCh + pConfig->nPrmCh;
    const int rate = static_cast<int>(nCoreBitRate * 0.001 / nCh);  // kbit/s per coded channel
    if (rate < 100)
        PrmChsIO.pMinAbits = PrmChsIO.pMinAbitsLow;
    else if (rate < 192)
        PrmChsIO.pMinAbits = PrmChsIO.pMinAbitsMid;
    else
        PrmChsIO.pMinAbits = PrmChsIO.pMinAbitsHigh;
}

// Refuses a rate at which a frame cannot hold the side information and most of the minimum
// allocation. The counts see every coded channel, as a frame does.
void CEncoder::CheckMinimumBitRate()
{
    DTSEncConfig& cfg = *pConfig;
    const int nPrimaries = cfg.nPrmCh;
    const int nExtra = cfg.nExtraCh;
    cfg.nExtraCh = cfg.nXCh;
    cfg.nPrmCh += cfg.nXCh;
    const int32_t minBits = MinimumAllocation();
    const int32_t free = nCoreBits - FrameBits();
    const double spare = free - 0.8 * minBits - AbitsBits();
    cfg.nPrmCh = nPrimaries;
    cfg.nExtraCh = nExtra;
    if (spare < 0)
        EncoderFail(cfg.pMsgStream, kConfigErrorTag,
                    "\nCEncoder::CEncoder():\n\tBit rate too low to satisfy minimum bit allocation.\n"
                    "\tConsider turn on joint intensity coding\n\t\t and/or \n\tReduce the number of active subbands.\n");
}

// Deletes the channel objects that exist (the others are null); the shared records accept a
// building that never started or stopped half-way.
void CEncoder::ReleaseAudioChSubb()
{
    if (pPrmCh[0]) {
        pPrmCh[0]->Release_PrmChs_IO(SBsIO, PrmChsIO);
        pPrmCh[0]->pSB[0]->Release_SBs_IO(SBsIO);
    }
    for (CPrmCh*& ch : pPrmCh) {
        delete ch;
        ch = nullptr;
    }
    delete pLFECh;
    pLFECh = nullptr;
    delete pCmpCh;
    pCmpCh = nullptr;
}
