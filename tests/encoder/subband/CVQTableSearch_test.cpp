// Codebook searches: every SIMD path names the row the scalar search names, on random tables and
// inputs, near ties that only the order of the sums decides, equal rows, and distances out of range.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "CMyMemory.h"
#include "CVQTable.h"
#include "CVQTableSearch.h"
#include "DTSEncLib.h"
#include "coarse_vq.h"
#include "vq_tables.h"

namespace {

struct Table {
    int count, stride;
    std::vector<float> rows;  // row-major
};

// The blocked copy a SIMD path reads, 32-byte aligned as the codebooks' own.
class Blocked {
public:
    explicit Blocked(const Table& t) : p(static_cast<float*>(AlignedAlloc(sizeof(float) * t.rows.size(), 128))) {
        VQBlockRows(t.rows.data(), t.count, t.stride, p);
    }
    ~Blocked() { AlignedFree(p); }
    Blocked(const Blocked&) = delete;
    Blocked& operator=(const Blocked&) = delete;
    float* p;
};

const char* Name(VQSearchPath path) {
    return path == VQSearchPath::Sse2 ? "SSE2" : "AVX2";
}

// Every query against every prefix length n the encoder uses and a few others.
void ExpectSameRow(VQSearchPath path, const Table& t, const std::vector<std::vector<float>>& queries) {
    const Blocked b(t);
    const VQNearestFn simd = VQNearestOf(path);
    for (size_t q = 0; q < queries.size(); ++q)
        for (int n : {1, 3, 4, 8, 16, 31, 32}) {
            if (n > t.stride)
                continue;
            const int expected = VQNearestScalar(queries[q].data(), n, t.rows.data(), t.count, t.stride);
            ASSERT_EQ(simd(queries[q].data(), n, b.p, t.count, t.stride), expected)
                << Name(path) << ", query " << q << ", n " << n << ", " << t.count << " rows of " << t.stride;
        }
}

class VQSearchPaths : public testing::TestWithParam<VQSearchPath> {
protected:
    void SetUp() override {
        if (!VQPathRuns(GetParam()))
            GTEST_SKIP() << Name(GetParam()) << " does not run on this processor";
    }
    std::mt19937 rng{11};
};

TEST_P(VQSearchPaths, RandomTablesAndTheCodebooks) {
    std::normal_distribution<float> g(0.0f, 1.0f);
    auto randomRows = [&](int count, int stride, float scale) {
        Table t{count, stride, std::vector<float>(size_t(count) * stride)};
        for (float& v : t.rows)
            v = scale * g(rng);
        return t;
    };
    auto queries = [&](int stride, float scale) {
        std::vector<std::vector<float>> q(40, std::vector<float>(stride));
        for (auto& x : q)
            for (float& v : x)
                v = scale * g(rng);
        return q;
    };
    for (int count : {8, 16, 64})
        for (int stride : {4, 32})
            ExpectSameRow(GetParam(), randomRows(count, stride, 1.0f), queries(stride, 1.0f));
    const Table lpc{4096, 4, std::vector<float>(kLpcVqbVectors, kLpcVqbVectors + 4096 * 4)};
    const Table hf{1024, 32, std::vector<float>(kHifIb16Vectors, kHifIb16Vectors + 1024 * 32)};
    ExpectSameRow(GetParam(), lpc, queries(4, 0.5f));
    ExpectSameRow(GetParam(), hf, queries(32, 2.0f));
}

// Rows a rounding step apart: a sum in another order, or a tie broken another way, picks another row.
TEST_P(VQSearchPaths, NearTiesAndEqualRows) {
    std::uniform_int_distribution<int> ulps(-2, 2);
    const int count = 64, stride = 32;
    const std::vector<float> base = [&] {
        std::vector<float> v(stride);
        for (int i = 0; i < stride; ++i)
            v[i] = 0.37f * float(i % 7) - 1.1f + 1e-3f * float(i);
        return v;
    }();
    Table nearTies{count, stride, {}};
    for (int r = 0; r < count; ++r)
        for (int i = 0; i < stride; ++i) {
            float v = base[i];
            for (int k = ulps(rng); k != 0; k += k > 0 ? -1 : 1)
                v = std::nextafter(v, k > 0 ? 10.0f : -10.0f);
            nearTies.rows.push_back(v);
        }
    std::vector<std::vector<float>> q = {base};
    for (int k = 0; k < 30; ++k) {
        std::vector<float> x = base;
        for (float& v : x)
            v += 1e-4f * float(ulps(rng));
        q.push_back(x);
    }
    ExpectSameRow(GetParam(), nearTies, q);

    // Equal rows everywhere, and one repeated nearest row in several lanes and blocks.
    Table equal{count, stride, {}};
    for (int r = 0; r < count; ++r)
        equal.rows.insert(equal.rows.end(), base.begin(), base.end());
    ExpectSameRow(GetParam(), equal, q);
    Table repeated{count, stride, std::vector<float>(size_t(count) * stride, 5.0f)};
    for (int r : {61, 13, 22, 45})
        std::copy(base.begin(), base.end(), repeated.rows.begin() + r * stride);
    ExpectSameRow(GetParam(), repeated, q);
    EXPECT_EQ(VQNearestScalar(base.data(), stride, repeated.rows.data(), count, stride), 13);
}

// Distances at or beyond the search's limit, infinite or NaN never win: the answer falls back to row 0.
TEST_P(VQSearchPaths, DistancesOutOfRange) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const int count = 16, stride = 4;
    Table t{count, stride, std::vector<float>(count * stride)};
    for (int r = 0; r < count; ++r)
        for (int i = 0; i < stride; ++i)
            t.rows[r * stride + i] = float(r) - float(i);
    Table withNan = t;
    for (int r : {0, 3, 9})
        withNan.rows[r * stride + 1] = nan;
    Table withInf = t;
    withInf.rows[5 * stride] = inf;
    const std::vector<std::vector<float>> q = {
        {1e6f, 1e6f, 1e6f, 1e6f},    // every distance above 1e11
        {1.6e5f, 0.0f, 0.0f, 0.0f},  // near the limit: some rows below, some above
        {nan, 0.0f, 0.0f, 0.0f},    {inf, 0.0f, 0.0f, 0.0f}, {4.0f, 3.0f, 2.0f, 1.0f}, {9.0f, 7.5f, 7.0f, 6.0f},
    };
    for (const Table* table : {&t, &withNan, &withInf})
        ExpectSameRow(GetParam(), *table, q);
}

