// CPrmCh: one coded channel: creates its 64 subband coders, holds its coding-header values and
// runs the channel-wide steps over its subbands; builds and releases PrmChs_IO.
#include "CPrmCh.h"

#include <algorithm>
#include <initializer_list>

#include "DTSEncLib.h"

namespace {

// Transient threshold factors of subbands 0..19; higher subbands practically never switch.
constexpr double kTransThr[20] = {4.0,  4.21, 4.42, 4.63, 4.84, 5.05, 5.26, 5.47, 5.68, 5.89,
                                  6.11, 6.32, 6.53, 6.74, 6.95, 7.16, 7.37, 7.58, 7.79, 8.0};
constexpr double kTransThrHigh = 999.0;
// Threshold given to subbands 0..31 when the transient factor is exactly 0.
constexpr float kNoTransients = 1e30f;
constexpr float kBandWeightStep = 0.68f;

constexpr int kTableSize = 32;

// Fills a minimum-ABITS table: the given head, then 1.
void FillMinAbits(int32_t* table, std::initializer_list<int32_t> head)
{
    // The whole table is set to 1 first, so the head, which must not exceed 32 entries, overwrites
    // only the lowest subbands: {4, 3, 2} gives 4, 3, 2, 1, 1 and so on.
    std::fill_n(table, kTableSize, 1);
    std::copy(head.begin(), head.end(), table);
}

void FreeTables(PrmChs_IO& io)
{
    delete[] io.pMinAbitsHigh;
    delete[] io.pMinAbitsMid;
    delete[] io.pMinAbitsLow;
    delete[] io.pMinAbitsExt;
    // Nulling the pointers makes a second call harmless. pMinAbits only points at one of the four
    // tables, so it is cleared but not deleted.
    io.pMinAbitsHigh = io.pMinAbitsMid = io.pMinAbitsLow = io.pMinAbitsExt = nullptr;
    io.pMinAbits = nullptr;
}

void WriteMessage(const DTSEncConfig* cfg, const char* text)
{
    if (cfg->pMsgStream)
        *cfg->pMsgStream << text;
}

}  // namespace

CPrmCh::CPrmCh(int x96Low, int x96High, float fTransFactor, DTSEncConfig* cfg, PrmChs_IO& io)
    : pCfg(cfg), nSEL{}, nADJ{}, nSUBS(0), nVQSUB(0), nJOINX(0), nTHUFF(0),
      nSHUFF(0), nBHUFF(0), nJoinShuff{}, pSB{}
{
    try {
        CreateSubbands();
        // The record is shared, so constructing any channel resets the start subband and rewrites
        // the weights; these depend only on the sample rate, so channels with one configuration
        // write the same values.
        io.nStartSb = 0;
        SetHeaderDefaults();
        SetTransientThresholds(fTransFactor);
        SetBandWeights(io);
    } catch (...) {
        WriteMessage(cfg, "\t\tDTSSubBandEnc: CPrmCh constructor failed !\n");
        throw;
    }
}

// All 64 positions exist, so that the channel set-up may wire every one of them.
void CPrmCh::CreateSubbands()
{
    for (std::unique_ptr<CSB>& sb : pSB)
        sb = std::make_unique<CSB>(pCfg);
}

void CPrmCh::SetHeaderDefaults()
{
    std::copy_n(pCfg->nSelBooks, 10, nSEL);
    std::fill_n(nADJ, 10, 0);
    nSUBS = 32;
    nVQSUB = 32;
    nJOINX = 0;
    nTHUFF = 3;
    nSHUFF = pCfg->nScaleBits - 1;
    nBHUFF = pCfg->nAbitsBits + 1;
    std::fill_n(nJoinShuff, 4, nSHUFF);
}

void CPrmCh::SetTransientThresholds(float fTransFactor)
{
    // Only subbands 0..31 get a threshold here. With a factor of 2, subband 3 gets 2 * 4.63 = 9.26
    // and subband 20 gets 1998.
    for (int b = 0; b < 32; ++b) {
        const double t = b < 20 ? kTransThr[b] : kTransThrHigh;
        pSB[b]->fTransThr =
            fTransFactor == 0.0f ? kNoTransients : static_cast<float>(fTransFactor * t);
    }
}

