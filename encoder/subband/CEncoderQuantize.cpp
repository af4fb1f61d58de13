// CEncoder bit allocation: minimum allocation, water-filling, fine tuning, and the bit counts.
#include <algorithm>
#include <ostream>

#include "CBlockCoder.h"
#include "CEncoder.h"
#include "CHuffCoder.h"
#include "CScalarTable.h"
#include "DTSEncLib.h"
#include "EncoderFault.h"

namespace {

// Spreads the bits of a frame over the subbands and picks the cheapest code for each kind of data.
// Quantize sets a minimum, subtracts the side information, spends the rest on the loudest subbands
// by estimated step costs, quantises, and then steps up or down against real counts. The counting
// methods do more than count: they store the book choices in the channels, and the packer writes
// with them. A count must therefore follow the last change of ABITS or samples. All loops cover
// the channels from nXChStartCh to nPrmCh, which FrameBits moves for a while to count each stream.
constexpr int32_t kLeftMax = 30;          // the fine tuning aims at 0..30 bits left
constexpr int32_t kBudgetFloor = -10000;  // below this not even the minimum allocation fits
constexpr int kXChFirstCh = 5;            // the XCh stream starts after five primaries
constexpr int kMaxHuffAbits = 12;         // the ABITS codebooks code ABITS 1..12

// Symbol index of a signed value in the codebooks' order 0, +1, -1, +2, -2, ...
int ZigZag(int v)
{
    return v > 0 ? 2 * v - 1 : -2 * v;
}

// Cheapest book of a Huffman set for n symbols; keeps (best, bestBook) when no book is
// strictly cheaper. Symbols outside the set leave the choice as it is.
void CheapestBook(CHuffCoder& books, const int* idx, int n, int& best, int& bestBook)
{
    // One bad symbol rules out every book of the set. ABITS 0 arrives here as -1 and so keeps the
    // caller's fixed code.
    for (int i = 0; i < n; ++i)
        if (idx[i] < 0 || idx[i] >= books.nLevels)
            return;
    for (int k = 0; k < books.nBooks; ++k) {
        books.Select(k);
        const int bits = books.SumBits(idx, n);
        if (bits < best) {
            best = bits;
            bestBook = k;
        }
    }
}

// The scale list of a channel in one subframe, as difference symbols; returns its length.
int ScaleSymbols(const CPrmCh& c, int s, int startSb, int* idx)
{
    // Builds the list that PackScales later sends, so it reads ABITS and TMODE in the same way.
    // The previous value carries over from the coded subbands into those under vector
    // quantisation.
    int n = 0;
    int prev = 0;
    auto add = [&](int v) {
        idx[n] = n == 0 ? ZigZag(v) : ZigZag(v - prev);
        prev = v;
        ++n;
    };
    for (int sb = startSb; sb < c.nVQSUB; ++sb) {
        const CSB& b = *c.pSB[sb];
        if (b.nAbits[s] <= 0)
            continue;
        add(b.nScaleIdx[s][0]);
        if (b.nTMode[s] > 0)
            add(b.nScaleIdx[s][1]);
    }
    for (int sb = std::max(c.nVQSUB, startSb); sb < c.nSUBS; ++sb)
        add(c.pSB[sb]->nScaleIdx[s][0]);
    return n;
}

} // namespace

// ---------------------------------------------------------------- allocation

