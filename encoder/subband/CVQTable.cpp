// Vector codebook picked by name, with an index lookup and a two-stage nearest-vector search.
#include "CVQTable.h"

#include <cstring>
#include <ostream>

#include "CMyMemory.h"
#include "DTSEncLib.h"
#include "EncoderFault.h"
#include "vq_tables.h"

namespace {
// Coarse values: one per int32 word, or for packing type 2 two signed bytes per word, low byte first.
int32_t CoarseValue(const int32_t* pValues, int type, int i) {
    if (type != 2)
        return pValues[i];
    // The word 0x0000FE05 gives 5 for the even index and, through the signed cast, 0xFE = -2 for
    // the odd one.
    const auto word = static_cast<uint32_t>(pValues[i / 2]);
    const auto byte = static_cast<uint8_t>((i % 2 == 0) ? word : (word >> 8));
    return static_cast<int8_t>(byte);
}
}  // namespace

CVQTable::CVQTable(DTSEncConfig* config, const char* pName, const int32_t* pCoarseRecord)
    : pConfig(config), bCtorFailed(false), pCoarse(nullptr), pBlocks(nullptr) {
    const VQCodebook& book = (std::strncmp(pName, "HIF_IB16", 8) == 0) ? kHifIb16Book : kLpcVqbBook;
    nVectors = book.nVectors;
    nDim = book.nDim;
    pTable = book.pVectors;

    const int32_t b = pCoarseRecord[0];
    // Search steps through the coarse rows by nDim, so this count must equal the dimension of the
    // chosen book.
    const int32_t components = pCoarseRecord[1];
    const int32_t type = pCoarseRecord[2];
    const int32_t e = pCoarseRecord[3];
    nCoarse = 1 << b;
    const int count = nCoarse * components;
    pCoarse = static_cast<float*>(AlignedAlloc(sizeof(float) * static_cast<std::size_t>(count), 128));
    if (pCoarse == nullptr)
        EncoderFail(nullptr, kOutOfMemoryTag);
    // An exponent of 15 divides the stored integers by 32768.
    const float scale = 1.0f / static_cast<float>(1 << e);
    for (int i = 0; i < count; ++i)
        pCoarse[i] = static_cast<float>(CoarseValue(pCoarseRecord + 4, type, i)) * scale;
    ChooseSearch();
}

void CVQTable::ChooseSearch() {
    nPath = VQChoosePath(pConfig->nProcSIMDSupport);
    const int group = nVectors / nCoarse;
    // The SIMD layout needs whole blocks, both in the coarse table and in each group, so that
    // every group starts on a block boundary; otherwise the row-major scalar search is used.
    if (nCoarse % kVQBlockRows != 0 || group % kVQBlockRows != 0)
        nPath = VQSearchPath::Scalar;
    pNearest = VQNearestOf(nPath);
    pSearchCoarse = pCoarse;
    pSearchTable = pTable;
    if (nPath == VQSearchPath::Scalar)
        return;
    const int coarseFloats = nCoarse * nDim;
    pBlocks = static_cast<float*>(
        AlignedAlloc(sizeof(float) * static_cast<std::size_t>(coarseFloats + nVectors * nDim), 128));
    if (pBlocks == nullptr) {
        // The destructor does not run for an object whose constructor never finishes, so the
        // coarse table is released here.
        AlignedFree(pCoarse);
        EncoderFail(nullptr, kOutOfMemoryTag);
    }
    VQBlockRows(pCoarse, nCoarse, nDim, pBlocks);
    VQBlockRows(pTable, nVectors, nDim, pBlocks + coarseFloats);
    pSearchCoarse = pBlocks;
    pSearchTable = pBlocks + coarseFloats;
}

CVQTable::~CVQTable() {
    if (!bCtorFailed) {
        AlignedFree(pCoarse);
        AlignedFree(pBlocks);
    }
}

int CVQTable::Lookup(int index, float* out, int n) {
    // On a bad index out is left as it was, so the caller has to look at the answer before using
    // it.
    if (index < 0 || index >= nVectors) {
        *pConfig->pMsgStream << "VQ lookup failure : Index=" << index << " while TableSize=" << nVectors << "\n";
        return 0;
    }
    std::memcpy(out, pTable + index * nDim, sizeof(float) * static_cast<std::size_t>(n));
    return 1;
}

int CVQTable::Search(const float* x, int n) const {
    const int group = nVectors / nCoarse;
    // The full table must be ordered so that group c belongs to coarse vector c. With 4096 vectors
    // and 64 coarse ones, coarse row 3 and row 5 of its group give 3 * 64 + 5 = 197. Only that
    // group is searched, so a closer vector in another group is not found.
    const int coarse = pNearest(x, n, pSearchCoarse, nCoarse, nDim);
    return coarse * group + pNearest(x, n, pSearchTable + coarse * group * nDim, group, nDim);
}
