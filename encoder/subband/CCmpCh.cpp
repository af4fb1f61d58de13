// CCmpCh: packs frame fields most significant bit first into sign-extended stream words.
#include "CCmpCh.h"

#include <algorithm>
#include <ostream>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "DTSEncLib.h"
#include "EncoderFault.h"

namespace {

// A sync word as the alias scan sees it: the low 16 bits of two slots, and in the 14-bit form
// also the top four stream bits of the third slot.
struct SyncPattern {
    uint32_t pair;
    uint32_t tail;
    int32_t result;
};

constexpr SyncPattern kSync16[] = {{0x7FFE8001u, 0, 1}, {0x1D95F262u, 0, 2}, {0x5A5A5A5Au, 0, 3}};
constexpr SyncPattern kSync14[] = {{0x1FFFE800u, 0x1u, 1}, {0x07651F26u, 0x2u, 2}, {0x1696E5A5u, 0xAu, 3}};

// The core sync as a decoder hunts for it in the delivered bytes, whatever their alignment, as
// big-endian 16-bit reads: 16-bit words big- and little-endian (7F FE 80 01, FE 7F 01 80), and the
// 14-bit form big- and little-endian with the frame type and block-sample bits that follow
// (1F FF E8 00 07 Fx, FF 1F 00 E8 Fx 07). Each ends in nonzero bits, so zero padding behind the
// last word cannot complete one. Swapping the bytes of every read maps the set onto itself.
struct ByteSync {
    uint32_t reads[3];
    uint32_t lastMask;
    int32_t nReads;
};

constexpr ByteSync kCoreSyncBytes[] = {{{0x7FFEu, 0x8001u, 0}, 0xFFFFu, 2},
                                       {{0xFE7Fu, 0x0180u, 0}, 0xFFFFu, 2},
                                       {{0x1FFFu, 0xE800u, 0x07F0u}, 0xFFF0u, 3},
                                       {{0xFF1Fu, 0x00E8u, 0xF007u}, 0xF0FFu, 3}};

// How 16-bit reads of the delivered bytes line up with the words: at even bytes in either order
// (the words themselves, as the set is closed under byte swaps), at odd bytes in Motorola order
// (high byte first) and at odd bytes in Intel order (low byte first).
enum class ByteGrid { Even, OddMotorola, OddIntel };

constexpr ByteGrid kByteGrids[] = {ByteGrid::Even, ByteGrid::OddMotorola, ByteGrid::OddIntel};

// The 16-bit read that starts at word i on the grid (an odd read takes word i + 1 too).
uint32_t ReadOnGrid(const int32_t* words, ByteGrid grid, int32_t i) {
    const uint32_t w = static_cast<uint32_t>(words[i]) & 0xFFFFu;
    if (grid == ByteGrid::Even)
        return w;
    const uint32_t next = static_cast<uint32_t>(words[i + 1]) & 0xFFFFu;
    if (grid == ByteGrid::OddMotorola)
        return ((w & 0xFFu) << 8) | (next >> 8);
    return (w & 0xFF00u) | (next & 0xFFu);
}

// The reads after the first one of the sync at word i on the grid.
bool SyncFollows(const int32_t* words, ByteGrid grid, int32_t i, const ByteSync& sync) {
    for (int32_t k = 1; k < sync.nReads; ++k) {
        const uint32_t mask = (k == sync.nReads - 1) ? sync.lastMask : 0xFFFFu;
        if ((ReadOnGrid(words, grid, i + k) & mask) != sync.reads[k])
            return false;
    }
    return true;
}

// 0x7F or 0x1F in either byte of the word's low 16 bits.
bool HasSyncLeadByte(int32_t word) {
    const uint32_t v = static_cast<uint32_t>(word) | 0x6060u;
    return (v & 0xFFu) == 0x7Fu || ((v >> 8) & 0xFFu) == 0x7Fu;
}

// A sync whose first read starts at word i on any grid, within words start to last; the stream's
// own sync at its first byte is not one.
bool SyncStartsAt(const int32_t* words, int32_t start, int32_t last, int32_t i) {
    for (ByteGrid grid : kByteGrids) {
        const int32_t extra = (grid == ByteGrid::Even) ? 0 : 1;  // an odd read takes the next word
        if ((grid == ByteGrid::Even && i == start) || i + extra > last)
            continue;
        const uint32_t first = ReadOnGrid(words, grid, i);
        for (const ByteSync& sync : kCoreSyncBytes) {
            if (first == sync.reads[0] && i + sync.nReads - 1 + extra <= last && SyncFollows(words, grid, i, sync))
                return true;
        }
    }
    return false;
}

}  // namespace