int32_t CEncoder::Quantize()
{
    // Has to come before FrameBits, because TMODE and scale bits are counted just for subbands
    // that already have ABITS above 0.
    const int32_t minBits = MinimumAllocation();
    nAvailBits = nCoreBits - FrameBits();
    int32_t budget = nAvailBits - minBits - AbitsBits();
    // The step costs are estimates, and Huffman books can make the samples cheaper. The factor
    // stretches the budget to make up for it: 1000 bits at 1.1 become 1100. A negative budget
    // stays as it is.
    if (budget > 0)
        budget = static_cast<int32_t>(budget * fAllocFactor);
    CheckSIMDFlag(*pConfig, "\t\tCEncoder::Quantize: Invalid nProcSIMDSupport flag! \n", kQuantizerErrorTag);
    int32_t left = WaterFillSbFrm(budget);
    // Classes without Huffman coding get the SEL value that names no Huffman book, so that no ADJ
    // is counted or sent for them.
    for (int ch = nXChStartCh; ch < pConfig->nPrmCh; ++ch)
        for (int a = SBsIO.nHuffAbits + 1; a <= 10; ++a)
            pPrmCh[ch]->nSEL[a - 1] = pConfig->nSelBooks[a - 1];
    for (int ch = nXChStartCh; ch < pConfig->nPrmCh; ++ch)
        pPrmCh[ch]->Quantize(SBsIO, PrmChsIO);
    // With plain ABITS and no Huffman-coded samples, the remainder from the water-filling stands
    // without a recount.
    if (bHuffAbits || SBsIO.nHuffAbits > 0)
        left = BitsLeft(nAvailBits);
    // Tunes the factor for the next frame; this frame's budget is already spent. Spare bits raise
    // it by 0.1, an overdraft beyond 500 lowers it by 0.005, and anything between leaves it alone.
    if (SBsIO.nHuffAbits > 0) {
        if (left > 0)
            fAllocFactor += 0.1f;
        if (left < -500)
            fAllocFactor -= 0.005f;
    }
    if (left < 0 || left > kLeftMax)
        left = FineTune(left);
    // Must stay after the fine tuning, which quantises samples again; a history saved earlier
    // would hold outdated samples.
    UpdateHistory();
    return left;
}

// The second table needs a frame above 1024 bytes, extension channels and nES 0, and on top of
// that primaries that are almost silent against the whole frame.
const int32_t* CEncoder::MinimumTable() const
{
    const DTSEncConfig& cfg = *pConfig;
    if (nFSIZE <= 1024 || cfg.nExtraCh <= 0 || cfg.nES != 0)
        return PrmChsIO.pMinAbits;
    // nPrmCh still includes the extension channels here, so they are subtracted to sum the
    // primaries alone. A silent frame compares 0 > 0 and keeps the normal table.
    double primaryPower = 0.0;
    for (int ch = 0; ch < cfg.nPrmCh - cfg.nExtraCh; ++ch) {
        const CPrmCh& c = *pPrmCh[ch];
        for (int sb = PrmChsIO.nStartSb; sb < c.nVQSUB; ++sb)
            for (int s = 0; s < cfg.nSubFrames; ++s)
                primaryPower += c.pSB[sb]->fPower[s];
    }
    // The extension channels carry nearly all of the signal.
    return fFrameLevel > 7e7 * primaryPower ? PrmChsIO.pMinAbitsExt : PrmChsIO.pMinAbits;
}

int32_t CEncoder::MinimumAllocation()
{
    const int32_t* table = MinimumTable();
    int32_t bits = 0;
    for (int ch = nXChStartCh; ch < pConfig->nPrmCh; ++ch) {
        CPrmCh& c = *pPrmCh[ch];
        for (int sb = PrmChsIO.nStartSb; sb < c.nVQSUB; ++sb) {
            CSB& b = *c.pSB[sb];
            for (int s = 0; s < pConfig->nSubFrames; ++s) {
                // A predicted subband gets at least ABITS 1.
                const int m = table[sb] != 0 ? table[sb] : b.nPMode[s];
                // Overwrites the allocation of the previous frame. The copy in nMinAbitsRec is the
                // floor below which LowerPasses does not go.
                b.nAbits[s] = m;
                nMinAbitsRec[ch][sb][s] = m;
                // nAbitsCost[a] is the price of the step from a to a + 1, so a minimum of 2 costs
                // entries 0 and 1 together.
                for (int a = 0; a < m; ++a)
                    bits += nAbitsCost[a];
            }
        }
    }
    return bits;
}