INSTANTIATE_TEST_SUITE_P(Simd, VQSearchPaths, testing::Values(VQSearchPath::Sse2, VQSearchPath::Avx2),
                         [](const testing::TestParamInfo<VQSearchPath>& i) { return std::string(Name(i.param)); });

// Through the table: the processor flag picks the path once, and both codebooks' two-stage searches
// agree with the scalar path's.
TEST(VQTableSearchPath, FlagChoosesThePathAndTheAnswersAgree) {
    std::ostringstream msg;
    DTSEncConfig scalarCfg{}, simdCfg{};
    scalarCfg.pMsgStream = simdCfg.pMsgStream = &msg;
    scalarCfg.nProcSIMDSupport = 0;
    simdCfg.nProcSIMDSupport = 1;
    EXPECT_EQ(VQChoosePath(0), VQSearchPath::Scalar);
    const VQSearchPath best = VQPathRuns(VQSearchPath::Avx2) ? VQSearchPath::Avx2
                            : VQPathRuns(VQSearchPath::Sse2) ? VQSearchPath::Sse2
                                                             : VQSearchPath::Scalar;
    EXPECT_EQ(VQChoosePath(1), best);
    EXPECT_EQ(VQChoosePath(100), best);
    std::mt19937 rng(5);
    std::normal_distribution<float> g(0.0f, 1.0f);
    for (const auto& [name, record, scale] :
         {std::tuple{"LPC_VQB", kLpcVqbCoarse, 0.5f}, std::tuple{"HIF_IB16", kHifIb16Coarse, 2.0f}}) {
        SCOPED_TRACE(name);
        CVQTable scalar(&scalarCfg, name, record), simd(&simdCfg, name, record);
        EXPECT_EQ(scalar.nPath, VQSearchPath::Scalar);
        EXPECT_EQ(simd.nPath, best);
        std::vector<float> x(scalar.nDim);
        for (int q = 0; q < 500; ++q) {
            for (float& v : x)
                v = scale * g(rng);
            for (int n : {4, 8, 16, 32})
                if (n <= scalar.nDim) {
                    ASSERT_EQ(simd.Search(x.data(), n), scalar.Search(x.data(), n)) << "query " << q << ", n " << n;
                }
        }
    }
}

}  // namespace
