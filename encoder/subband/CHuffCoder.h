// A set of Huffman codebooks of equal size, with code lookup and bit counting.
#pragma once

struct DTSEncConfig;

class CHuffCoder {
public:
    // pBooks (not owned): for each codebook nLevels code lengths, then nLevels right-aligned codes.
    CHuffCoder(int nBookCount, int nLevelCount, int* pBookData, DTSEncConfig* pConfig);
    virtual ~CHuffCoder() = default;
    CHuffCoder(const CHuffCoder&) = delete;
    CHuffCoder& operator=(const CHuffCoder&) = delete;

    // Makes codebook k the one that the lookups use.
    void Select(int k) { pCurrent = pBooks + k * 2 * nLevels; }
    // out[2j] := length, out[2j + 1] := code of idx[j] in the selected codebook.
    void LookupCodes(int n, const int* idx, int* out) const;
    // Sum of the code lengths of the n indexes in the selected codebook.
    int SumBits(const int* idx, int n) const;

    int nLevels;    // symbols per codebook
    int* pBooks;    // the codebook data, not owned
    int* pCurrent;  // the selected codebook inside pBooks
    DTSEncConfig* pConfig;
    int nBooks;  // codebooks in the set
};
