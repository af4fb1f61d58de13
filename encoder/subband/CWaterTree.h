// Tournament tree over a list of values: the first largest entry in O(1), a changed value in O(log n).
#pragma once

#include <cstdint>

class CWaterTree {
public:
    static constexpr int kMaxEntries = 8 * 32;

    // Borrows `values` (n <= kMaxEntries) until the next Build.
    void Build(const float* values, int n);
    // The lowest index holding the largest value above -1000; -1 when none is (NaN never counts).
    int Best() const;
    // Replays the matches of entry i after its value changed.
    void Update(int i);

private:
    uint64_t Entry(int i) const;

    const float* pValue = nullptr;
    int nLeaves = 1;
    // Node k holds the winner of its subtree as one number that orders like (value, -index); nNode[1]
    // is the root, the leaves start at nLeaves. An entry out of the race, or a leaf past the list, is 0.
    uint64_t nNode[2 * kMaxEntries] = {};
};