int CEncoder::MaxAbits() const
{
    // The ABITS books have no code above 12. With plain ABITS the quantiser table sets the limit:
    // its entries count from 0, so the last one is nCount - 1.
    return bHuffAbits ? kMaxHuffAbits : pQBitsTable->nCount - 1;
}

int CEncoder::CollectWaterList()
{
    // Flattens channels and subbands into one list whose index fWaterValue shares. The pointers
    // are borrowed from the channels, and the list is built anew in each frame as nVQSUB can
    // change.
    int n = 0;
    for (int ch = nXChStartCh; ch < pConfig->nPrmCh; ++ch) {
        CPrmCh& c = *pPrmCh[ch];
        for (int sb = PrmChsIO.nStartSb; sb < c.nVQSUB; ++sb)
            pWaterSb[n++] = c.pSB[sb].get();
    }
    return n;
}

int32_t CEncoder::WaterFillSbFrm(int32_t budget)
{
    if (budget < kBudgetFloor)
        EncoderFail(pConfig->pMsgStream, kRunTimeErrorTag,
                    "\n\nCEncoder::WaterFillSbFrm():\n\tBit rate too low to satisfy minimum bit allocation.\n"
                    "\tConsider turn on joint intensity coding\n"
                    "\t\t and/or \n\tReduce the number of active subbands.\n"
                    "\tThis occured when encoding core audio (up to 48 kHz).\n");
    // A moderate shortage is no failure: the negative budget goes back to Quantize, and the fine
    // tuning tries to make it up.
    if (budget < 1)
        return budget;
    const int nSubFrames = pConfig->nSubFrames;
    const int nEntries = CollectWaterList();
    // One counter serves all subframes, since FillSubFrame lowers it by reference. 100 entries in
    // 4 subframes give 397.
    int hitsLeft = nEntries * nSubFrames - 3;  // saturation hits that end the whole frame
    const int32_t share = budget / nSubFrames;
    // The division's remainder goes to the first subframe: 1003 bits over 4 give shares of 250 and
    // 3 extra. What a subframe does not spend passes on to the next one.
    int32_t left = budget - nSubFrames * share;
    for (int s = 0; s < nSubFrames; ++s) {
        left += share;
        for (int i = 0; i < nEntries; ++i)
            fWaterValue[i] = pWaterSb[i]->fPower[s];
        left = FillSubFrame(s, nEntries, left, hitsLeft);
    }
    return left;
}

// Greedy steps on the loudest remaining entry until the budget or the list runs out.
int32_t CEncoder::FillSubFrame(int s, int nEntries, int32_t left, int& hitsLeft)
{
    const int maxA = MaxAbits();
    while (hitsLeft > 0) {
        int best = -1;
        // Lies below the -1 that marks a saturated entry, so best stays negative if the list is
        // empty.
        float bestValue = -1000.0f;
        for (int i = 0; i < nEntries; ++i) {
            if (fWaterValue[i] > bestValue) {
                bestValue = fWaterValue[i];
                best = i;
            }
        }
        if (best < 0)
            break;
        int32_t& abits = pWaterSb[best]->nAbits[s];
        const int a = abits;
        if (a >= maxA) {
            fWaterValue[best] = -1.0f;  // saturated: out of the race
            --hitsLeft;
            continue;
        }
        // Ends the subframe at the first step it cannot pay for, even if a quieter entry had a
        // cheaper one. The unspent bits stay in left.
        if (left - nAbitsCost[a] < 0)
            break;
        left -= nAbitsCost[a];
        // Scales the entry down by the gain of this step, so that the next search weighs it
        // against the others at its new ABITS.
        fWaterValue[best] = static_cast<float>(fWaterValue[best] * fAbitsGain[a]);
        abits = a + 1;
        if (left == 0)
            break;
    }
    return left;
}

// ---------------------------------------------------------------- fine tuning

