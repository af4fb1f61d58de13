// Time-domain processor of an open encoder stream: buffers, rate halving, framing, QMF bank around CEncoder.
#pragma once

#include <cstdint>

#include "CMyMemory.h"
#include "DTSEncLib.h"

class CAnalSynthQMFCore;
class CEncoder;

class CDTSEncTimeDProc {
public:
    // Builds the stream on the caller's record (which must outlive the processor); throws a text tag.
    explicit CDTSEncTimeDProc(DTSEncConfig* pConfig);
    ~CDTSEncTimeDProc();
    CDTSEncTimeDProc(const CDTSEncTimeDProc&) = delete;
    CDTSEncTimeDProc& operator=(const CDTSEncTimeDProc&) = delete;

    // Encodes the block the caller wrote at GetInBuf(); frames land in GetBitStream().
    void DTSEncodeBlock(DTSEncConfig* pConfig);

    float* GetInBuf() const { return pInBuf; }
    float* GetMonBuf() const { return pMonBuf; }
    int32_t* GetBitStream() const { return pBitStream; }

    // out[k] = sum of h[i] * in[2k + i], i = 0..255; reads in[0 .. 2n + 253].
    void Decimate96k(const float* in, float* out, int32_t n) const;
    static void AttenuateRearPair(float* a, float* b, int32_t n);

private:
    void ResetMembers();
    void InitEncTimeDProcess(DTSEncConfig* pConfig);
    void ReleaseBuffers();
    void AllocateTaps();
    void AllocateSubbandArrays(bool bHighRate);
    void DecimateRows();
    void SetFramePointers(int32_t nFrame, bool bHighRate);
    void AnalyseFrame(bool bHighRate);
    void SynthesiseFrame();
    void MoveInputTail();
    void ApplyMonitorGain();
    int32_t CodedChannelRow(int32_t nCoded) const;

    float* pInBuf;
    float* pMonBuf;
    int32_t* pBitStream;
    bool bCtorFailed;
    float fMonGain;
    CMyMemory Mem;
    DTSEncConfig* pCfg;
    float* pInBlock;
    float* pInFrameBase;
    float* pDecBlock;
    float* pSbInStore;
    float* pSbRecStore;
    float* pSb96InStore;
    float* pSb96RecStore;
    float* pFIRCoef;
    int32_t nFIROrder;
    CAnalSynthQMFCore* pQMF;
    float* pAnaHist;
    float* pSynHist;
    float* pSynOverlap;
    CEncoder* pEncoder;
    int32_t nRows;      // channel rows: primaries, LFE, extended
    int32_t nCodedCh;   // channels through the filter bank: primaries and extended
};
