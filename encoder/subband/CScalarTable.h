// One-dimensional table of integers or floats built from a constant record, with exact and threshold searches.
#pragma once

#include <cstdint>

struct DTSEncConfig;

// Construction records: n values, each divided by 2^fExp when the table is built.
// The integer table truncates toward zero, the float table stores float32.
struct IntTableRecord {
    int32_t nCount;
    float fExp;
    const double* pValues;
};
struct FloatTableRecord {
    int32_t nCount;
    float fExp;
    const double* pValues;
};

class CScalarTable {
public:
    CScalarTable(const IntTableRecord& record, DTSEncConfig* pConfig);
    CScalarTable(const FloatTableRecord& record, DTSEncConfig* pConfig);
    ~CScalarTable();
    CScalarTable(const CScalarTable&) = delete;
    CScalarTable& operator=(const CScalarTable&) = delete;

    // Integer table: index of the first entry >= x among the first nCount, or 0 when none is
    // (a binary search on an ascending table).
    int FindFirstNotBelow(float x) const;
    // Integer table: index of the first entry equal to x; otherwise bError := 1 and 0.
    int FindInt(int x);
    // Float table: index of the first entry exactly equal to x; otherwise bError := 1 and 0.
    int FindFloat(float x);
    int IntAt(int i) const { return static_cast<const int32_t*>(pEntries)[i]; }
    float FloatAt(int i) const { return static_cast<const float*>(pEntries)[i]; }

    DTSEncConfig* pConfig;
    bool bCtorFailed;
    int nCount;       // entries the searches consider; the owner may lower it
    int bError;       // set by a failed exact search; the caller tests and clears it
    int32_t nLast;    // the last entry at construction (float tables: its bits)
    void* pEntries;   // int32_t[] or float[], owned
    bool bAscending;  // integer table: every entry at least the one before it

private:
    template <typename Entry, typename Convert>
    void Build(int32_t n, float fExp, const double* pValues, Convert convert);
};
