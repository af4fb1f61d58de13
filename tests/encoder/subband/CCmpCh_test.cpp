// Tests of the bit packer: words, sign extension, padding, overflow and the sync-alias scan.
#include "CCmpCh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "DTSEncLib.h"

namespace {

// Reads a packed slot back, nWordBits stream bits per int32 slot, first bit at the top.
class SlotReader {
public:
    SlotReader(const std::vector<int32_t>& w, int wordBits) : words(w), bits(wordBits) {}
    uint32_t Read(int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) {
            const int word = pos / bits;
            const int bit = bits - 1 - pos % bits;
            v = (v << 1) | ((static_cast<uint32_t>(words.at(word)) >> bit) & 1u);
            ++pos;
        }
        return v;
    }
    int pos = 0;

private:
    const std::vector<int32_t>& words;
    int bits;
};

struct Packer {
    explicit Packer(int wordBits, int slotWords = 64) : words(slotWords, 0x5555), cmp(wordBits, &cfg) {
        std::memset(&cfg, 0, sizeof cfg);
        cfg.pMsgStream = &msg;
        cmp.nBufWords = slotWords;
        cmp.pWords = words.data();
        cmp.Reset();
    }
    std::string Thrown(void (*f)(CCmpCh&)) {
        try {
            f(cmp);
        } catch (char* tag) {
            return tag;
        }
        return "";
    }
    std::ostringstream msg;
    DTSEncConfig cfg;
    std::vector<int32_t> words;
    CCmpCh cmp;
};

bool SignExtendedFrom(int32_t slot, int wordBits) {
    const int32_t top = (slot >> (wordBits - 1)) & 1;
    const uint32_t upper = static_cast<uint32_t>(slot) >> wordBits;
    return upper == (top ? (0xFFFFFFFFu >> wordBits) : 0u);
}

TEST(CCmpCh, CoreSyncIn16BitWordsAnd14BitForm) {
    Packer p16(16);
    p16.cmp.Pack1Word(16, 0x7FFE);
    p16.cmp.Pack1Word(16, 0x8001);
    p16.cmp.StoreWord();
    EXPECT_EQ(p16.words[0], 0x7FFE);
    EXPECT_EQ(static_cast<uint32_t>(p16.words[1]), 0xFFFF8001u);

    Packer p14(14);
    p14.cmp.Pack1Word(16, 0x7FFE);
    p14.cmp.Pack1Word(16, 0x8001);
    p14.cmp.StoreWord();
    EXPECT_EQ(p14.words[0], 0x1FFF);
    EXPECT_EQ(p14.words[1] & 0xFFFF, 0xE800);
    EXPECT_TRUE(SignExtendedFrom(p14.words[1], 14));
    EXPECT_EQ((p14.words[2] >> 10) & 0xF, 0x1);
    EXPECT_EQ(p14.cmp.BitsUsed(), 32);
}

TEST(CCmpCh, FieldStraddlesWordBoundary) {
    Packer p(16);
    p.cmp.Pack1Word(13, 0);    // 3 bits left in word 0
    p.cmp.Pack1Word(5, 0x1B);  // 110 | 11
    p.cmp.StoreWord();
    EXPECT_EQ(p.words[0], 0x6);
    EXPECT_EQ(static_cast<uint32_t>(p.words[1]), 0xFFFFC000u);
    EXPECT_EQ(p.cmp.BitsUsed(), 18);
}

TEST(CCmpCh, FullWordIsWrittenOnlyWhenTheNextFieldStarts) {
    Packer p(16);
    p.cmp.Pack1Word(16, 0x1234);
    EXPECT_EQ(p.words[0], 0x5555);
    EXPECT_EQ(p.cmp.nBitsEmpty, 0);
    EXPECT_EQ(p.cmp.BitsUsed(), 16);
    p.cmp.Pack1Word(1, 1);
    EXPECT_EQ(p.words[0], 0x1234);
    EXPECT_EQ(p.cmp.BitsUsed(), 17);
}

TEST(CCmpCh, BitsUsedAfterResetIsZero) {
    for (int bits : {14, 16, 24}) {
        Packer p(bits);
        EXPECT_EQ(p.cmp.BitsUsed(), 0) << bits;
    }
}

