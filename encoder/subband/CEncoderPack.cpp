// CEncoder::PackHeader and CEncoder::PackSubFrames: the frame header, the audio coding headers
// and the subframes of the core and XCh streams, field by field through the bit packer.
#include <cmath>
#include <cstdint>
#include <ostream>

#include "CBlockCoder.h"
#include "CCmpCh.h"
#include "CEncoder.h"
#include "CHuffCoder.h"
#include "CLFEch.h"
#include "CPrmCh.h"
#include "CSB.h"
#include "DTSEncLib.h"
#include "EncoderFault.h"

namespace {

// Writes one stream of a frame to the bit packer: the header first, then the subframes in order.
// The member nXChStartCh selects the stream: zero packs the core over the first channels, any
// other value packs the XCh stream behind it. The code books and widths it writes under were
// chosen by the bit counts of the allocation, so packing needs those counts to be up to date.
// PackHeader has to run before PackSubFrames, and the frame driver repeats the pair when an alias
// sync word turns up.
constexpr uint32_t kCoreSyncHi = 0x7FFE;
constexpr uint32_t kCoreSyncLo = 0x8001;
constexpr uint32_t kXChSync = 0x5A5A5A5A;
constexpr int kXChSyncBits = 32;
constexpr int kXChFSizeBits = 10;
constexpr int kXChAmodeBits = 4;
constexpr int kLfeScaleBits = 8;
constexpr int kDsyncBits = 16;
constexpr uint32_t kDsync = 0xFFFF;
constexpr int kFixedTModeBits = 2;
constexpr int kMaxScaleList = 64;  // two scale indexes for each of 32 subbands

// Index under which the codebook sets hold the code of a signed value.
int32_t ZigZag(int32_t d) { return d > 0 ? 2 * d - 1 : -2 * d; }

// The channel range of the stream being packed: the core, or the XCh stream from channel 5.
struct StreamChannels {
    int first;
    int end;
};

// The end follows nPrmCh, which the frame driver changes between the streams. With one extension
// channel the core gets {0, 5} and the XCh stream {5, 6}.
StreamChannels Channels(const CEncoder& e) { return {e.nXChStartCh, e.pConfig->nPrmCh}; }

bool IsCoreStream(const CEncoder& e) { return e.nXChStartCh == 0; }

// Packs n symbols of codebook `book` of a Huffman set.
void PackHuffman(CEncoder& e, CHuffCoder* set, int book, int n, const int32_t* symbols)
{
    // Two integers per symbol, so n may be at most 64. The callers keep to this with lists of the
    // same bound.
    int32_t pairs[2 * kMaxScaleList];
    set->Select(book);
    set->LookupCodes(n, symbols, pairs);
    e.pCmpCh->PackCodes(n, pairs);
}

void PackFrameHeader(CEncoder& e)
{
    CCmpCh& p = *e.pCmpCh;
    const DTSEncConfig& cfg = *e.pConfig;
    const int* w = e.nHeaderBits;
    p.Pack1Word(w[HDR_SYNC_HI], kCoreSyncHi);
    p.Pack1Word(w[HDR_SYNC_LO], kCoreSyncLo);
    p.Pack1Word(w[HDR_FTYPE], 1);
    p.Pack1Word(w[HDR_SHORT], 31);
    p.Pack1Word(w[HDR_CPF], e.CPF);
    // The field holds the number of 32-sample blocks minus one: a frame of 512 samples gives 16 -
    // 1 = 15.
    p.Pack1Word(w[HDR_NBLKS], static_cast<uint32_t>(static_cast<int>(cfg.nFrameSize * 0.03125 - 1)));
    p.Pack1Word(w[HDR_FSIZE], e.nFSIZE - 1);
    p.Pack1Word(w[HDR_AMODE], cfg.AMODE);
    p.Pack1Word(w[HDR_SFREQ], e.nSFREQ);
    p.Pack1Word(w[HDR_RATE], e.nRATE);
    p.Pack1Word(w[HDR_FIXEDBIT], e.FixedBit);
    p.Pack1Word(w[HDR_DYNF], e.DYNF);
    p.Pack1Word(w[HDR_TIMEF], e.TIMEF);
    p.Pack1Word(w[HDR_AUXF], e.AUXF);
    p.Pack1Word(w[HDR_HDCD], e.HDCD);
    p.Pack1Word(w[HDR_EXT_AUDIO_ID], e.EXT_AUDIO_ID);
    p.Pack1Word(w[HDR_EXT_AUDIO], e.EXT_AUDIO);
    p.Pack1Word(w[HDR_ASPF], e.ASPF);
    p.Pack1Word(w[HDR_LFF], cfg.nLFE);
    p.Pack1Word(w[HDR_HFLAG], e.HFLAG);
    p.Pack1Word(w[HDR_FILTS], cfg.nQMFPerfect);
    p.Pack1Word(w[HDR_VERNUM], e.VERNUM);
    p.Pack1Word(w[HDR_CHIST], e.CHIST);
    p.Pack1Word(w[HDR_PCMR], cfg.nPCMR);
    p.Pack1Word(w[HDR_SUMF], e.SUMF);
    p.Pack1Word(w[HDR_SUMS], e.SUMS);
    p.Pack1Word(w[HDR_DIALNORM], cfg.nDialNorm);
}

// PCHS and the per-channel rows of an audio coding header (SUBFS is the caller's).
void PackCodingHeader(CEncoder& e)
{
    CCmpCh& p = *e.pCmpCh;
    const int* w = e.nHeaderBits;
    const StreamChannels c = Channels(e);
    // Counts are sent minus one: five core channels give 4, a single extension channel gives 0.
    p.Pack1Word(w[HDR_PCHS], c.end - c.first - 1);
    // Each field goes out for all channels before the next field starts, so these loops cannot be
    // merged into one loop over the channels.
    for (int ch = c.first; ch < c.end; ++ch)
        p.Pack1Word(w[HDR_SUBS], e.pPrmCh[ch]->nSUBS - 2);
    // Minus one means that nVQSUB may not be 0 here. MoveLimitToVQ stops lowering it at 1 for this
    // reason.
    for (int ch = c.first; ch < c.end; ++ch)
        p.Pack1Word(w[HDR_VQSUB], e.pPrmCh[ch]->nVQSUB - 1);
    for (int ch = c.first; ch < c.end; ++ch)
        p.Pack1Word(w[HDR_JOINX], e.pPrmCh[ch]->nJOINX);
    for (int ch = c.first; ch < c.end; ++ch)
        p.Pack1Word(w[HDR_THUFF], e.pPrmCh[ch]->nTHUFF);
    for (int ch = c.first; ch < c.end; ++ch)
        p.Pack1Word(w[HDR_SHUFF], e.pPrmCh[ch]->nSHUFF);
    for (int ch = c.first; ch < c.end; ++ch)
        p.Pack1Word(w[HDR_BHUFF], e.pPrmCh[ch]->nBHUFF);
    // The code book class is the outer loop and the channel the inner one. HDR_SEL1 + n relies on
    // the ten SEL widths lying next to each other.
    for (int n = 0; n < 10; ++n)
        for (int ch = c.first; ch < c.end; ++ch)
            p.Pack1Word(w[HDR_SEL1 + n], e.pPrmCh[ch]->nSEL[n]);
    // ADJ follows just where SEL names a Huffman book. SampleBits counts 2 bits under the same
    // condition, so both tests must change together.
    for (int n = 0; n < 10; ++n)
        for (int ch = c.first; ch < c.end; ++ch)
            if (e.pPrmCh[ch]->nSEL[n] < e.pConfig->nSelBooks[n])
                p.Pack1Word(w[HDR_ADJ], e.pPrmCh[ch]->nADJ[n]);
}

// Closes the core stream (and the 96 kHz region) on the XCh unit and writes the XCh header.
int32_t PackXChHeader(CEncoder& e)
{
    CCmpCh& p = *e.pCmpCh;
    const DTSEncConfig& cfg = *e.pConfig;
    // The unit must be set before CloseStream, which ends the preceding stream; what then remains
    // of the frame is the XCh size.
    p.nCloseUnit = e.nXChReserveBits;
    const int32_t nXFSize = e.nFSIZE - p.CloseStream();
    // 1024 is the largest size that fits, as the 10-bit field carries the size minus one.
    if (nXFSize < 96 || nXFSize > 1024)
        EncoderFail(cfg.pMsgStream, kRunTimeErrorTag, "\tSize of the XCh stream is out of the range (94<nXFSize<1024).");
    // Taken after the close, so it is the word where the XCh sync begins. PackXChStream starts its
    // alias scan from it.
    const int32_t start = p.nWordIdx;
    p.Pack1Word(kXChSyncBits, kXChSync);
    p.Pack1Word(kXChFSizeBits, nXFSize - 1);
    p.Pack1Word(kXChAmodeBits, cfg.nXCh);
    PackCodingHeader(e);
    return start;
}

// All PMODE flags of the subframe come first, then the PVQ indexes of the flagged subbands in the
// same order. Subbands under vector quantisation have a flag too.
void PackPrediction(CEncoder& e, int s, StreamChannels c)
{
    CCmpCh& p = *e.pCmpCh;
    for (int ch = c.first; ch < c.end; ++ch)
        for (int sb = 0; sb < e.pPrmCh[ch]->nSUBS; ++sb)
            p.Pack1Word(e.nSideBits[SIDE_PMODE], e.pPrmCh[ch]->pSB[sb]->nPMode[s]);
    for (int ch = c.first; ch < c.end; ++ch)
        for (int sb = 0; sb < e.pPrmCh[ch]->nSUBS; ++sb)
            if (e.pPrmCh[ch]->pSB[sb]->nPMode[s])
                p.Pack1Word(e.nSideBits[SIDE_PVQ], e.pPrmCh[ch]->pSB[sb]->nPVQ[s]);
}

// A book number below 5 selects a Huffman book, whose symbols start at ABITS 1. From 5 up the
// number itself gives the width: nBHUFF 5 sends ABITS in 4 plain bits.
void PackAbits(CEncoder& e, int s, const CPrmCh& chan)
{
    for (int sb = 0; sb < chan.nVQSUB; ++sb) {
        const int32_t a = chan.pSB[sb]->nAbits[s];
        if (chan.nBHUFF < 5) {
            const int32_t symbol = a - 1;
            PackHuffman(e, e.pAbitsBooks, chan.nBHUFF, 1, &symbol);
        } else {
            e.pCmpCh->Pack1Word(chan.nBHUFF - 1, a);
        }
    }
}

void PackTModes(CEncoder& e, int s, const CPrmCh& chan)
{
    for (int sb = 0; sb < chan.nVQSUB; ++sb) {
        const CSB& band = *chan.pSB[sb];
        // A subband without bits sends no TMODE. ScaleList skips the same subbands, and the two
        // tests have to agree.
        if (band.nAbits[s] == 0)
            continue;
        if (chan.nTHUFF < 3)
            PackHuffman(e, e.pTModeBooks, chan.nTHUFF, 1, &band.nTMode[s]);
        else
            e.pCmpCh->Pack1Word(kFixedTModeBits, band.nTMode[s]);
    }
}

// The scale indexes of a channel in stream order; returns their count.
int ScaleList(int s, const CPrmCh& chan, int32_t* list)
{
    // The order must match ScaleSymbols in the allocation, which counts the bits of this list.
    int n = 0;
    for (int sb = 0; sb < chan.nVQSUB; ++sb) {
        const CSB& band = *chan.pSB[sb];
        if (band.nAbits[s] == 0)
            continue;
        list[n++] = band.nScaleIdx[s][0];
        if (band.nTMode[s] > 0)
            list[n++] = band.nScaleIdx[s][1];
    }
    // Subbands under vector quantisation have no ABITS and no TMODE; each sends exactly one scale.
    for (int sb = chan.nVQSUB; sb < chan.nSUBS; ++sb)
        list[n++] = chan.pSB[sb]->nScaleIdx[s][0];
    return n;
}

void PackScales(CEncoder& e, int s, const CPrmCh& chan)
{
    int32_t list[kMaxScaleList];
    const int n = ScaleList(s, chan, list);
    // The fixed code stores its width minus one in nSHUFF, so 5 means 6-bit indexes.
    if (chan.nSHUFF >= 5) {
        e.pCmpCh->PackFixed(n, chan.nSHUFF + 1, list);
        return;
    }
    // Runs from the back so that list[i - 1] is still the plain index when it is subtracted. The
    // indexes 20, 23, 21 become the differences 20, 3, -2 and the symbols 39, 5, 4.
    for (int i = n - 1; i > 0; --i)
        list[i] = ZigZag(list[i] - list[i - 1]);
    if (n > 0)
        list[0] = ZigZag(list[0]);
    PackHuffman(e, e.pScaleBooks, chan.nSHUFF, n, list);
}

void PackJointScales(CEncoder& e, int s, StreamChannels c)
{
    // The book numbers of all joined channels precede the first joint scale.
    for (int ch = c.first; ch < c.end; ++ch)
        if (e.pPrmCh[ch]->nJOINX > 0)
            e.pCmpCh->Pack1Word(e.nSideBits[SIDE_JOIN_SHUFF], e.pPrmCh[ch]->nJoinShuff[s]);
    for (int ch = c.first; ch < c.end; ++ch) {
        const CPrmCh& chan = *e.pPrmCh[ch];
        if (chan.nJOINX == 0)
            continue;
        // nJOINX is the source channel plus one, with 0 for no joining. The joined subbands run
        // from the channel's own nSUBS up to that of the source.
        const CPrmCh& src = *e.pPrmCh[chan.nJOINX - 1];
        int32_t symbols[kMaxScaleList];
        int n = 0;
        for (int sb = chan.nSUBS; sb < src.nSUBS; ++sb)
            symbols[n++] = ZigZag(chan.pSB[sb]->nJoinScale[s]);
        PackHuffman(e, e.pScaleBooks, chan.nJoinShuff[s], n, symbols);
    }
}

void PackHighFreqVQ(CEncoder& e, int s, StreamChannels c)
{
    for (int ch = c.first; ch < c.end; ++ch)
        for (int sb = e.pPrmCh[ch]->nVQSUB; sb < e.pPrmCh[ch]->nSUBS; ++sb)
            e.pCmpCh->Pack1Word(e.nSideBits[SIDE_HFVQ], e.pPrmCh[ch]->pSB[sb]->nHFVQ[s]);
}

void PackLfe(CEncoder& e, int s)
{
    const DTSEncConfig& cfg = *e.pConfig;
    // With nLFE 2 and four subsubframes this is 16 samples per subframe, and s * n skips the
    // earlier subframes.
    const int n = 2 * cfg.nLFE * cfg.nSubSubFrames;
    const float* samples = e.pLFECh->pLfeBuf.get() + s * n;
    // Rounds to nearest with halves upward: 2.5 gives 3 and -2.5 gives -2. The step through int
    // keeps the bits of negative values, as a direct conversion of a negative float to unsigned is
    // undefined.
    for (int k = 0; k < n; ++k)
        e.pCmpCh->Pack1Word(e.nSideBits[SIDE_LFE], static_cast<uint32_t>(static_cast<int>(std::floor(samples[k] + 0.5f))));
    e.pCmpCh->Pack1Word(kLfeScaleBits, e.pLFECh->pLfeScaleBuf[s]);
}

// The 8 quantised samples of one subsubframe of a subband with ABITS a.
void PackSamples(CEncoder& e, const CPrmCh& chan, int a, const int32_t* q)
{
    // ABITS alone picks the code: Huffman up to nHuffAbits, block codes up to 7, plain values
    // above. A plain sample takes a - 3 bits, so ABITS 8 costs 5 bits. SampleBits draws the same
    // borders.
    CCmpCh& p = *e.pCmpCh;
    const int n = e.pConfig->nSubSubFrameSize;
    if (a <= e.SBsIO.nHuffAbits) {
        int32_t symbols[kMaxScaleList];
        for (int i = 0; i < n; ++i)
            symbols[i] = ZigZag(q[i]);
        PackHuffman(e, e.pQuantBooks[a - 1], chan.nSEL[a - 1], n, symbols);
    } else if (a <= 7) {
        const CBlockCoder& coder = *e.pBlockCoder[a - 1];
        for (int i = 0; i < n; i += coder.nSamples)
            p.Pack1Word(coder.nBits, static_cast<uint32_t>(coder.BlockIndex(q + i)));
    } else {
        for (int i = 0; i < n; ++i)
            p.Pack1Word(a - 3, static_cast<uint32_t>(q[i]));
    }
}

void PackAudio(CEncoder& e, int s, StreamChannels c)
{
    const DTSEncConfig& cfg = *e.pConfig;
    const int nSub = cfg.nSubSubFrames;
    for (int j = 0; j < nSub; ++j) {
        // nQuant holds the whole frame of a subband. With four subsubframes of 8 samples, s = 1
        // and j = 2 start at (4 + 2) * 8 = 48.
        const int first = (s * nSub + j) * cfg.nSubSubFrameSize;
        for (int ch = c.first; ch < c.end; ++ch) {
            const CPrmCh& chan = *e.pPrmCh[ch];
            for (int sb = 0; sb < chan.nVQSUB; ++sb) {
                const int a = chan.pSB[sb]->nAbits[s];
                if (a > 0)
                    PackSamples(e, chan, a, chan.pSB[sb]->nQuant + first);
            }
        }
        // The last subsubframe ends on DSYNC in either case; ASPF 1 adds it after the others too.
        if (j == nSub - 1 || e.ASPF == 1)
            e.pCmpCh->Pack1Word(kDsyncBits, kDsync);
    }
}

void PackSubFrame(CEncoder& e, int s)
{
    const DTSEncConfig& cfg = *e.pConfig;
    const StreamChannels c = Channels(e);
    const bool core = IsCoreStream(e);
    // SSC, PSC and the LFE samples belong to the core alone; the XCh subframe starts with the
    // prediction flags.
    if (core) {
        e.pCmpCh->Pack1Word(e.nSideBits[SIDE_SSC], cfg.nSubSubFrames - 1);
        e.pCmpCh->Pack1Word(e.nSideBits[SIDE_PSC], 0);
    }
    PackPrediction(e, s, c);
    for (int ch = c.first; ch < c.end; ++ch)
        PackAbits(e, s, *e.pPrmCh[ch]);
    // A single subsubframe leaves no place for a transient, so TMODE is not sent, and TModeBits
    // counts 0.
    if (cfg.nSubSubFrames > 1)
        for (int ch = c.first; ch < c.end; ++ch)
            PackTModes(e, s, *e.pPrmCh[ch]);
    for (int ch = c.first; ch < c.end; ++ch)
        PackScales(e, s, *e.pPrmCh[ch]);
    PackJointScales(e, s, c);
    PackHighFreqVQ(e, s, c);
    if (core && cfg.nLFE > 0)
        PackLfe(e, s);
    PackAudio(e, s, c);
}

} // namespace

int32_t CEncoder::PackHeader()
{
    if (nXChStartCh != 0)
        return PackXChHeader(*this);
    // The core starts over from an empty packer, so it can be packed again at once. The XCh branch
    // appends instead, and its caller restores the position first.
    pCmpCh->Reset();
    PackFrameHeader(*this);
    pCmpCh->Pack1Word(nHeaderBits[HDR_SUBFS], pConfig->nSubFrames - 1);
    PackCodingHeader(*this);
    return 0;
}

void CEncoder::PackSubFrames()
{
    for (int s = 0; s < pConfig->nSubFrames; ++s)
        PackSubFrame(*this, s);
    // The position is recorded after StoreWord, so that the last word of the stream is covered.
    pCmpCh->StoreWord();
    pCmpCh->nLastWord = pCmpCh->nWordIdx;
}
