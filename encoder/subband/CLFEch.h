// CLFEch: the LFE channel: decimation filter, scale index, 8-bit samples and preview.
#pragma once

#include <cstdint>
#include <memory>

#include "CAudioCh.h"

struct DTSEncConfig;

class CLFEch : public CAudioCh {
public:
    explicit CLFEch(DTSEncConfig* cfg);

    void InitFilter();
    void ShiftDelay();
    void EncodeFrame();
    void Reconstruct();

    DTSEncConfig* pCfg;
    int32_t nDecim;             // 64 (128 for LFF 1, which the encoder refuses)
    int32_t nLfePerSub;         // LFE samples per subframe
    int32_t* pLfeScale;         // this frame's scale indexes, inside pLfeScaleBuf
    // The buffers are owned, so that a constructor that fails half-way frees them by itself.
    std::unique_ptr<int32_t[]> pLfeScaleBuf;  // delayed indexes, then this frame's; the packer reads the start
    int32_t nSections;          // filter sections (3)
    int32_t nLfeDelay;          // delay of the LFE stream in LFE samples
    float* pLfeOut;             // this frame's samples, inside pLfeBuf
    std::unique_ptr<float[]> pLfeBuf;         // delayed samples, then this frame's, scaled to -128..127
    float* pLfeIn;              // the frame's full-rate input, set by the frame pass
    double fLfeCoef[13];        // gain, then c0..c3 per section
    std::unique_ptr<double[][2]> fDecState;   // [nSections] decimation filter states (w[n-2], w[n-1])
    std::unique_ptr<double[][2]> fMonState;   // [nSections] preview filter states; only with the monitor on
    double fDecGain;
    double fMonGainLfe;

private:
    double FilterSample(double v, double (*state)[2]) const;
};
