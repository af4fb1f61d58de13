// CWaterTree: after every change of a value it names the entry a front-to-back scan for the first
// largest value above -1000 would name, on random lists, ties, NaN and values out of the race.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "CWaterTree.h"

namespace {

// The strict comparison keeps the earliest of equal values and is false for NaN; the result stays
// -1 when the list is empty or nothing exceeds -1000.
int ScanBest(const std::vector<float>& v) {
    int best = -1;
    float bestValue = -1000.0f;
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i] > bestValue) {
            bestValue = v[i];
            best = static_cast<int>(i);
        }
    return best;
}

// Drains a list as the water-filling does: the winner's value shrinks, or leaves the race at -1.
void ExpectSameChoices(std::vector<float> v, std::mt19937& rng, int steps) {
    CWaterTree tree;
    // The tree gets a pointer to v's storage and later only an index, so v is changed in place and
    // must not be resized while the tree is in use.
    tree.Build(v.data(), static_cast<int>(v.size()));
    std::uniform_real_distribution<float> gain(0.0f, 1.0f);
    for (int step = 0; step < steps; ++step) {
        const int expected = ScanBest(v);
        ASSERT_EQ(tree.Best(), expected) << "step " << step;
        // Ends the run for empty or all-NaN lists, and keeps -1 from being used as an index below.
        if (expected < 0)
            return;
        // Step 0 halves the winner, 1 and 2 scale it randomly, 3 sets it to -1; step 10 fits both
        // tests and gets -1. As -1 still exceeds -1000, such an entry can win again once the
        // larger ones have shrunk.
        v[expected] = step % 7 == 3 ? -1.0f : v[expected] * (step % 5 == 0 ? 0.5f : gain(rng));
        tree.Update(expected);
    }
}

TEST(CWaterTree, ChoosesAsTheScanDoes) {
    std::mt19937 rng(3);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        std::vector<float> values;
    };
    std::vector<Case> cases = {
        {"empty", {}},
        {"one", {5.0f}},
        {"all equal (ties go to the lowest index)", std::vector<float>(37, 2.0f)},
        {"zeros and signed zeros", {0.0f, -0.0f, 0.0f, -0.0f, 0.0f}},
        {"NaN never wins", {nan, 1.0f, nan, 3.0f, nan, 3.0f}},
        {"only NaN", {nan, nan, nan}},
        {"at or below -1000 never wins", {-1000.0f, -2000.0f, -999.0f, -1000.0f}},
        {"infinities", {inf, 1.0f, inf, -inf}},
        {"full list of 256", std::vector<float>(256, 1.0f)},
    };
    std::uniform_int_distribution<int> small(0, 3);
    std::uniform_real_distribution<float> big(0.0f, 1e12f);
    // Sizes on and next to powers of two, such as 31, 32 and 33, exercise full and partly filled
    // trees.
    for (int n : {2, 3, 31, 32, 33, 160, 255, 256}) {
        std::vector<float> coarse(n), fine(n);
        for (int i = 0; i < n; ++i) {
            coarse[i] = static_cast<float>(small(rng));  // many ties
            fine[i] = big(rng);
        }
        cases.push_back({"few distinct values", coarse});
        cases.push_back({"random", fine});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(c.values.size()) + " entries");
        ExpectSameChoices(c.values, rng, 4000);
    }
}

TEST(CWaterTree, RebuildForgetsTheOldList) {
    std::vector<float> a = {1.0f, 9.0f, 3.0f, 4.0f, 5.0f};
    std::vector<float> b = {7.0f, 2.0f};
    CWaterTree tree;
    tree.Build(a.data(), 5);
    EXPECT_EQ(tree.Best(), 1);
    // A leftover 9 would keep entry 1 in front here, and a leftover 5 would win after the update
    // below.
    tree.Build(b.data(), 2);
    EXPECT_EQ(tree.Best(), 0);
    b[0] = 1.0f;
    tree.Update(0);
    EXPECT_EQ(tree.Best(), 1);
}

}  // namespace
