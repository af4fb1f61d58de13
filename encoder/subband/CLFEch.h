// CLFEch: the LFE channel: decimation filter, scale index, 8-bit samples and preview.
#pragma once

#include <cstdint>

#include "CAudioCh.h"

struct DTSEncConfig;

class CLFEch : public CAudioCh {
public:
    explicit CLFEch(DTSEncConfig* cfg);
    ~CLFEch() override;

    void InitFilter();
    void ShiftDelay();
    void EncodeFrame();
    void Reconstruct();

    DTSEncConfig* pCfg;
    bool bDestroyed;
    int32_t nDecim;             // 64 (128 for LFF 1, which the encoder refuses)
    int32_t nLfePerSub;         // LFE samples per subframe
    int32_t* pLfeScale;         // this frame's scale indexes, inside pLfeScaleBuf
    int32_t* pLfeScaleBuf;      // delayed indexes, then this frame's; the packer reads the start
    int32_t nSections;          // filter sections (3)
    int32_t nLfeDelay;          // delay of the LFE stream in LFE samples
    float* pLfeOut;             // this frame's samples, inside pLfeBuf
    float* pLfeBuf;             // delayed samples, then this frame's, scaled to -128..127
    float* pLfeIn;              // the frame's full-rate input, set by the frame pass
    double fLfeCoef[13];        // gain, then c0..c3 per section
    double (*fDecState)[2];     // [nSections] decimation filter states (w[n-2], w[n-1])
    double (*fMonState)[2];     // [nSections] preview filter states; only with the monitor on
    double fDecGain;
    double fMonGainLfe;

private:
    double FilterSample(double v, double (*state)[2]) const;
    void FreeBuffers();
};
