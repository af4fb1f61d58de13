// CSB: per-frame coding of one subband: powers, transient search, ADPCM decision, scale-factor
// quantisation, high-frequency VQ, closed-loop sample quantisation, history; and FillNoise.
#include "CSB.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "CScalarTable.h"
#include "CVQTable.h"
#include "DTSEncLib.h"
#include "EncoderFault.h"

namespace {

// Both limits are whole numbers that float holds exactly, so a clamped value lands on them without
// rounding.
constexpr float kRecMin = -8388608.0f;  // reconstruction range: -2^23 .. 2^23 - 1
constexpr float kRecMax = 8388607.0f;
constexpr int kOrder = 4;               // prediction order and history length

// floor(v + 0.5) of v limited to [lo, hi]; NaN gives 0 (inside every range used here).
float NearestClamped(float v, float lo, float hi)
{
    // std::clamp lets a NaN through, and converting one to int in NearestIndex would be undefined,
    // so it is caught first.
    if (std::isnan(v))
        return 0.0f;
    // The sum is taken in double because in float 0.49999997 + 0.5 already rounds to 1 and would
    // give 1 instead of 0. Halves go up: 2.5 gives 3, -2.5 gives -2.
    return static_cast<float>(std::floor(static_cast<double>(std::clamp(v, lo, hi)) + 0.5));
}

int NearestIndex(float v, int qmin, int qmax)
{
    return static_cast<int>(NearestClamped(v, static_cast<float>(qmin), static_cast<float>(qmax)));
}

float ClampRec(float v)
{
    return std::isnan(v) ? 0.0f : std::clamp(v, kRecMin, kRecMax);
}

// 1/k from the shared table where it has the entry.
float Recip(const SBs_IO& io, int k)
{
    return k < 16 ? io.fRecip[k] : 1.0f / static_cast<float>(k);
}

// Order-4 Levinson-Durbin recursion on R[0..4]; a[0..3] receive a_1..a_4.
void Levinson(const float* R, float* a)
{
    float E = R[0];
    for (int m = 1; m <= kOrder; ++m) {
        float acc = R[m];
        for (int j = 1; j < m; ++j)
            acc -= a[j - 1] * R[m - j];
        // k comes from what the order m - 1 predictor leaves unexplained of R[m]. For R = 1, 0.5,
        // 0.25 the first pass gives k = 0.5 and E = 0.75, the second acc = 0.25 - 0.5 * 0.5 = 0,
        // so a_2 = 0. An all-zero window gives 0 / 0 = NaN, on which the scalar and SSE2 searches
        // settle on row 0.
        const float k = acc / E;
        float prev[kOrder];
        // The update reads the old coefficients from both ends, so it needs a copy: for m = 3,
        // a[0] takes the old a[1] and a[1] the old a[0].
        std::memcpy(prev, a, sizeof prev);
        for (int j = 1; j < m; ++j)
            a[j - 1] = prev[j - 1] - k * prev[m - j - 1];
        a[m - 1] = k;
        E *= 1.0f - k * k;
    }
}

// Prediction of x[0] from x[-1..-4] with coefficients c_1..c_4, rounded and clamped.
float Predict(const float* c, const float* x)
{
    float sum = 0.0f;
    for (int j = 1; j <= kOrder; ++j)
        sum += c[j - 1] * x[-j];
    return NearestClamped(sum, kRecMin, kRecMax);
}

void WriteMessage(const DTSEncConfig* cfg, const char* text)
{
    if (cfg->pMsgStream)
        *cfg->pMsgStream << text;
}

}  // namespace

// The sample pointers start null and fTransThr at 0, so both must be set before a frame is coded.
// ComputePowers comes first; DetectTransient must precede ADPCMsubfrm for a subframe, since it
// would overwrite the residual scale; QuantizeScale then fixes the scales that QuantizeSamples and
// EncodeHighFreqVQ divide by, and SaveHistory reads what these two leave in pRec.
CSB::CSB(DTSEncConfig* cfg)
    : pCfg(cfg), pInBase(nullptr), pIn(nullptr), nQuant{}, pRec(nullptr), fHist{}, fTransThr(0.0f),
      fSsfPower{}, pRecCopy(nullptr), pRec96(nullptr)
{
    try {
        AllocateArrays(cfg->nSubFrames);
    } catch (...) {
        WriteMessage(cfg, "\t\tDTSSubBandEnc: CSB Constuctor failed !\n");
        throw;
    }
}

