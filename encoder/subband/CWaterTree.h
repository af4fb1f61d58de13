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
    void Play(int k);

    const float* pValue = nullptr;
    int nLeaves = 1;
    // Node k: the winner's index and its value, -infinity for one out of the race. nNode[1] is the
    // root, the leaves start at nLeaves; a leaf past the list holds -1.
    float fKey[2 * kMaxEntries] = {};
    int16_t nNode[2 * kMaxEntries] = {};
};