// Random fields of 1 to 32 bits read back through a plain bit reader, for every word form;
// every slot stays sign-extended from its word's top bit.
TEST(CCmpCh, RandomFieldsReadBack) {
    for (int bits : {14, 16, 24}) {
        Packer p(bits, 4096);
        std::mt19937 rng(bits);
        std::vector<std::pair<int, uint32_t>> fields;
        int total = 0;
        while (total < 4000 * bits - 64) {
            const int n = 1 + static_cast<int>(rng() % 32);
            const uint32_t v = rng() & (n == 32 ? 0xFFFFFFFFu : ((1u << n) - 1u));
            fields.emplace_back(n, v);
            p.cmp.Pack1Word(n, v | (n < 32 ? (rng() << n) : 0u));  // bits above n are ignored
            total += n;
        }
        p.cmp.StoreWord();
        ASSERT_EQ(p.cmp.BitsUsed(), total);
        SlotReader r(p.words, bits);
        for (auto [n, v] : fields)
            ASSERT_EQ(r.Read(n), v) << "word bits " << bits << " at bit " << r.pos;
        for (int i = 1; i <= p.cmp.nWordIdx; ++i)
            ASSERT_TRUE(SignExtendedFrom(p.words[i], bits)) << bits << " word " << i;
    }
}

TEST(CCmpCh, PackFixedAndPackCodes) {
    Packer p(16);
    const int32_t values[] = {1, 2, 3, -1};
    p.cmp.PackFixed(4, 4, values);
    const int32_t pairs[] = {3, 0x5, 1, 0x1, 12, 0xABC};
    p.cmp.PackCodes(3, pairs);
    p.cmp.StoreWord();
    SlotReader r(p.words, 16);
    EXPECT_EQ(r.Read(16), 0x123Fu);
    EXPECT_EQ(r.Read(3), 0x5u);
    EXPECT_EQ(r.Read(1), 0x1u);
    EXPECT_EQ(r.Read(12), 0xABCu);
}

TEST(CCmpCh, CloseStreamPadsToTheNextUnitStrictlyAbove) {
    Packer p(16);
    for (int i = 0; i < 4; ++i)
        p.cmp.Pack1Word(16, 0x7001 + i);
    p.cmp.nCloseUnit = 32;
    EXPECT_EQ(p.cmp.CloseStream(), 12);
    EXPECT_EQ(p.cmp.nPadBits, 32);
    EXPECT_EQ(p.cmp.nWordIdx, 6);
    EXPECT_EQ(p.words[3], 0x7004);
    EXPECT_EQ(p.words[4], 0);
    EXPECT_EQ(p.words[5], 0);
    EXPECT_EQ(p.words[6], 0x5555);
    EXPECT_EQ(p.cmp.BitsUsed(), 96);

    // A partial word keeps its zero low bits; the 14-bit form pads to 224 bits (16 words).
    Packer q(14);
    q.cmp.Pack1Word(20, 0xFFFFF);
    q.cmp.nCloseUnit = 224;
    EXPECT_EQ(q.cmp.CloseStream(), 28);
    EXPECT_EQ(q.cmp.nPadBits, 204);
    EXPECT_EQ(q.words[1] & 0x3FFF, 0x3F00);
    for (int i = 2; i < 16; ++i)
        EXPECT_EQ(q.words[i], 0) << i;
    EXPECT_EQ(q.cmp.nWordIdx, 16);
}

TEST(CCmpCh, CloseStreamRefusesAUnitThatIsNoWholeNumberOfWords) {
    Packer p(14);
    p.cmp.nCloseUnit = 32;
    EXPECT_EQ(p.Thrown([](CCmpCh& c) { c.CloseStream(); }), "RunTimeError");
}

TEST(CCmpCh, ZeroTailClearsBehindTheLastWord) {
    Packer p(16, 8);
    p.cmp.nLastWord = 2;
    p.cmp.ZeroTail();
    EXPECT_EQ(p.words, (std::vector<int32_t>{0x5555, 0x5555, 0x5555, 0, 0, 0, 0, 0}));
}

TEST(CCmpCh, BufferOverflowIsReportedExactCapacityIsNot) {
    Packer p(16, 4);
    p.cmp.PackFixed(4, 16, std::vector<int32_t>(4, 0x1111).data());
    EXPECT_EQ(p.cmp.BitsUsed(), 64);
    p.cmp.Pack1Word(1, 1);
    EXPECT_EQ(p.words.size(), 4u);
    EXPECT_EQ(p.Thrown([](CCmpCh& c) { c.BitsUsed(); }), "RunTimeError");
    EXPECT_EQ(p.msg.str(),
              "\nCCmpCh::BitsUsed(): Buffer limit exceeded !\n"
              "        Bits used   = 65\n"
              "        Buffer size = 64 bits.\n");
}

