// One-dimensional table of integers or floats built from a constant record, with exact and threshold searches.
#include "CScalarTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <ostream>

#include "DTSEncLib.h"

// Builds and searches a table of 4-byte numbers held in one raw block. Both constructors pass
// their conversion to Build, which divides each value by 2^fExp, so 7 with an exponent of 1 is
// stored as 3 or 3.5. The integer constructor then checks the order, which decides how
// FindFirstNotBelow searches.
template <typename Entry, typename Convert>
void CScalarTable::Build(int32_t n, float fExp, const double* pValues, Convert convert) {
    bCtorFailed = false;
    pEntries = nullptr;
    nCount = n;
    bError = 0;
    nLast = 0;
    bAscending = false;
    try {
        // Raw storage: both entry types are 4-byte scalars, freed alike by the destructor.
        pEntries = ::operator new(sizeof(Entry) * static_cast<std::size_t>(n > 0 ? n : 1));
        auto* entries = static_cast<Entry*>(pEntries);
        const double scale = std::pow(2.0, static_cast<double>(fExp));
        for (int32_t i = 0; i < n; ++i)
            entries[i] = convert(pValues[i] / scale);
        // Copies the bits unchanged, as an entry may be a float.
        if (n > 0)
            std::memcpy(&nLast, &entries[n - 1], sizeof(nLast));
    } catch (...) {
        ::operator delete(pEntries);
        pEntries = nullptr;
        bCtorFailed = true;
        *pConfig->pMsgStream << "\t\tDTSSubBandEnc: CScalarTable constructor failed !\n";
        throw;
    }
}

CScalarTable::CScalarTable(const IntTableRecord& record, DTSEncConfig* config) : pConfig(config) {
    Build<int32_t>(record.nCount, record.fExp, record.pValues,
                   [](double v) { return static_cast<int32_t>(std::trunc(v)); });
    const auto* entries = static_cast<const int32_t*>(pEntries);
    // A prefix of a sorted table is sorted too, so lowering nCount later keeps this true.
    bAscending = std::is_sorted(entries, entries + nCount);
}

CScalarTable::CScalarTable(const FloatTableRecord& record, DTSEncConfig* config) : pConfig(config) {
    Build<float>(record.nCount, record.fExp, record.pValues, [](double v) { return static_cast<float>(v); });
}

CScalarTable::~CScalarTable() {
    if (!bCtorFailed)
        ::operator delete(pEntries);
}

int CScalarTable::FindFirstNotBelow(float x) const {
    if (bAscending && nCount > 0) {
        // Halving without branches; NaN is below no entry and ends at 0, as the scan does.
        int base = 0;
        // The answer stays within base..base + n. For 2, 3, 5, 8 and x = 4: 5 is not below 4, then
        // 3 is, so base = 1 and the last test gives index 2.
        for (int n = nCount; n > 1; n -= n / 2)
            base = static_cast<float>(IntAt(base + n / 2)) < x ? base + n / 2 : base;
        const int first = base + (static_cast<float>(IntAt(base)) < x ? 1 : 0);
        // 0 also stands for no match, so a caller that must tell them apart checks the largest
        // entry first, as CSB::QuantizeScale does.
        return first < nCount ? first : 0;
    }
    for (int i = 0; i < nCount; ++i)
        if (static_cast<float>(IntAt(i)) >= x)
            return i;
    return 0;
}

int CScalarTable::FindInt(int x) {
    for (int i = 0; i < nCount; ++i)
        if (IntAt(i) == x)
            return i;
    // 0 is a valid index, so only this flag shows the failure; a later successful search does not
    // clear it.
    bError = 1;
    return 0;
}

int CScalarTable::FindFloat(float x) {
    for (int i = 0; i < nCount; ++i)
        if (FloatAt(i) == x)
            return i;
    bError = 1;
    return 0;
}
