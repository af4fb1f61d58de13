// CSB: the coder of one subband of one coded channel (powers, transients, ADPCM, scales, VQ,
// sample quantisation and reconstruction).
#pragma once

#include <cstdint>
#include <memory>

#include "SBs_IO.h"

struct DTSEncConfig;

class CSB {
public:
    explicit CSB(DTSEncConfig* cfg);
    CSB(const CSB&) = delete;
    CSB& operator=(const CSB&) = delete;

    void ComputePowers();
    void DetectTransient(int s, SBs_IO& io);
    void ADPCMsubfrm(int s, SBs_IO& io);
    void QuantizeScale(SBs_IO& io);
    void EncodeHighFreqVQ(SBs_IO& io);
    void QuantizeSamples(SBs_IO& io);
    void ClearHistory(SBs_IO& io);
    void SaveHistory(SBs_IO& io);

    // The shared record is built and released through the first subband of the first channel.
    void Init_SBs_IO(SBs_IO& io);
    void Release_SBs_IO(SBs_IO& io);

    DTSEncConfig* pCfg;
    float* pInBase;             // 4 history slots, then the frame's samples
    float* pIn;                 // pInBase + 4: x[0]
    int32_t nQuant[128];        // quantiser index of every sample of the frame
    float* pRec;                // 4 history slots r[-4..-1], then r[0..]
    float fHist[4];             // last four reconstructed samples of the previous frame
    // The per-subframe arrays are owned, so that a constructor that fails half-way frees them by itself.
    std::unique_ptr<float[]> fPower;             // [nSubFrames]
    std::unique_ptr<float[][2]> fScale;          // [nSubFrames][2]: before / from the transient
    std::unique_ptr<float[]> fScaleNoPred;       // [nSubFrames]
    std::unique_ptr<int32_t[]> nPMode;           // [nSubFrames]
    std::unique_ptr<int32_t[]> nPVQ;             // [nSubFrames]
    std::unique_ptr<int32_t[]> nTMode;           // [nSubFrames]
    std::unique_ptr<int32_t[][2]> nScaleIdx;     // [nSubFrames][2]
    std::unique_ptr<int32_t[]> nAbits;           // [nSubFrames]
    std::unique_ptr<int32_t[]> nJoinScale;       // [nSubFrames]
    float fTransThr;
    float fSsfPower[16];        // power of every subsubframe of the frame
    std::unique_ptr<int32_t[]> nHFVQ;            // [nSubFrames]

    // Wiring of the channel set-up: a second reconstruction pointer and the frequency-extension
    // reconstruction array; the core coder does not read them.
    float* pRecCopy;
    float* pRec96;

private:
    void AllocateArrays(int nSubFrames);
    int NearestLpcRow(const float* a, SBs_IO& io) const;
    float OpenLoopResidualPower(int s, const float* c) const;
    void QuantizePlain(int s, float step, int qmin, int qmax);
    void QuantizePredicted(int s, float step, int qmin, int qmax, SBs_IO& io);
};