TEST(CCmpCh, Pack1WordChecksItsState) {
    Packer p(16);
    p.cmp.nBitsEmpty = 17;
    EXPECT_EQ(p.Thrown([](CCmpCh& c) { c.Pack1Word(1, 0); }), "RunTimeError");
    EXPECT_EQ(p.msg.str(), "CCmpCh::Pack1Word: The value of the nBitsEmpty is out of range.\n");
}

TEST(CCmpCh, SaveAndRestorePosition) {
    Packer p(16);
    p.cmp.Pack1Word(20, 0xABCDE);
    const CCmpCh::Position at = p.cmp.SavePosition();
    p.cmp.Pack1Word(30, 0x3FFFFFFF);
    p.cmp.RestorePosition(at);
    p.cmp.Pack1Word(12, 0x123);
    p.cmp.StoreWord();
    SlotReader r(p.words, 16);
    EXPECT_EQ(r.Read(20), 0xABCDEu);
    EXPECT_EQ(r.Read(12), 0x123u);
}

// Packs `lead` zero bits, the given sync word and `nextBits` bits of `next`, then zeros up to
// `words` words.
std::vector<int32_t> SlotWithSync(int wordBits, int lead, uint32_t sync, int words, uint32_t next = 0,
                                  int nextBits = 0) {
    Packer p(wordBits, words);
    for (int i = 0; i < lead; ++i)
        p.cmp.Pack1Word(1, 0);
    p.cmp.Pack1Word(32, sync);
    if (nextBits > 0)
        p.cmp.Pack1Word(nextBits, next);
    while (p.cmp.BitsUsed() < words * wordBits)
        p.cmp.Pack1Word(1, 0);
    p.cmp.StoreWord();
    return p.words;
}

int Scan(int wordBits, std::vector<int32_t>& words, int start, int end, int type) {
    Packer p(wordBits, static_cast<int>(words.size()));
    p.cmp.pWords = words.data();
    return p.cmp.DetectAliasSync(start, end, type);
}

TEST(CCmpCh, AliasScanFindsEachSyncInItsStreamTypes) {
    struct Case {
        uint32_t sync;
        int results[3];  // by nStrmType 0, 1, 2
    };
    const Case cases[] = {{0x7FFE8001u, {1, 1, 1}}, {0x1D95F262u, {0, 2, 2}}, {0x5A5A5A5Au, {0, 0, 3}}};
    for (int bits : {14, 16}) {
        for (const Case& c : cases) {
            std::vector<int32_t> w = SlotWithSync(bits, 5 * bits, c.sync, 20);
            for (int type = 0; type < 3; ++type)
                EXPECT_EQ(Scan(bits, w, 0, 20, type), c.results[type])
                    << std::hex << c.sync << " bits " << std::dec << bits << " type " << type;
        }
    }
}

// The word-aligned patterns skip the stream's first two words and do not start in the last two; the
// core sync is also looked for in the bytes, which reach the word being filled at end.
TEST(CCmpCh, AliasScanRangeOfAlignedPatternsAndOfTheCoreSync) {
    for (int bits : {14, 16}) {
        std::vector<int32_t> own = SlotWithSync(bits, 0, 0x7FFE8001u, 20);
        EXPECT_EQ(Scan(bits, own, 0, 20, 0), 0) << bits;
        std::vector<int32_t> second = SlotWithSync(bits, bits, 0x1D95F262u, 20);
        EXPECT_EQ(Scan(bits, second, 0, 20, 1), 0) << bits;
        std::vector<int32_t> third = SlotWithSync(bits, 2 * bits, 0x1D95F262u, 20);
        EXPECT_EQ(Scan(bits, third, 0, 20, 1), 2) << bits;
        EXPECT_EQ(Scan(bits, third, 0, 5, 1), 2) << bits;
        std::vector<int32_t> late = SlotWithSync(bits, 3 * bits, 0x1D95F262u, 20);
        EXPECT_EQ(Scan(bits, late, 0, 5, 1), 0) << bits;
        // With the frame type and block-sample bits that follow a sync in a frame header.
        std::vector<int32_t> lateCore = SlotWithSync(bits, 3 * bits, 0x7FFE8001u, 20, 0x3F, 6);
        EXPECT_EQ(Scan(bits, lateCore, 0, 5, 0), 1) << bits;
    }
    // A sync off the byte grid is no alias: decoders look at whole bytes.
    std::vector<int32_t> odd = SlotWithSync(16, 37, 0x7FFE8001u, 20);
    EXPECT_EQ(Scan(16, odd, 0, 20, 2), 0);
}