// Full weight for the subbands below 15 kHz, then a slope of 0.68 per subband.
void CPrmCh::SetBandWeights(PrmChs_IO& io) const
{
    const int fs = pCfg->nSampFreq;
    const int half = std::max(fs / 2, 1);
    // First subband past 15 kHz, from 15000 * 32 / half, or * 64 above 48 kHz. At 48000 Hz, half
    // is 24000 and full is 20, so subband 19 weighs 1, subband 20 0.68 and subband 21 about 0.46.
    const int full = fs <= 48000 ? 480000 / half : 960000 / half;
    long double w = 1.0L;
    for (int b = 0; b < kSubbands; ++b) {
        if (b >= full)
            w *= kBandWeightStep;
        io.fBandWeight[b] = static_cast<float>(w);
    }
}

// Refreshes the powers of each subband from nStartSb up to nCount and returns their sum over all
// subframes.
float CPrmCh::ComputeLevels(int nCount, PrmChs_IO& io)
{
    float level = 0.0f;
    for (int b = io.nStartSb; b < nCount; ++b) {
        pSB[b]->ComputePowers();
        for (int s = 0; s < pCfg->nSubFrames; ++s)
            level += pSB[b]->fPower[s];
    }
    return level;
}

// Scales fPower in place, so a second call without ComputeLevels in between would apply the
// weights twice.
void CPrmCh::WeightPowers(int nCount, PrmChs_IO& io)
{
    for (int b = io.nStartSb; b < nCount; ++b)
        for (int s = 0; s < pCfg->nSubFrames; ++s)
            pSB[b]->fPower[s] *= io.fBandWeight[b];
}

void CPrmCh::QuantizeScales(SBs_IO& sb, PrmChs_IO& io)
{
    for (int b = io.nStartSb; b < nSUBS; ++b) {
        pSB[b]->QuantizeScale(sb);
        if (sb.bScaleError) {
            if (pCfg->pMsgStream)
                *pCfg->pMsgStream << "CPrmCh::QuantizeScales():\n"
                                  << "\tScale factor quantization error in subband " << b << ".\n";
            // The flag lives in the shared record; left set, it could blame the next subband too.
            // An error is only reported, and the loop goes on.
            sb.bScaleError = 0;
        }
    }
}

// Stops at nVQSUB, whereas the scales run up to nSUBS.
void CPrmCh::Quantize(SBs_IO& sb, PrmChs_IO& io)
{
    for (int b = io.nStartSb; b < nVQSUB; ++b)
        pSB[b]->QuantizeSamples(sb);
}

void CPrmCh::Init_PrmChs_IO(SBs_IO&, PrmChs_IO& io)
{
    io.bDestroyed = false;
    // Null before the first allocation, so that the handler can free a partly built set.
    io.pMinAbitsHigh = io.pMinAbitsMid = io.pMinAbitsLow = io.pMinAbitsExt = nullptr;
    try {
        io.pMinAbitsHigh = new int32_t[kTableSize];
        io.pMinAbitsMid = new int32_t[kTableSize];
        io.pMinAbitsLow = new int32_t[kTableSize];
        io.pMinAbitsExt = new int32_t[kTableSize];
        FillMinAbits(io.pMinAbitsHigh, {7, 6, 5, 3, 2});
        FillMinAbits(io.pMinAbitsMid, {6, 5, 3, 2});
        FillMinAbits(io.pMinAbitsLow, {4, 3, 2});
        FillMinAbits(io.pMinAbitsExt, {9, 7, 7, 5, 3, 2});
    } catch (...) {
        FreeTables(io);
        io.bDestroyed = true;
        WriteMessage(pCfg, "\t\tDTSSubBandEnc: CPrmCh::Init_PrmChs_IO()  failed !\n");
        throw;
    }
}

void CPrmCh::Release_PrmChs_IO(SBs_IO&, PrmChs_IO& io)
{
    // After a failed build the tables are already freed and the flag is set.
    if (!io.bDestroyed)
        FreeTables(io);
}
