// CEncoder frame analysis passes: sum/difference, joint intensity, transients, prediction,
// high-frequency VQ, and the monitor passes on the reconstruction.
#include <algorithm>
#include <cmath>

#include "CEncoder.h"
#include "CScalarTable.h"
#include "DTSEncLib.h"

namespace {

constexpr float kRecMax = 8388607.0f;
constexpr float kRecMin = -8388608.0f;
constexpr int kJointMin = -64;
constexpr int kJointMax = 61;

struct Pair {
    int first;
    int second;
};

// Sum/difference pairs: layouts with a centre channel first pair 1/2 and 3/4, the others 0/1 and 2/3.
Pair FrontSumDiffPair(int amode) {
    return (amode == 5 || amode == 7 || amode == 9) ? Pair{1, 2} : Pair{0, 1};
}

Pair SurroundSumDiffPair(int amode) {
    return (amode == 5 || amode == 7 || amode == 9) ? Pair{3, 4} : Pair{2, 3};
}

// The joint scale index of a joint subband: its level against the source's, in 0.5 dB steps.
int JointScaleIndex(float h, float g) {
    const double v = std::floor(40.0 * std::log10(h / (g != 0.0f ? g : 1.0f)) + 0.5);
    if (!(v > kJointMin))
        return kJointMin;  // also a silent joint subband (log of 0)
    return v > kJointMax ? kJointMax : static_cast<int>(v);
}

// (a, b) -> ((a + b) / 2, (a - b) / 2) on the input samples of every subband of a pair.
void SumDiffPair(CPrmCh& a, CPrmCh& b, int nSamples) {
    for (int sb = 0; sb < 32; ++sb) {
        float* x = a.pSB[sb]->pIn;
        float* y = b.pSB[sb]->pIn;
        for (int i = 0; i < nSamples; ++i) {
            const double s = x[i];
            const double d = y[i];
            x[i] = static_cast<float>((s + d) * 0.5);
            y[i] = static_cast<float>((s - d) * 0.5);
        }
    }
}

// (s, d) -> (s + d, s - d) on the reconstructed samples of every subband of a pair.
void UndoSumDiffPair(CPrmCh& a, CPrmCh& b, int nSamples) {
    for (int sb = 0; sb < 32; ++sb) {
        float* x = a.pSB[sb]->pRec + 4;
        float* y = b.pSB[sb]->pRec + 4;
        for (int i = 0; i < nSamples; ++i) {
            const float s = x[i];
            const float d = y[i];
            x[i] = s + d;
            y[i] = s - d;
        }
    }
}

// Runs op on each pair the header marks for sum/difference coding: the front pair (SUMF) and,
// in layouts that have one, the surround pair (SUMS).
void ForEachSumDiffPair(CEncoder& e, void (*op)(CPrmCh&, CPrmCh&, int)) {
    const int amode = e.pConfig->AMODE;
    const int n = e.SBsIO.nSbSamples;
    if (e.SUMF == 1) {
        const Pair p = FrontSumDiffPair(amode);
        op(*e.pPrmCh[p.first], *e.pPrmCh[p.second], n);
    }
    if (e.SUMS == 1 && amode >= 8) {
        const Pair p = SurroundSumDiffPair(amode);
        op(*e.pPrmCh[p.first], *e.pPrmCh[p.second], n);
    }
}

}  // namespace

void CEncoder::SumDiff() {
    ForEachSumDiffPair(*this, SumDiffPair);
}

void CEncoder::UndoSumDiff() {
    ForEachSumDiffPair(*this, UndoSumDiffPair);
}