CCmpCh::CCmpCh(int32_t wordBits, DTSEncConfig* config) : pConfig(config), nWordBits(wordBits) {}

int32_t CCmpCh::SignExtended(uint32_t word) const {
    const uint32_t top = 1u << (nWordBits - 1);
    return (word & top) ? static_cast<int32_t>(word | ~(top | (top - 1))) : static_cast<int32_t>(word);
}

void CCmpCh::WriteWord(int32_t idx, int32_t word) {
    if (idx >= 0 && idx < nBufWords)
        pWords[idx] = word;
}

void CCmpCh::Reset() {
    nAccum = 0;
    nBitsEmpty = nWordBits;
    nWordIdx = 0;
    nPadBits = 0;
}

void CCmpCh::RestorePosition(const Position& p) {
    nWordIdx = p.nWordIdx;
    nBitsEmpty = p.nBitsEmpty;
    nAccum = p.nAccum;
}

void CCmpCh::Pack1WordAcross(int32_t nBits, uint32_t value) {
    if (nBitsEmpty < 0 || nBitsEmpty > nWordBits)
        EncoderFail(pConfig->pMsgStream, kRunTimeErrorTag,
                    "CCmpCh::Pack1Word: The value of the nBitsEmpty is out of range.\n");
    const uint64_t v = (nBits >= 32) ? value : (value & ((1u << nBits) - 1u));
    // Pack1Word took every field that fits the word being filled. This one straddles words: its top
    // bits complete the current word; whole words of it follow (a 32-bit field in short words); its
    // last bits start the next word.
    int32_t rest = nBits - nBitsEmpty;
    nAccum |= static_cast<int32_t>(v >> rest);
    StoreWord();
    ++nWordIdx;
    const uint64_t wordMask = (uint64_t{1} << nWordBits) - 1u;
    while (rest > nWordBits) {
        rest -= nWordBits;
        WriteWord(nWordIdx, SignExtended(static_cast<uint32_t>((v >> rest) & wordMask)));
        ++nWordIdx;
    }
    nAccum = SignExtended(static_cast<uint32_t>((v << (nWordBits - rest)) & wordMask));
    nBitsEmpty = nWordBits - rest;
}

void CCmpCh::PackCodes(int32_t count, const int32_t* pairs) {
    for (int32_t i = 0; i < count; ++i)
        Pack1Word(pairs[2 * i], static_cast<uint32_t>(pairs[2 * i + 1]));
}

void CCmpCh::PackFixed(int32_t count, int32_t nBits, const int32_t* values) {
    for (int32_t i = 0; i < count; ++i)
        Pack1Word(nBits, static_cast<uint32_t>(values[i]));
}

void CCmpCh::StoreWord() {
    WriteWord(nWordIdx, nAccum);
}

int32_t CCmpCh::BitsUsed() {
    const int32_t used = (nWordIdx + 1) * nWordBits - nBitsEmpty;
    const int32_t capacity = nBufWords * nWordBits;
    if (used > capacity)
        EncoderFail(pConfig->pMsgStream, kRunTimeErrorTag, "\nCCmpCh::BitsUsed(): Buffer limit exceeded !\n",
                    "        Bits used   = ", used, "\n", "        Buffer size = ", capacity, " bits.\n");
    return used;
}

int32_t CCmpCh::CloseStream() {
    if (nCloseUnit <= 0 || nCloseUnit % nWordBits != 0)
        EncoderFail(pConfig->pMsgStream, kRunTimeErrorTag,
                    "CCmpCh::CloseStream: The padding unit is not a whole number of words.\n");
    StoreWord();
    const int32_t used = BitsUsed();
    const int32_t total = (used / nCloseUnit + 1) * nCloseUnit;
    nPadBits = total - used;
    const int32_t next = total / nWordBits;
    for (int32_t i = nWordIdx + 1; i < next; ++i)
        WriteWord(i, 0);
    nAccum = 0;
    nBitsEmpty = nWordBits;
    nWordIdx = next;
    return total / 8;
}

void CCmpCh::ZeroTail() {
    for (int32_t i = (nLastWord < 0 ? 0 : nLastWord + 1); i < nBufWords; ++i)
        pWords[i] = 0;
}

