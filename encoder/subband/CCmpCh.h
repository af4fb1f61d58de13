// CCmpCh: the bit packer that turns frame fields into 14-, 16- or 24-bit stream words.
#pragma once

#include <cstdint>

struct DTSEncConfig;

class CCmpCh {
public:
    // What a re-pack of an extension stream needs to resume at the end of the core stream.
    struct Position {
        int32_t nWordIdx;
        int32_t nBitsEmpty;
        int32_t nAccum;
    };

    CCmpCh(int32_t wordBits, DTSEncConfig* config);
    virtual ~CCmpCh() = default;
    CCmpCh(const CCmpCh&) = delete;
    CCmpCh& operator=(const CCmpCh&) = delete;

    void Reset();
    void Pack1Word(int32_t nBits, uint32_t value);
    // pairs holds count (length, code) pairs, as CHuffCoder::LookupCodes writes them.
    void PackCodes(int32_t count, const int32_t* pairs);
    void PackFixed(int32_t count, int32_t nBits, const int32_t* values);
    void StoreWord();
    int32_t BitsUsed();
    int32_t CloseStream();
    void ZeroTail();
    // 0 none, 1 core sync, 2 X96k sync, 3 XCh sync. Besides the word-aligned patterns of the stream
    // type, the core sync in any word form and byte order at any byte of words start to end (the
    // word at end too, when the slot holds it: the word being filled) counts as a core sync alias.
    int32_t DetectAliasSync(int32_t start, int32_t end, int32_t nStrmType);

    Position SavePosition() const { return {nWordIdx, nBitsEmpty, nAccum}; }
    void RestorePosition(const Position& p);

    DTSEncConfig* pConfig;
    int32_t nBufWords = 0;     // words in the current frame slot
    int32_t nRegBits = 32;     // accumulator width
    int32_t nBitsEmpty = 0;    // free bits left in the word being filled
    int32_t nWordIdx = 0;      // index of the word being filled
    int32_t nWordBits;         // 14, 16 or 24
    int32_t nAccum = 0;        // the word being filled
    int32_t* pWords = nullptr; // the current frame slot (not owned)
    int32_t nPadBits = 0;      // padding added by the last CloseStream
    int32_t nCorePadBits = 0;  // padding after the core stream above 48 kHz
    int32_t nCloseUnit = 0;    // unit in bits to which CloseStream pads
    int32_t nLastWord = 0;     // last word written by the last stream of the frame

private:
    int32_t SignExtended(uint32_t word) const;
    int32_t FindAlignedSync(int32_t start, int32_t end, int32_t nStrmType) const;
    bool HasCoreSyncBytes(int32_t start, int32_t last) const;
    void WriteWord(int32_t idx, int32_t word);
};