void CSB::AllocateArrays(int nSubFrames)
{
    // make_unique zeroes each array, so a new subband starts with no transient and no prediction.
    fPower = std::make_unique<float[]>(nSubFrames);
    fScale = std::make_unique<float[][2]>(nSubFrames);
    fScaleNoPred = std::make_unique<float[]>(nSubFrames);
    nPMode = std::make_unique<int32_t[]>(nSubFrames);
    nPVQ = std::make_unique<int32_t[]>(nSubFrames);
    nTMode = std::make_unique<int32_t[]>(nSubFrames);
    nScaleIdx = std::make_unique<int32_t[][2]>(nSubFrames);
    nAbits = std::make_unique<int32_t[]>(nSubFrames);
    // A count of 0 would make QuantizeSamples replace the subframe with noise.
    std::fill_n(nAbits.get(), nSubFrames, 1);
    nJoinScale = std::make_unique<int32_t[]>(nSubFrames);
    nHFVQ = std::make_unique<int32_t[]>(nSubFrames);
    std::fill_n(nHFVQ.get(), nSubFrames, 255);
}

void CSB::ComputePowers()
{
    const int ssfSize = pCfg->nSubSubFrameSize;
    const int nSsf = pCfg->nSubSubFrames;
    const float* x = pIn;
    // x runs on through the whole frame, and fSsfPower has 16 entries, so nSubFrames *
    // nSubSubFrames must not exceed 16.
    for (int j = 0; j < pCfg->nSubFrames * nSsf; ++j) {
        float sum = 0.0f;
        for (int i = 0; i < ssfSize; ++i, ++x)
            sum += *x * *x;
        fSsfPower[j] = sum * pCfg->fInvSubSubFrameSize;
    }
    for (int s = 0; s < pCfg->nSubFrames; ++s) {
        float sum = 0.0f;
        for (int j = 0; j < nSsf; ++j)
            sum += fSsfPower[s * nSsf + j];
        fPower[s] = sum * pCfg->fInvSubSubFrames;
        fScale[s][0] = std::sqrt(fPower[s]);
        // The second scale and its index are cleared because QuantizeScale writes them only for
        // subframes with a transient.
        fScale[s][1] = 0.0f;
        nScaleIdx[s][0] = nScaleIdx[s][1] = 0;
    }
}

void CSB::DetectTransient(int s, SBs_IO& io)
{
    const int nSsf = pCfg->nSubSubFrames;
    const float* P = fSsfPower + s * nSsf;
    nTMode[s] = 0;
    float before = P[0], mean = P[0], peak = P[0], after = P[0];
    // Subsubframe 0 has nothing before it to compare with, which leaves nTMode 0 free to mean no
    // transient.
    for (int j = 1; j < nSsf; ++j) {
        peak = std::max(peak, P[j]);
        if (nTMode[s] != 0) {
            after += P[j];
        } else if (P[j] > fTransThr * mean) {
            // With a threshold of 5 and powers 1, 1, 10, 8 the mean before j = 2 is 1, so nTMode
            // becomes 2, the first scale sqrt(2 / 2) = 1 and the second, below, sqrt(18 / 2) = 3.
            // Later jumps only add to the second part.
            nTMode[s] = j;
            fScale[s][0] = std::sqrt(before * Recip(io, j));
            after = P[j];
        } else {
            before += P[j];
            mean = before * Recip(io, j + 1);
        }
    }
    if (nTMode[s] != 0) {
        fScale[s][1] = std::sqrt(after * Recip(io, nSsf - nTMode[s]));
        // The peak replaces the mean, so the quiet part before the transient does not dilute the
        // subframe's power.
        fPower[s] = peak;
    }
}

int CSB::NearestLpcRow(const float* a, SBs_IO& io) const
{
    CheckSIMDFlag(*pCfg, "\t\tCSB::ADPCMsubfrm: Invalid nProcSIMDSupport flag! \n", kRunTimeErrorTag);
    return io.pLpcVq->Search(a, kOrder);
}