// Words whose delivered bytes, in `order` ('m' high byte first, 'i' low byte first), are a filler
// except for `pattern` at byte `at`.
std::vector<int32_t> DeliveredAs(char order, const std::vector<uint8_t>& pattern, int at, int words) {
    std::vector<uint8_t> bytes(2 * words, 0x33);
    std::copy(pattern.begin(), pattern.end(), bytes.begin() + at);
    std::vector<int32_t> w(words);
    for (int i = 0; i < words; ++i) {
        const int high = order == 'm' ? bytes[2 * i] : bytes[2 * i + 1];
        const int low = order == 'm' ? bytes[2 * i + 1] : bytes[2 * i];
        w[i] = static_cast<int16_t>(high << 8 | low);
    }
    return w;
}

struct ByteForm {
    const char* name;
    std::vector<uint8_t> bytes;
};

// The core sync as decoders find it in the bytes, in every word form and byte order.
const ByteForm kCoreSyncForms[] = {
    {"16-bit big-endian", {0x7F, 0xFE, 0x80, 0x01}},
    {"16-bit little-endian", {0xFE, 0x7F, 0x01, 0x80}},
    {"14-bit big-endian", {0x1F, 0xFF, 0xE8, 0x00, 0x07, 0xF8}},
    {"14-bit little-endian", {0xFF, 0x1F, 0x00, 0xE8, 0xF8, 0x07}},
};

// The stream bytes are written in either order, so every form counts in both, at odd and even
// bytes, from the byte after the stream's start to the last byte of the range.
TEST(CCmpCh, AliasScanFindsTheCoreSyncAtAnyByteInEitherOrder) {
    constexpr int kWords = 20;
    for (const ByteForm& f : kCoreSyncForms) {
        const int n = static_cast<int>(f.bytes.size());
        for (char order : {'m', 'i'}) {
            for (int at : {1, 3, 15, 16, 2 * kWords - n - 1, 2 * kWords - n}) {
                std::vector<int32_t> w = DeliveredAs(order, f.bytes, at, kWords);
                for (int bits : {14, 16})
                    for (int type = 0; type < 3; ++type)
                        EXPECT_EQ(Scan(bits, w, 0, kWords, type), 1)
                            << f.name << " order " << order << " at " << at << " bits " << bits << " type " << type;
            }
        }
    }
}

// Every start the scans can see, so that every place a word takes in a group of words scanned at
// once is covered: the core sync at each byte, and a word-aligned pattern at each word.
TEST(CCmpCh, AliasScanFindsSyncsAtEveryPosition) {
    constexpr int kWords = 23;
    for (const ByteForm& f : kCoreSyncForms) {
        const int n = static_cast<int>(f.bytes.size());
        for (char order : {'m', 'i'})
            for (int at = 1; at <= 2 * kWords - n; ++at) {
                std::vector<int32_t> w = DeliveredAs(order, f.bytes, at, kWords);
                EXPECT_EQ(Scan(16, w, 0, kWords, 0), 1) << f.name << " order " << order << " at " << at;
            }
    }
    for (int bits : {14, 16})
        for (int word = 2; word + 3 <= kWords; ++word) {
            std::vector<int32_t> w = SlotWithSync(bits, word * bits, 0x1D95F262u, kWords);
            EXPECT_EQ(Scan(bits, w, 0, kWords, 2), 2) << "bits " << bits << " word " << word;
        }
}

// Bytes 3941 to 3946 of a frame of a stereo 44.1 kHz stream, in Motorola order, which ffmpeg took for
// a frame start: the sync starts in the low byte of a word.
TEST(CCmpCh, AliasScanFindsThe14BitSyncAcrossWords) {
    std::vector<int32_t> w(2048, 0x0F0F);
    w[1970] = 0x0F1F;
    w[1971] = static_cast<int16_t>(0xFFE8);
    w[1972] = 0x0007;
    w[1973] = static_cast<int16_t>(0xF8F0);
    EXPECT_EQ(Scan(14, w, 0, 2046, 0), 1);
    w[1972] ^= 0x0001;  // the top bit of the block-sample count behind the sync
    EXPECT_EQ(Scan(14, w, 0, 2046, 0), 0);
}