int32_t CEncoder::FineTune(int32_t left)
{
    int limit = 0;
    for (int ch = nXChStartCh; ch < pConfig->nPrmCh; ++ch)
        limit = std::max(limit, pPrmCh[ch]->nVQSUB);
    // Raising can overshoot into the negative, and lowering can then free more than 30 bits, so
    // both repeat. An unchanged remainder ends the loop, as another round would gain nothing. The
    // result is still negative if LowerPasses has nothing more to give up.
    for (;;) {
        const int32_t before = left;
        left = RaisePasses(left, limit);
        left = LowerPasses(left, limit);
        if (left <= kLeftMax || left == before)
            return left;
    }
}

int32_t CEncoder::RaisePasses(int32_t left, int limit)
{
    const int maxA = MaxAbits();
    while (left > kLeftMax) {
        bool stepped = false;
        bool counted = true;
        // Low subbands of all channels gain first. Each loop tests left again, so a pass stops in
        // the middle once the target is reached.
        for (int sb = PrmChsIO.nStartSb; sb < limit && left > kLeftMax; ++sb) {
            for (int ch = nXChStartCh; ch < pConfig->nPrmCh && left > kLeftMax; ++ch) {
                if (sb >= pPrmCh[ch]->nVQSUB)
                    continue;
                CSB& b = *pPrmCh[ch]->pSB[sb];
                for (int s = 0; s < pConfig->nSubFrames && left > kLeftMax; ++s) {
                    const int a = b.nAbits[s];
                    if (a >= maxA)
                        continue;
                    left -= nAbitsCost[a];
                    b.nAbits[s] = a + 1;
                    // The samples must match the new ABITS before any count, as the Huffman sums
                    // read them.
                    b.QuantizeSamples(SBsIO);
                    stepped = true;
                    // The estimate decides whether the pass goes on, and the real count replaces
                    // it while it does. A step from 100 left at a cost of 80 estimates 20 and ends
                    // the pass; the recount below may find 45 and start another.
                    counted = left > kLeftMax;
                    if (counted)
                        left = BitsLeft(nAvailBits);
                }
            }
        }
        if (!counted)
            left = BitsLeft(nAvailBits);
        // No step means that each subband is at its maximum, and further passes would loop
        // forever.
        if (!stepped)
            break;
    }
    return left;
}

int32_t CEncoder::LowerPasses(int32_t left, int& limit)
{
    while (left < 0) {
        bool stepped = false;
        bool counted = true;
        // Works from the top down, the reverse of RaisePasses, so the highest subbands lose bits
        // first.
        for (int sb = limit - 1; sb >= PrmChsIO.nStartSb && left < 0; --sb) {
            for (int ch = nXChStartCh; ch < pConfig->nPrmCh && left < 0; ++ch) {
                if (sb >= pPrmCh[ch]->nVQSUB)
                    continue;
                CSB& b = *pPrmCh[ch]->pSB[sb];
                for (int s = 0; s < pConfig->nSubFrames && left < 0; ++s) {
                    if (b.nAbits[s] <= nMinAbitsRec[ch][sb][s])
                        continue;
                    --b.nAbits[s];
                    b.QuantizeSamples(SBsIO);
                    // Read after the decrement, so it refunds the price paid on the way up: going
                    // from 5 to 4 returns nAbitsCost[4].
                    left += nAbitsCost[b.nAbits[s]];
                    stepped = true;
                    counted = left >= 0;
                    if (counted)
                        left = BitsLeft(nAvailBits);
                }
            }
        }
        if (!counted)
            left = BitsLeft(nAvailBits);
        // Each subband is at its minimum and the frame is still too large, so a whole subband
        // leaves the sample coding.
        if (!stepped && left < 0) {
            if (!MoveLimitToVQ(limit))
                break;
            // The move changes the side information, such as scales and VQ indexes, so the bits
            // open to samples have to be worked out again.
            nAvailBits = nCoreBits - FrameBits();
            left = BitsLeft(nAvailBits);
        }
    }
    return left;
}

