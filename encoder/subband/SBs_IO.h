// SBs_IO: what every subband coder shares (scalar tables, index ranges, noise state, codebooks).
#pragma once

#include <cstdint>

class CScalarTable;
class CVQTable;

// A member of CEncoder, filled by its constructor and by CSB::Init_SBs_IO, released by
// CSB::Release_SBs_IO. The default values make a record whose building never started safe to
// release (the owner's memory is not cleared).
struct SBs_IO {
    bool bDestroyed = false;
    int32_t nHuffAbits = 0;                 // highest Huffman-coded ABITS (0..10)
    CScalarTable* pScaleTable = nullptr;    // RMS scale-factor table (owned by CEncoder)
    CScalarTable* pScaleTable96 = nullptr;  // 6-bit table of the frequency extension (CEncoder's)
    uint32_t nNoiseSeed = 0;                // FillNoise generator state, wraps at 2^32
    float fNoiseScale = 0.0f;               // 2^-31
    int32_t bScaleError = 0;                // a scale factor had no table entry
    int32_t nSbSamples = 0;                 // subband samples per frame
    int32_t nMaxIndex[10] = {};             // largest quantiser index for ABITS 1..10
    float fPredThr[3] = {};                 // prediction threshold; the coder reads [2]
    float fRecip[16] = {};                  // [0] = 0, [k] = 1/k
    CScalarTable* pStepTable = nullptr;     // step sizes for ABITS 0..26 (owned by CEncoder)
    CVQTable* pLpcVq = nullptr;             // "LPC_VQB": 4096 x 4 predictor coefficients
    CVQTable* pHfVq = nullptr;              // "HIF_IB16": 1024 x 32 high-frequency vectors
};

// Noise at the RMS `scale` for subbands coded without bits; advances io.nNoiseSeed.
void FillNoise(int n, float scale, float* out, SBs_IO& io);