// The source carries the sum of both channels at its own level; the joint channel keeps only
// its level relative to the source.
void CEncoder::JointIntensity() {
    const DTSEncConfig& cfg = *pConfig;
    const int n = cfg.nSubSubFrames * cfg.nSubSubFrameSize;
    for (int ch = 0; ch < cfg.nPrmCh; ++ch) {
        CPrmCh& c = *pPrmCh[ch];
        if (c.nJOINX <= 0)
            continue;
        CPrmCh& src = *pPrmCh[c.nJOINX - 1];
        for (int sb = c.nSUBS; sb < src.nSUBS; ++sb) {
            CSB& j = *c.pSB[sb];
            CSB& m = *src.pSB[sb];
            for (int s = 0; s < cfg.nSubFrames; ++s) {
                float* x = m.pIn + s * n;
                const float* y = j.pIn + s * n;
                double energy = 0.0;
                for (int i = 0; i < n; ++i) {
                    x[i] += y[i];
                    energy += static_cast<double>(x[i]) * x[i];
                }
                const float g = m.fScale[s][0];
                const float f = energy == 0.0 ? 0.0f : static_cast<float>(g / std::sqrt(energy / n));
                for (int i = 0; i < n; ++i)
                    x[i] *= f;
                j.nJoinScale[s] = JointScaleIndex(j.fScale[s][0], g);
            }
        }
    }
}

void CEncoder::Reconstruct() {
    const DTSEncConfig& cfg = *pConfig;
    const int n = cfg.nSubSubFrames * cfg.nSubSubFrameSize;
    for (int ch = 0; ch < cfg.nPrmCh; ++ch) {
        CPrmCh& c = *pPrmCh[ch];
        if (c.nJOINX <= 0)
            continue;
        const CPrmCh& src = *pPrmCh[c.nJOINX - 1];
        for (int s = 0; s < cfg.nSubFrames; ++s) {
            for (int sb = c.nSUBS; sb < src.nSUBS; ++sb) {
                const float gain = pJointScaleTable->FloatAt(c.pSB[sb]->nJoinScale[s] + 64);
                const float* x = src.pSB[sb]->pRec + 4 + s * n;
                float* y = c.pSB[sb]->pRec + 4 + s * n;
                for (int i = 0; i < n; ++i)
                    y[i] = std::clamp(gain * x[i], kRecMin, kRecMax);
            }
        }
    }
}

// Subband-major, so that the lowest subbands of all channels are served first; the limit
// counts across channels.
void CEncoder::TransientAnalysis(int32_t maxCount) {
    const DTSEncConfig& cfg = *pConfig;
    for (int s = 0; s < cfg.nSubFrames; ++s) {
        int count = 0;
        for (int sb = PrmChsIO.nStartSb; sb < VQSB; ++sb) {
            for (int ch = 0; ch < cfg.nPrmCh; ++ch) {
                CSB& b = *pPrmCh[ch]->pSB[sb];
                b.nTMode[s] = 0;
                if (sb >= pPrmCh[ch]->nVQSUB || count >= maxCount)
                    continue;
                b.DetectTransient(s, SBsIO);
                if (b.nTMode[s] != 0)
                    ++count;
            }
        }
    }
}

// The limit counts per channel; a subband with a transient or without power is not predicted.
void CEncoder::Prediction(int32_t maxCount) {
    const DTSEncConfig& cfg = *pConfig;
    for (int s = 0; s < cfg.nSubFrames; ++s) {
        for (int ch = 0; ch < cfg.nPrmCh; ++ch) {
            CPrmCh& c = *pPrmCh[ch];
            int count = 0;
            for (int sb = PrmChsIO.nStartSb; sb < VQSB; ++sb) {
                CSB& b = *c.pSB[sb];
                b.nPMode[s] = 0;
                if (sb >= c.nVQSUB || count >= maxCount || b.nTMode[s] != 0 || b.fPower[s] == 0.0f)
                    continue;
                b.ADPCMsubfrm(s, SBsIO);
                if (b.nPMode[s] == 1)
                    ++count;
            }
        }
    }
}

void CEncoder::EncodeHighFreqVQ() {
    for (int ch = 0; ch < pConfig->nPrmCh; ++ch) {
        CPrmCh& c = *pPrmCh[ch];
        for (int sb = c.nVQSUB; sb < c.nSUBS; ++sb)
            c.pSB[sb]->EncodeHighFreqVQ(SBsIO);
    }
}
