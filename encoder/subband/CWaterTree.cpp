// Tournament tree of the water-filling: the same choice as a scan for the first largest value.
#include "CWaterTree.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr float kOutOfRace = -1000.0f;  // a value must be above this to be chosen
constexpr uint32_t kIndexMask = 0xFFFFu;

// The float's bits as an unsigned number in the float's order (+0 and -0 alike, as they compare).
uint32_t Ordered(float v) {
    if (v == 0.0f)
        v = 0.0f;
    uint32_t u;
    std::memcpy(&u, &v, sizeof u);
    return (u & 0x80000000u) != 0 ? ~u : (u | 0x80000000u);
}
}  // namespace

// Value in the high half, the index inverted in the low half: a tie goes to the lower index. A value
// out of the race (NaN too) has a high half of 0, below every value in it.
uint64_t CWaterTree::Entry(int i) const {
    const float v = pValue[i];
    const uint64_t rank = kIndexMask - static_cast<uint32_t>(i);
    return v > kOutOfRace ? (uint64_t{Ordered(v)} << 32) | rank : rank;
}

void CWaterTree::Build(const float* values, int n) {
    pValue = values;
    nLeaves = 1;
    while (nLeaves < n)
        nLeaves *= 2;
    for (int i = 0; i < nLeaves; ++i)
        nNode[nLeaves + i] = i < n ? Entry(i) : 0;
    for (int k = nLeaves - 1; k >= 1; --k)
        nNode[k] = std::max(nNode[2 * k], nNode[2 * k + 1]);
}

int CWaterTree::Best() const {
    const uint64_t root = nNode[1];
    return (root >> 32) != 0 ? static_cast<int>(kIndexMask - (root & kIndexMask)) : -1;
}

// The winner climbs with its entry in hand: each level reads only the sibling.
void CWaterTree::Update(int i) {
    int k = nLeaves + i;
    uint64_t winner = Entry(i);
    nNode[k] = winner;
    while (k > 1) {
        winner = std::max(winner, nNode[k ^ 1]);
        k /= 2;
        nNode[k] = winner;
    }
}
