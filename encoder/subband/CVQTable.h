// Vector codebook picked by name, with an index lookup and a two-stage nearest-vector search.
#pragma once

#include <cstdint>

#include "CVQTableSearch.h"

struct DTSEncConfig;

class CVQTable {
public:
    // "HIF_IB16" (first 8 characters) picks the high-frequency table, any other name the LPC table.
    // pCoarseRecord: b, components, packing type, exponent, then the coarse values.
    CVQTable(DTSEncConfig* pConfig, const char* pName, const int32_t* pCoarseRecord);
    ~CVQTable();
    CVQTable(const CVQTable&) = delete;
    CVQTable& operator=(const CVQTable&) = delete;

    // Copies the first n components of vector `index` into out and answers 1; a bad index answers 0.
    int Lookup(int index, float* out, int n);
    // Index of the full-table vector nearest to x over the first n components (coarse group first).
    int Search(const float* x, int n) const;

    DTSEncConfig* pConfig;
    bool bCtorFailed;
    int nVectors;         // vectors in the full table
    int nCoarse;          // vectors in the coarse table (a power of 2)
    int nDim;             // components per vector
    const float* pTable;  // the full table, constant data, not owned
    float* pCoarse;       // the coarse table, owned, 128-byte aligned
    // The search, chosen once per stream, and the two tables in its layout (blocked for SIMD:
    // pBlocks, owned, holds both; the row-major tables above otherwise).
    VQSearchPath nPath;
    VQNearestFn pNearest;
    float* pBlocks;
    const float* pSearchCoarse;
    const float* pSearchTable;

private:
    void ChooseSearch();
};