TEST(CCmpCh, AliasScanByteNearMisses) {
    const ByteForm misses[] = {
        {"16-bit big-endian, last bit", {0x7F, 0xFE, 0x80, 0x00}},
        {"16-bit little-endian, first bit", {0x7E, 0x7F, 0x01, 0x80}},
        {"14-bit big-endian, sync bits only", {0x1F, 0xFF, 0xE8, 0x00, 0x04, 0x00}},
        {"14-bit big-endian, short blocks", {0x1F, 0xFF, 0xE8, 0x00, 0x07, 0xE0}},
        {"14-bit little-endian, sync bits only", {0xFF, 0x1F, 0x00, 0xE8, 0x00, 0x04}},
        {"14-bit little-endian, termination frame", {0xFF, 0x1F, 0x00, 0xE8, 0xF8, 0x05}},
        {"X96k sync off its word", {0x1D, 0x95, 0xF2, 0x62}},
        {"XCh sync off its word", {0x5A, 0x5A, 0x5A, 0x5A}},
    };
    for (const ByteForm& f : misses) {
        for (char order : {'m', 'i'}) {
            std::vector<int32_t> w = DeliveredAs(order, f.bytes, 15, 20);
            for (int bits : {14, 16})
                for (int type = 0; type < 3; ++type)
                    EXPECT_EQ(Scan(bits, w, 0, 20, type), 0)
                        << f.name << " order " << order << " bits " << bits << " type " << type;
        }
    }
}

// The stream's own sync at its first byte is no alias, nor is a sync that ends past the word at end
// (the packer's position: behind it lie zeros or the next stream).
TEST(CCmpCh, AliasScanLeavesTheOwnSyncAndWhatLiesPastTheEnd) {
    for (const ByteForm& f : kCoreSyncForms) {
        const int n = static_cast<int>(f.bytes.size());
        for (char order : {'m', 'i'}) {
            for (int bits : {14, 16}) {
                std::vector<int32_t> own = DeliveredAs(order, f.bytes, 8, 20);
                EXPECT_EQ(Scan(bits, own, 4, 20, 0), 0) << f.name << " order " << order << " bits " << bits;
                EXPECT_EQ(Scan(bits, own, 3, 20, 0), 1) << f.name << " order " << order << " bits " << bits;
                std::vector<int32_t> atEnd = DeliveredAs(order, f.bytes, 22 - n, 20);
                EXPECT_EQ(Scan(bits, atEnd, 0, 10, 0), 1) << f.name << " order " << order << " bits " << bits;
                std::vector<int32_t> pastEnd = DeliveredAs(order, f.bytes, 23 - n, 20);
                EXPECT_EQ(Scan(bits, pastEnd, 0, 10, 0), 0) << f.name << " order " << order << " bits " << bits;
            }
        }
    }
}

TEST(CCmpCh, AliasScanOf14BitFormNeedsTheThirdWord) {
    std::vector<int32_t> w = SlotWithSync(14, 4 * 14, 0x7FFE8001u, 20);
    EXPECT_EQ(Scan(14, w, 0, 20, 0), 1);
    w[6] ^= 0x400;  // the last sync bit
    EXPECT_EQ(Scan(14, w, 0, 20, 0), 0);
}

TEST(CCmpCh, AliasScanShortRangeLooksAtNothing) {
    std::vector<int32_t> w(4, 0x7FFE);
    EXPECT_EQ(Scan(16, w, 0, 4, 0), 0);
}

TEST(CCmpCh, AliasScanFaults) {
    Packer p(16);
    EXPECT_EQ(p.Thrown([](CCmpCh& c) { c.DetectAliasSync(0, 20, 3); }), "RunTimeError");
    EXPECT_EQ(p.msg.str(), "CCmpCh::DetectAliasSync: Incorrect value for the 3-rd argument.\n");
    Packer q(24);
    EXPECT_EQ(q.Thrown([](CCmpCh& c) { c.DetectAliasSync(0, 20, 0); }), "RunTimeError");
    EXPECT_EQ(q.msg.str(), "CCmpCh::DetectAliasSync: Incorrect value for the nStrmType.\n");
}

}  // namespace