int32_t CCmpCh::DetectAliasSync(int32_t start, int32_t end, int32_t nStrmType) {
    if (nStrmType < 0 || nStrmType > 2)
        EncoderFail(pConfig->pMsgStream, kRunTimeErrorTag,
                    "CCmpCh::DetectAliasSync: Incorrect value for the 3-rd argument.\n");
    if (nWordBits != 14 && nWordBits != 16)
        EncoderFail(pConfig->pMsgStream, kRunTimeErrorTag,
                    "CCmpCh::DetectAliasSync: Incorrect value for the nStrmType.\n");
    if (end - start < 5)
        return 0;
    const int32_t aligned = FindAlignedSync(start, end, nStrmType);
    if (aligned != 0)
        return aligned;
    return HasCoreSyncBytes(start, std::min(end, nBufWords - 1)) ? 1 : 0;
}

// Words whose low 16 bits start a pattern are found four at a time; the first such word (in order)
// that completes a pattern names the result.
int32_t CCmpCh::FindAlignedSync(int32_t start, int32_t end, int32_t nStrmType) const {
    const SyncPattern* patterns = (nWordBits == 14) ? kSync14 : kSync16;
    const int32_t nPatterns = nStrmType + 1;
    auto matchAt = [&](int32_t i) {
        const uint32_t pair =
            (static_cast<uint32_t>(pWords[i]) << 16) | (static_cast<uint32_t>(pWords[i + 1]) & 0xFFFFu);
        const uint32_t tail = (static_cast<uint32_t>(pWords[i + 2]) >> 10) & 0xFu;
        for (int32_t p = 0; p < nPatterns; ++p) {
            if (pair == patterns[p].pair && (nWordBits == 16 || tail == patterns[p].tail))
                return patterns[p].result;
        }
        return 0;
    };
    int32_t i = start + 2;
#if defined(__SSE2__)
    const __m128i low16 = _mm_set1_epi32(0xFFFF);
    __m128i heads[3];
    for (int32_t p = 0; p < 3; ++p)
        heads[p] = _mm_set1_epi32(static_cast<int32_t>(patterns[p < nPatterns ? p : 0].pair >> 16));
    for (; i + 4 <= end - 2; i += 4) {
        const __m128i w = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pWords + i)), low16);
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi32(w, heads[0]), _mm_cmpeq_epi32(w, heads[1])),
                                         _mm_cmpeq_epi32(w, heads[2]));
        for (int mask = _mm_movemask_ps(_mm_castsi128_ps(hit)); mask != 0; mask &= mask - 1) {
            const int32_t r = matchAt(i + __builtin_ctz(static_cast<unsigned>(mask)));
            if (r != 0)
                return r;
        }
    }
#endif
    for (; i < end - 2; ++i) {
        const int32_t r = matchAt(i);
        if (r != 0)
            return r;
    }
    return 0;
}

// The caller delivers the low 16 bits of every word, high byte first (Motorola) or low byte first
// (Intel), and decoders scan those bytes at every offset. Every sync starts with 7F or 1F next to
// FE or FF, so only where word i or i + 1 holds a 7F or 1F byte are reads taken on the grids; the
// words with such a byte are found four at a time.
bool CCmpCh::HasCoreSyncBytes(int32_t start, int32_t last) const {
    auto checkAround = [&](int32_t k) {
        return (k > start && SyncStartsAt(pWords, start, last, k - 1)) || SyncStartsAt(pWords, start, last, k);
    };
    int32_t k = start;
#if defined(__SSE2__)
    const __m128i fill = _mm_set1_epi32(0x6060), byteMask = _mm_set1_epi32(0xFF), lead = _mm_set1_epi32(0x7F);
    for (; k + 4 <= last + 1; k += 4) {
        const __m128i v = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pWords + k)), fill);
        const __m128i hit = _mm_or_si128(_mm_cmpeq_epi32(_mm_and_si128(v, byteMask), lead),
                                         _mm_cmpeq_epi32(_mm_and_si128(_mm_srli_epi32(v, 8), byteMask), lead));
        for (int mask = _mm_movemask_ps(_mm_castsi128_ps(hit)); mask != 0; mask &= mask - 1)
            if (checkAround(k + __builtin_ctz(static_cast<unsigned>(mask))))
                return true;
    }
#endif
    for (; k <= last; ++k)
        if (HasSyncLeadByte(pWords[k]) && checkAround(k))
            return true;
    return false;
}