// The highest coded subband of the channels that reach the limit goes to vector quantisation.
bool CEncoder::MoveLimitToVQ(int& limit)
{
    // The header sends the VQ start minus one, so the lowest start it can carry is 1.
    if (limit <= std::max<int>(PrmChsIO.nStartSb, 1))
        return false;
    // At a limit of 27, subband 26 of the channels with nVQSUB 27 moves, and channels that end
    // lower stay untouched. The move lasts for one frame, since AnalyseFrame restores nVQSUB.
    const int sb = limit - 1;
    for (int ch = nXChStartCh; ch < pConfig->nPrmCh; ++ch) {
        CPrmCh& c = *pPrmCh[ch];
        if (c.nVQSUB != limit)
            continue;
        c.nVQSUB = sb;
        CSB& b = *c.pSB[sb];
        // A decoder predicts VQ subbands too; the VQ reconstruction here is unpredicted.
        for (int s = 0; s < pConfig->nSubFrames; ++s)
            if (b.nPMode[s] == 1)
                DropPrediction(b, s, sb);
        // Comes after the prediction is dropped, since that puts back the scale of the unpredicted
        // signal.
        b.EncodeHighFreqVQ(SBsIO);
    }
    limit = sb;
    return true;
}

// Changes the scale and the flag but leaves the samples alone. The caller must code them again, as
// DropXChPrediction and MoveLimitToVQ do.
void CEncoder::DropPrediction(CSB& b, int s, int nSb)
{
    b.fScale[s][0] = b.fScaleNoPred[s];
    b.nPMode[s] = 0;
    b.QuantizeScale(SBsIO);
    if (SBsIO.bScaleError) {
        *pConfig->pMsgStream << "CPrmCh::QuantizeScales():\n"
                             << "\tScale factor quantization error in subband " << nSb << ".\n";
        // Cleared after the report, so that a later subband does not repeat it.
        SBsIO.bScaleError = 0;
    }
}

void CEncoder::UpdateHistory()
{
    for (int ch = nXChStartCh; ch < pConfig->nPrmCh; ++ch) {
        CPrmCh& c = *pPrmCh[ch];
        // Without HFLAG the history is cleared for all subbands up to 32, not just the active
        // ones, so nothing passes into the next frame.
        if (HFLAG == 1) {
            for (int sb = PrmChsIO.nStartSb; sb < c.nSUBS; ++sb)
                c.pSB[sb]->SaveHistory(SBsIO);
        } else {
            for (int sb = PrmChsIO.nStartSb; sb < 32; ++sb)
                c.pSB[sb]->ClearHistory(SBsIO);
        }
    }
}

// ---------------------------------------------------------------- bit counts

int32_t CEncoder::FrameBits()
{
    DTSEncConfig& cfg = *pConfig;
    if (cfg.nExtraCh <= 0)
        return StreamSideBits();
    // The counting methods read their channel range from these members. On entry nPrmCh must
    // include the extension channels; on return it does so again and the start is back at 0.
    nXChStartCh = 0;
    cfg.nPrmCh = kXChFirstCh;
    int32_t bits = StreamSideBits();
    nXChStartCh = kXChFirstCh;
    cfg.nPrmCh = kXChFirstCh + cfg.nExtraCh;
    bits += StreamSideBits();
    nXChStartCh = 0;
    return bits;
}

int32_t CEncoder::StreamSideBits()
{
    return SideInfoBits() + TModeBits() + ScaleBits();
}

int32_t CEncoder::SideInfoBits()
{
    // The 46 bits of the XCh header are 32 for sync, 10 for size and 4 for AMODE. A core of five
    // channels without CPF counts 104 + 4 + 3 + 5 * 45 = 336 bits before its subframes.
    const bool core = nXChStartCh == 0;
    const int nCh = pConfig->nPrmCh - nXChStartCh;
    int32_t bits = core ? (CPF ? 120 : 104) + 4 : 46;  // frame header and SUBFS, or XCh header
    bits += 3 + nCh * (21 + 24);                       // PCHS; SUBS..BHUFF and SEL per channel
    for (int s = 0; s < pConfig->nSubFrames; ++s)
        bits += SubFrameSideBits(s);
    return bits;
}

