// CLFEch: decimates the LFE input by a three-section low-pass, codes one scale index per subframe
// and 8-bit samples, and interpolates the coded LFE back to full rate for the preview.
#include "CLFEch.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "DTSEncLib.h"

namespace {

constexpr int kSections = 3;
constexpr double kMaxScaleIdx = 124.0;  // last entry of the 7-bit RMS table that decoders hold

// Gain, then (c0, c1, c2, c3) of each direct-form-II section: c0 = -a2, c1 = -a1, c2 = b2, c3 = b1.
constexpr double kLfeCoef[13] = {
    3.102837678156222e-05,
    -0.9698530866436986, 1.96960407249979, 0.9999999999999996, -1.964335822149963,
    -0.9787938538720836, 1.978554576467962, 1.000000000000002, -1.995184724925547,
    -0.9925096137076496, 1.99227870892631, 1.0, -1.997418059349576,
};

// Scale index of a subframe's RMS: 0 up to 10^0.1, then steps of 1.1 dB above 2 dB. Inputs
// beyond full scale stop at the table's last entry; a non-finite RMS counts as silence.
int32_t ScaleIndex(double rms)
{
    if (std::isnan(rms) || rms <= 1.258925412)
        return 0;
    const double idx = (20.0 * std::log10(rms) - 2.0) * 0.9090909090909091 + 0.5;
    return static_cast<int32_t>(std::min(idx, kMaxScaleIdx));
}

// Scale value of an index: 1, 1, 2, 2, 2, 2, 3 ... (the 7-bit RMS table for indexes 0..124).
double ScaleValue(int32_t idx)
{
    return std::trunc(std::pow(10.0, (1.1 * idx + 2.0) * 0.05) + 0.5);
}

// A decimated sample scaled into the 8-bit range; a non-finite sample becomes 0.
float ToLfeRange(double v, double invScale)
{
    const double s = v * invScale;
    return std::isnan(s) ? 0.0f : static_cast<float>(std::clamp(s, -128.0, 127.0));
}

}  // namespace

CLFEch::CLFEch(DTSEncConfig* cfg)
    : pCfg(cfg), nDecim(0), nLfePerSub(0), pLfeScale(nullptr), nSections(0), nLfeDelay(0),
      pLfeOut(nullptr), pLfeIn(nullptr), fLfeCoef{}, fDecGain(0.0), fMonGainLfe(0.0)
{
    try {
        nDecim = (cfg->nLFE == 1) ? 128 : 64;
        nLfePerSub = cfg->nSubFrameSize / nDecim;
        if (cfg->nSampFreq > 48000) {
            const int d = cfg->nFIRDelay / (2 * nDecim);
            nLfeDelay = static_cast<int32_t>(std::floor(double(d) / nLfePerSub + 0.5)) * nLfePerSub;
        }
        const int scaleDelay = nLfeDelay / nLfePerSub;
        pLfeBuf = std::make_unique<float[]>(nLfeDelay + cfg->nSubFrames * nLfePerSub);
        pLfeScaleBuf = std::make_unique<int32_t[]>(scaleDelay + cfg->nSubFrames);
        pLfeOut = pLfeBuf.get() + nLfeDelay;
        pLfeScale = pLfeScaleBuf.get() + scaleDelay;

        InitFilter();
        nSections = kSections;
        fDecGain = fLfeCoef[0];
        fDecState = std::make_unique<double[][2]>(kSections);
        if (cfg->nMonitor == 1) {
            fMonGainLfe = fLfeCoef[0] * 64.0;
            fMonState = std::make_unique<double[][2]>(kSections);
        }
    } catch (...) {
        if (cfg->pMsgStream)
            *cfg->pMsgStream << "\t\tDTSSubBandEnc: CLFEch constructor failed !\n";
        throw;
    }
}

void CLFEch::InitFilter()
{
    std::memcpy(fLfeCoef, kLfeCoef, sizeof fLfeCoef);
}

double CLFEch::FilterSample(double v, double (*state)[2]) const
{
    for (int i = 0; i < nSections; ++i) {
        const double* c = &fLfeCoef[1 + 4 * i];
        double& s1 = state[i][0];
        double& s2 = state[i][1];
        const double w = v + c[0] * s1 + c[1] * s2;
        v = w + c[2] * s1 + c[3] * s2;
        s1 = s2;
        s2 = w;
    }
    return v;
}

void CLFEch::ShiftDelay()
{
    if (nLfeDelay == 0)
        return;
    const int nFrame = pCfg->nSubFrames * nLfePerSub;
    std::memmove(pLfeBuf.get(), pLfeBuf.get() + nFrame, sizeof(float) * nLfeDelay);
    std::memmove(pLfeScaleBuf.get(), pLfeScaleBuf.get() + pCfg->nSubFrames,
                 sizeof(int32_t) * (nLfeDelay / nLfePerSub));
}

void CLFEch::EncodeFrame()
{
    const float* in = pLfeIn;
    for (int s = 0; s < pCfg->nSubFrames; ++s) {
        float* out = pLfeOut + s * nLfePerSub;
        double sum = 0.0;
        for (int k = 0; k < nLfePerSub; ++k) {
            double v = 0.0;
            for (int m = 0; m < nDecim; ++m)
                v = FilterSample(*in++ * fDecGain, fDecState.get());
            out[k] = static_cast<float>(v);
            sum += v * v;
        }
        const int32_t idx = ScaleIndex(std::sqrt(sum / nLfePerSub));
        pLfeScale[s] = idx;
        const double invScale = 1.0 / (ScaleValue(idx) * 0.035);
        for (int k = 0; k < nLfePerSub; ++k)
            out[k] = ToLfeRange(out[k], invScale);
    }
}

void CLFEch::Reconstruct()
{
    float* mon = pCfg->pChMon[pCfg->nPrmCh];
    for (int s = 0; s < pCfg->nSubFrames; ++s) {
        const double gain = ScaleValue(pLfeScaleBuf[s]) * 0.035 * fMonGainLfe;
        const float* lfe = pLfeBuf.get() + s * nLfePerSub;
        for (int k = 0; k < nLfePerSub; ++k) {
            *mon++ = static_cast<float>(FilterSample(std::floor(lfe[k] + 0.5) * gain, fMonState.get()));
            for (int m = 1; m < nDecim; ++m)
                *mon++ = static_cast<float>(FilterSample(0.0, fMonState.get()));
        }
    }
}
