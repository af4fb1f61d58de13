// Vector codebook picked by name, with an index lookup and a two-stage nearest-vector search.
#include "CVQTable.h"

#include <cstring>
#include <ostream>

#include "CMyMemory.h"
#include "DTSEncLib.h"
#include "EncoderFault.h"
#include "vq_tables.h"

namespace {
constexpr float kFarAway = 1e11f;

float SquaredDistance(const float* a, const float* b, int n)
{
    float d = 0.0f;
    for (int i = 0; i < n; ++i) {
        const float e = a[i] - b[i];
        d += e * e;
    }
    return d;
}

// Index of the nearest of `count` vectors of `stride` floats; ties keep the earlier one.
int Nearest(const float* x, int n, const float* vectors, int count, int stride)
{
    float best = kFarAway;
    int bestIdx = 0;
    for (int c = 0; c < count; ++c) {
        const float d = SquaredDistance(x, vectors + c * stride, n);
        if (d < best) {
            best = d;
            bestIdx = c;
        }
    }
    return bestIdx;
}

// Coarse values: one per int32 word, or for packing type 2 two signed bytes per word, low byte first.
int32_t CoarseValue(const int32_t* pValues, int type, int i)
{
    if (type != 2)
        return pValues[i];
    const auto word = static_cast<uint32_t>(pValues[i / 2]);
    const auto byte = static_cast<uint8_t>((i % 2 == 0) ? word : (word >> 8));
    return static_cast<int8_t>(byte);
}
}  // namespace

CVQTable::CVQTable(DTSEncConfig* config, const char* pName, const int32_t* pCoarseRecord)
    : pConfig(config), bCtorFailed(false), pCoarse(nullptr)
{
    const VQCodebook& book = (std::strncmp(pName, "HIF_IB16", 8) == 0) ? kHifIb16Book : kLpcVqbBook;
    nVectors = book.nVectors;
    nDim = book.nDim;
    pTable = book.pVectors;

    const int32_t b = pCoarseRecord[0];
    const int32_t components = pCoarseRecord[1];
    const int32_t type = pCoarseRecord[2];
    const int32_t e = pCoarseRecord[3];
    nCoarse = 1 << b;
    const int count = nCoarse * components;
    pCoarse = static_cast<float*>(AlignedAlloc(sizeof(float) * static_cast<std::size_t>(count), 128));
    if (pCoarse == nullptr)
        EncoderFail(nullptr, kOutOfMemoryTag);
    const float scale = 1.0f / static_cast<float>(1 << e);
    for (int i = 0; i < count; ++i)
        pCoarse[i] = static_cast<float>(CoarseValue(pCoarseRecord + 4, type, i)) * scale;
}

CVQTable::~CVQTable()
{
    if (!bCtorFailed)
        AlignedFree(pCoarse);
}

int CVQTable::Lookup(int index, float* out, int n)
{
    if (index < 0 || index >= nVectors) {
        *pConfig->pMsgStream << "VQ lookup failure : Index=" << index << " while TableSize=" << nVectors << "\n";
        return 0;
    }
    std::memcpy(out, pTable + index * nDim, sizeof(float) * static_cast<std::size_t>(n));
    return 1;
}

int CVQTable::Search(const float* x, int n) const
{
    const int group = nVectors / nCoarse;
    const int coarse = Nearest(x, n, pCoarse, nCoarse, nDim);
    return coarse * group + Nearest(x, n, pTable + coarse * group * nDim, group, nDim);
}