int32_t CEncoder::SubFrameSideBits(int s)
{
    const DTSEncConfig& cfg = *pConfig;
    const bool core = nXChStartCh == 0;
    int32_t bits = core ? 5 : 0;  // SSC, PSC
    for (int ch = nXChStartCh; ch < cfg.nPrmCh; ++ch) {
        const CPrmCh& c = *pPrmCh[ch];
        // Each active subband has a PMODE bit, and a predicted one adds 12 bits of PVQ. Subbands
        // under vector quantisation add 10 bits below; their scales are counted in ScaleBits.
        for (int sb = PrmChsIO.nStartSb; sb < c.nSUBS; ++sb)
            bits += c.pSB[sb]->nPMode[s] == 1 ? 1 + 12 : 1;
        if (c.nJOINX > 0)
            bits += 3;
        bits += 10 * std::max(0, c.nSUBS - std::max(c.nVQSUB, PrmChsIO.nStartSb));
    }
    // One byte per LFE sample and one for the scale: four subsubframes with nLFE 2 give 17 bytes,
    // or 136 bits.
    if (core && cfg.nLFE > 0)
        bits += (2 * cfg.nSubSubFrames * cfg.nLFE + 1) * 8;
    bits += ASPF == 1 ? 16 * cfg.nSubSubFrames : 16;  // DSYNC
    return bits;
}

int32_t CEncoder::AbitsBits()
{
    return bHuffAbits ? AbitsBitsHuff() : AbitsBitsFixed();
}

int32_t CEncoder::AbitsBitsFixed()
{
    const DTSEncConfig& cfg = *pConfig;
    int32_t bits = 0;
    for (int ch = nXChStartCh; ch < cfg.nPrmCh; ++ch) {
        CPrmCh& c = *pPrmCh[ch];
        // PackAbits takes the width back out as nBHUFF - 1, so the plus one must stay in step with
        // it.
        c.nBHUFF = cfg.nAbitsBits + 1;
        bits += cfg.nAbitsBits * std::max(0, c.nVQSUB - PrmChsIO.nStartSb) * cfg.nSubFrames;
    }
    return bits;
}

int32_t CEncoder::AbitsBitsHuff()
{
    const DTSEncConfig& cfg = *pConfig;
    int32_t bits = 0;
    // Room for 32 subbands in four subframes; a larger nSubFrames would run past the end.
    int idx[32 * 4];
    for (int ch = nXChStartCh; ch < cfg.nPrmCh; ++ch) {
        CPrmCh& c = *pPrmCh[ch];
        int n = 0;
        for (int sb = PrmChsIO.nStartSb; sb < c.nVQSUB; ++sb)
            for (int s = 0; s < cfg.nSubFrames; ++s)
                idx[n++] = c.pSB[sb]->nAbits[s] - 1;
        // Starts from the plain code, so a Huffman book has to be strictly cheaper to win. One
        // choice covers all subframes of the channel.
        int best = cfg.nAbitsBits * n;
        c.nBHUFF = cfg.nAbitsBits + 1;
        CheapestBook(*pAbitsBooks, idx, n, best, c.nBHUFF);  // ABITS 0 has no code
        bits += best;
    }
    return bits;
}

int32_t CEncoder::TModeBits()
{
    return bHuffTMode ? TModeBitsHuff() : TModeBitsFixed();
}

int32_t CEncoder::TModeBitsFixed()
{
    const DTSEncConfig& cfg = *pConfig;
    // Mirrors PackSubFrame, which sends no TMODE for a single subsubframe.
    if (cfg.nSubSubFrames < 2)
        return 0;
    int32_t bits = 0;
    for (int ch = nXChStartCh; ch < cfg.nPrmCh; ++ch) {
        CPrmCh& c = *pPrmCh[ch];
        c.nTHUFF = 3;
        for (int sb = PrmChsIO.nStartSb; sb < c.nVQSUB; ++sb)
            for (int s = 0; s < cfg.nSubFrames; ++s)
                if (c.pSB[sb]->nAbits[s] > 0)
                    bits += 2;
    }
    return bits;
}