float CSB::OpenLoopResidualPower(int s, const float* c) const
{
    const int N = pCfg->nSubSubFrames * pCfg->nSubSubFrameSize;
    const float* x = pIn + s * N;
    float sum = 0.0f;
    for (int n = 0; n < N; ++n) {
        const float e = Predict(c, x + n) - x[n];
        sum += e * e;
    }
    return sum / static_cast<float>(N);
}

void CSB::ADPCMsubfrm(int s, SBs_IO& io)
{
    const int N = pCfg->nSubSubFrames * pCfg->nSubSubFrameSize;
    // The first subframe has no input before it in this frame, so the four slots ahead of pIn take
    // the previous frame's reconstruction; later subframes reach back into pIn itself.
    if (s == 0)
        std::memcpy(pInBase, fHist, sizeof fHist);
    const float* w = pIn + s * N - kOrder;
    float R[kOrder + 1];
    for (int k = 0; k <= kOrder; ++k) {
        R[k] = 0.0f;
        // The window holds N + 4 samples, so i + k ends at N + 3: for N = 32 and k = 4, i stops at
        // 31.
        for (int i = 0; i <= N + kOrder - 1 - k; ++i)
            R[k] += w[i + k] * w[i];
    }
    float a[kOrder] = {};
    Levinson(R, a);

    nPVQ[s] = NearestLpcRow(a, io);
    float c[kOrder];
    // The gain is measured with the codebook row, not with a, because only the row's index is kept
    // and QuantizePredicted looks up the same row.
    io.pLpcVq->Lookup(nPVQ[s], c, kOrder);
    const float mse = OpenLoopResidualPower(s, c);
    // If fPredThr[2] were 4, prediction would need a residual below a quarter of the power. The
    // strict comparison leaves it off for silence, where both sides are 0.
    if (mse * io.fPredThr[2] < fPower[s]) {
        nPMode[s] = 1;
        // The unpredicted scale must be saved before the residual's scale replaces it below.
        fScaleNoPred[s] = fScale[s][0];
        fPower[s] = mse;
        fScale[s][0] = std::sqrt(mse);
    } else {
        nPMode[s] = 0;
    }
}

void CSB::QuantizeScale(SBs_IO& io)
{
    const CScalarTable& table = *io.pScaleTable;
    const int last = table.nCount - 1;
    auto quantize = [&](float& scale, int32_t& index) {
        // Written as a negated <= so that a NaN scale also ends here. Past this test some entry is
        // large enough, so a 0 from FindFirstNotBelow really means the first entry.
        if (!(scale <= static_cast<float>(table.IntAt(last)))) {
            index = last;  // no entry is large enough: keep the largest and report it
            io.bScaleError = 1;
        } else {
            index = table.FindFirstNotBelow(scale);
        }
        // The samples must be divided by the scale that the index stands for. It is rounded up:
        // with entries 2, 3 and 5, a scale of 3.2 becomes 5.
        scale = static_cast<float>(table.IntAt(index));
    };
    for (int s = 0; s < pCfg->nSubFrames; ++s) {
        quantize(fScale[s][0], nScaleIdx[s][0]);
        if (nTMode[s] > 0)
            quantize(fScale[s][1], nScaleIdx[s][1]);
    }
}

void CSB::EncodeHighFreqVQ(SBs_IO& io)
{
    const int N = pCfg->nSubSubFrames * pCfg->nSubSubFrameSize;
    // One vector covers the subframe, up to the codebook's dimension; n must also fit the 128
    // floats of v.
    const int n = std::min(N, io.pHfVq->nDim);
    float* r = pRec + kOrder;
    for (int s = 0; s < pCfg->nSubFrames; ++s) {
        const float g = fScale[s][0];
        // Dividing by the scale leaves only the shape to match, and g brings the level back after
        // the lookup.
        const float inv = 1.0f / g;
        float v[128];
        for (int i = 0; i < n; ++i)
            v[i] = pIn[s * N + i] * inv;
        nHFVQ[s] = io.pHfVq->Search(v, n);
        io.pHfVq->Lookup(nHFVQ[s], v, n);
        for (int i = 0; i < n; ++i)
            r[s * N + i] = g * v[i];
    }
}

