// Tournament tree of the water-filling: the same choice as a scan for the first largest value.
#include "CWaterTree.h"

#include <limits>

namespace {
constexpr float kOutOfRace = -1000.0f;  // a value must be above this to be chosen
constexpr float kNoKey = -std::numeric_limits<float>::infinity();

// Every value out of the race (NaN too) loses to every value in it.
float Key(float v)
{
    return v > kOutOfRace ? v : kNoKey;
}
}  // namespace

// The left child holds the lower indexes, so it keeps a tie.
void CWaterTree::Play(int k)
{
    const int w = fKey[2 * k + 1] > fKey[2 * k] ? 2 * k + 1 : 2 * k;
    fKey[k] = fKey[w];
    nNode[k] = nNode[w];
}

void CWaterTree::Build(const float* values, int n)
{
    pValue = values;
    nLeaves = 1;
    while (nLeaves < n)
        nLeaves *= 2;
    for (int i = 0; i < nLeaves; ++i) {
        nNode[nLeaves + i] = static_cast<int16_t>(i < n ? i : -1);
        fKey[nLeaves + i] = i < n ? Key(values[i]) : kNoKey;
    }
    for (int k = nLeaves - 1; k >= 1; --k)
        Play(k);
}

int CWaterTree::Best() const
{
    return fKey[1] > kOutOfRace ? nNode[1] : -1;
}

void CWaterTree::Update(int i)
{
    fKey[nLeaves + i] = Key(pValue[i]);
    for (int k = (nLeaves + i) / 2; k >= 1; k /= 2)
        Play(k);
}