int32_t CEncoder::TModeBitsHuff()
{
    const DTSEncConfig& cfg = *pConfig;
    if (cfg.nSubSubFrames < 2)
        return 0;
    int32_t bits = 0;
    int idx[32 * 4];
    for (int ch = nXChStartCh; ch < cfg.nPrmCh; ++ch) {
        CPrmCh& c = *pPrmCh[ch];
        int n = 0;
        for (int sb = PrmChsIO.nStartSb; sb < c.nVQSUB; ++sb)
            for (int s = 0; s < cfg.nSubFrames; ++s)
                if (c.pSB[sb]->nAbits[s] > 0)
                    idx[n++] = c.pSB[sb]->nTMode[s];
        // The plain code takes 2 bits per flag and is book number 3, which PackTModes tests for.
        int best = 2 * n;
        c.nTHUFF = 3;
        CheapestBook(*pTModeBooks, idx, n, best, c.nTHUFF);
        bits += best;
    }
    return bits;
}

int32_t CEncoder::ScaleBits()
{
    return (bHuffScales ? ScaleBitsHuff() : ScaleBitsFixed()) + JointScaleBits();
}

int32_t CEncoder::ScaleBitsFixed()
{
    const DTSEncConfig& cfg = *pConfig;
    int32_t indexes = 0;
    for (int ch = nXChStartCh; ch < cfg.nPrmCh; ++ch) {
        CPrmCh& c = *pPrmCh[ch];
        // PackScales reads numbers from 5 up as a plain width minus one, so the width has to be at
        // least 6 here.
        c.nSHUFF = cfg.nScaleBits - 1;
        for (int s = 0; s < cfg.nSubFrames; ++s) {
            for (int sb = PrmChsIO.nStartSb; sb < c.nVQSUB; ++sb) {
                const CSB& b = *c.pSB[sb];
                if (b.nAbits[s] > 0)
                    indexes += b.nTMode[s] > 0 ? 2 : 1;
            }
            indexes += std::max(0, c.nSUBS - std::max(c.nVQSUB, PrmChsIO.nStartSb));
        }
    }
    return indexes * cfg.nScaleBits;
}

int32_t CEncoder::ScaleBitsHuff()
{
    const DTSEncConfig& cfg = *pConfig;
    int32_t bits = 0;
    int idx[32 * 2];
    for (int ch = nXChStartCh; ch < cfg.nPrmCh; ++ch) {
        CPrmCh& c = *pPrmCh[ch];
        int total[8] = {};
        int nIndexes = 0;
        // Stays false once a symbol of any subframe falls outside the books, because one nSHUFF
        // covers all subframes of the channel.
        bool coded = true;
        for (int s = 0; s < cfg.nSubFrames; ++s) {
            const int n = ScaleSymbols(c, s, PrmChsIO.nStartSb, idx);
            nIndexes += n;
            for (int i = 0; i < n; ++i)
                coded = coded && idx[i] < pScaleBooks->nLevels;
            for (int k = 0; coded && k < pScaleBooks->nBooks; ++k) {
                pScaleBooks->Select(k);
                total[k] += pScaleBooks->SumBits(idx, n);
            }
        }
        // A difference beyond the codebooks keeps the fixed code.
        c.nSHUFF = cfg.nScaleBits - 1;
        int best = nIndexes * cfg.nScaleBits;
        if (coded) {
            // From here the Huffman totals compete among themselves; the plain cost above counts
            // just for channels with a symbol outside the books.
            best = total[0];
            c.nSHUFF = 0;
            for (int k = 1; k < pScaleBooks->nBooks; ++k)
                if (total[k] < best) {
                    best = total[k];
                    c.nSHUFF = k;
                }
        }
        bits += best;
    }
    return bits;
}