void CSB::QuantizePlain(int s, float step, int qmin, int qmax)
{
    const int ssfSize = pCfg->nSubSubFrameSize;
    const int N = pCfg->nSubSubFrames * ssfSize;
    // Without a transient t covers the whole subframe and the second run is skipped. For s = 1,
    // subsubframes of 8, N = 32 and t = 2 the split is 32 + 16 = 48.
    const int t = nTMode[s] != 0 ? nTMode[s] : pCfg->nSubSubFrames;
    float* r = pRec + kOrder;
    // Samples before the transient use the first scale factor, the others the second.
    auto run = [&](int begin, int end, float scale) {
        const float delta = step * scale;
        const float inv = 1.0f / delta;
        for (int n = begin; n < end; ++n) {
            const int q = NearestIndex(pIn[n] * inv, qmin, qmax);
            nQuant[n] = q;
            r[n] = ClampRec(static_cast<float>(q) * delta);
        }
    };
    const int split = s * N + t * ssfSize;
    run(s * N, split, fScale[s][0]);
    if (split < (s + 1) * N)
        run(split, (s + 1) * N, fScale[s][1]);
}

void CSB::QuantizePredicted(int s, float step, int qmin, int qmax, SBs_IO& io)
{
    const int N = pCfg->nSubSubFrames * pCfg->nSubSubFrameSize;
    float c[kOrder];
    io.pLpcVq->Lookup(nPVQ[s], c, kOrder);
    const float delta = step * fScale[s][0];
    const float inv = 1.0f / delta;
    float* r = pRec + kOrder;
    // The samples must go in order, since each prediction reads the four reconstructions before
    // it. With p = 100, delta = 10 and an input of 126, q = 3 and r[n] = 130; the next prediction
    // starts from 130, so quantisation errors do not pile up unseen.
    for (int n = s * N; n < (s + 1) * N; ++n) {
        const float p = Predict(c, r + n);
        const int q = NearestIndex((pIn[n] - p) * inv, qmin, qmax);
        nQuant[n] = q;
        r[n] = ClampRec(static_cast<float>(q) * delta + p);
    }
}

void CSB::QuantizeSamples(SBs_IO& io)
{
    const int N = pCfg->nSubSubFrames * pCfg->nSubSubFrameSize;
    // Fills r[-4..-1], which the first predicted samples of the frame read.
    std::memcpy(pRec, fHist, sizeof fHist);
    const int blockLimit = std::max(7, static_cast<int>(io.nHuffAbits));
    for (int s = 0; s < pCfg->nSubFrames; ++s) {
        const int a = nAbits[s];
        if (a == 0) {
            // The noise goes into pRec, where a later predicted subframe or SaveHistory finds it;
            // nQuant is not written.
            FillNoise(N, fScale[s][0], pRec + kOrder + s * N, io);
            continue;
        }
        // Up to the limit the range is symmetric, from the table; above it, it is two's
        // complement: a = 8 over a limit of 7 gives -16..15. The floor of 7 on blockLimit keeps
        // the shift at 4 or more.
        const int qmax = a <= blockLimit ? io.nMaxIndex[a - 1] : (1 << (a - 4)) - 1;
        const int qmin = a <= blockLimit ? -qmax : -(1 << (a - 4));
        const float step = io.pStepTable->FloatAt(a);
        if (nPMode[s] == 1)
            QuantizePredicted(s, step, qmin, qmax, io);
        else
            QuantizePlain(s, step, qmin, qmax);
    }
}

void CSB::SaveHistory(SBs_IO& io)
{
    std::memcpy(fHist, pRec + kOrder + io.nSbSamples - kOrder, sizeof fHist);
}

void CSB::ClearHistory(SBs_IO&)
{
    std::fill_n(fHist, kOrder, 0.0f);
}

void FillNoise(int n, float scale, float* out, SBs_IO& io)
{
    // A uniform value of width w has an RMS of w / sqrt(12), and the factor is about sqrt(12), so
    // noise drawn from 0..1 and centred gets an RMS of about scale.
    const float gain = scale * 3.4641013f;
    for (int i = 0; i < n; ++i) {
        // The seed lives in the shared record, so the noise depends on the order in which subbands
        // draw it.
        io.nNoiseSeed = io.nNoiseSeed * 1103515245u + 12345u;
        const float u = static_cast<float>(static_cast<int32_t>(io.nNoiseSeed & 0x7FFFFFFFu)) *
                        io.fNoiseScale;
        out[i] = (u - 0.5f) * gain;
    }
}
