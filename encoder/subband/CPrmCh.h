// CPrmCh: one coded channel of the core stream (its 64 subband coders and coding-header values),
// and PrmChs_IO, the tables all channels share.
#pragma once

#include <cstdint>
#include <memory>

#include "CAudioCh.h"
#include "CSB.h"
#include "SBs_IO.h"

struct DTSEncConfig;

// A member of CEncoder. Defaults make a record whose building never started safe to release.
struct PrmChs_IO {
    bool bDestroyed = false;
    int32_t nStartSb = 0;                   // first subband coded in the current stream
    int32_t* pMinAbitsHigh = nullptr;       // [32] minimum ABITS per subband by rate
    int32_t* pMinAbitsMid = nullptr;        // [32]
    int32_t* pMinAbitsLow = nullptr;        // [32]
    int32_t* pMinAbits = nullptr;           // the table in use (chosen by the channel set-up)
    int32_t* pMinAbitsExt = nullptr;        // [32] when the extension channels dominate
    float fBandWeight[64] = {};             // power weight per subband before the allocation
};

class CPrmCh : public CAudioCh {
public:
    static constexpr int kSubbands = 64;

    CPrmCh(int x96Low, int x96High, float fTransFactor, DTSEncConfig* cfg, PrmChs_IO& io);

    float ComputeLevels(int nCount, PrmChs_IO& io);
    void WeightPowers(int nCount, PrmChs_IO& io);
    void QuantizeScales(SBs_IO& sb, PrmChs_IO& io);
    void Quantize(SBs_IO& sb, PrmChs_IO& io);

    // The shared record is built and released through the first channel.
    void Init_PrmChs_IO(SBs_IO& sb, PrmChs_IO& io);
    void Release_PrmChs_IO(SBs_IO& sb, PrmChs_IO& io);

    DTSEncConfig* pCfg;
    int32_t nSEL[10];           // SEL per ABITS 1..10
    int32_t nADJ[10];           // ADJ per ABITS 1..10
    int32_t nSUBS;
    int32_t nVQSUB;
    int32_t nJOINX;
    int32_t nTHUFF;
    int32_t nSHUFF;
    int32_t nBHUFF;
    int32_t nJoinShuff[4];
    std::unique_ptr<CSB> pSB[kSubbands];  // owned, so that a constructor that fails half-way frees them

private:
    void CreateSubbands();
    void SetHeaderDefaults();
    void SetTransientThresholds(float fTransFactor);
    void SetBandWeights(PrmChs_IO& io) const;
};