int32_t CEncoder::JointScaleBits()
{
    const DTSEncConfig& cfg = *pConfig;
    int32_t bits = 0;
    int idx[32];
    for (int ch = nXChStartCh; ch < cfg.nPrmCh; ++ch) {
        CPrmCh& c = *pPrmCh[ch];
        if (c.nJOINX <= 0)
            continue;
        const CPrmCh& src = *pPrmCh[c.nJOINX - 1];
        for (int s = 0; s < cfg.nSubFrames; ++s) {
            int n = 0;
            for (int sb = c.nSUBS; sb < src.nSUBS; ++sb)
                idx[n++] = ZigZag(c.pSB[sb]->nJoinScale[s]);
            // There is no plain code for joint scales, so the start value is far above any real
            // sum. Unlike nSHUFF, the book is chosen anew for each subframe.
            int best = 1 << 30;
            c.nJoinShuff[s] = 0;
            CheapestBook(*pScaleBooks, idx, n, best, c.nJoinShuff[s]);
            bits += best;
        }
    }
    return bits;
}

int32_t CEncoder::SampleBits()
{
    const DTSEncConfig& cfg = *pConfig;
    const int n = cfg.nSubSubFrames * cfg.nSubSubFrameSize;  // samples per subframe
    int32_t bits = 0;
    for (int ch = nXChStartCh; ch < cfg.nPrmCh; ++ch) {
        CPrmCh& c = *pPrmCh[ch];
        // Huffman classes are summed over the whole channel first, since one book serves all
        // samples of a class. The loop below skips them.
        for (int a = 1; a <= SBsIO.nHuffAbits; ++a)
            bits += HuffSampleBits(c, a);
        for (int sb = PrmChsIO.nStartSb; sb < c.nVQSUB; ++sb) {
            for (int s = 0; s < cfg.nSubFrames; ++s) {
                const int a = c.pSB[sb]->nAbits[s];
                if (a <= SBsIO.nHuffAbits || a <= 0)
                    continue;
                // A block code covers four samples. With 32 samples per subframe, ABITS 5 costs 8
                // codes and ABITS 10 costs 7 * 32 = 224 bits.
                bits += a <= 7 ? pBlockCoder[a - 1]->nBits * (n / 4) : (a - 3) * n;  // block codes, or plain
            }
        }
        // Must follow the Huffman counts, which have just set nSEL.
        for (int a = 1; a <= 10; ++a)
            if (c.nSEL[a - 1] < cfg.nSelBooks[a - 1])
                bits += 2;  // ADJ
    }
    return bits;
}

// The samples of a channel with Huffman-coded ABITS a, in the cheapest book, which becomes SEL.
int32_t CEncoder::HuffSampleBits(CPrmCh& c, int a)
{
    const DTSEncConfig& cfg = *pConfig;
    const int n = cfg.nSubSubFrames * cfg.nSubSubFrameSize;
    CHuffCoder& books = *pQuantBooks[a - 1];
    // Limits the sets to eight books, as idx does a subframe to 128 samples.
    int total[8] = {};
    int idx[128];
    for (int sb = PrmChsIO.nStartSb; sb < c.nVQSUB; ++sb) {
        const CSB& b = *c.pSB[sb];
        for (int s = 0; s < cfg.nSubFrames; ++s) {
            if (b.nAbits[s] != a)
                continue;
            for (int i = 0; i < n; ++i)
                idx[i] = ZigZag(b.nQuant[s * n + i]);
            for (int k = 0; k < books.nBooks; ++k) {
                books.Select(k);
                total[k] += books.SumBits(idx, n);
            }
        }
    }
    int best = total[0];
    c.nSEL[a - 1] = 0;  // also when no subband uses a
    // A total of 0 means that no subband uses this class; the search is skipped and book 0
    // remains, for which ADJ is still sent.
    for (int k = 1; k < books.nBooks && total[0] != 0; ++k)
        if (total[k] < best) {
            best = total[k];
            c.nSEL[a - 1] = k;
        }
    return best;
}

int32_t CEncoder::BitsLeft(int32_t avail)
{
    // The side information is already out of avail. The result is negative when the frame is
    // overspent, and the call also refreshes nBHUFF and nSEL for the packer.
    return avail - AbitsBits() - SampleBits();
}
