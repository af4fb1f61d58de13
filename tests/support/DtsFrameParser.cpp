// DtsFrameParser: field-by-field reader of DTS core frames and XCh streams for the tests.
#include "DtsFrameParser.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

namespace dtsparse {
namespace {

// Turns the words or bytes of one DTS frame into the field values of a Frame, throwing
// DtsParseError on values it rejects. ParseFrameBytes settles word form and byte order and calls
// ParseFrame, which masks the words for a BitReader and lets FrameParser walk them in transmission
// order. Fields carry no markers: each read starts where the previous one ended, and earlier
// fields decide which later ones exist, so the order of reads is the format itself. Huffman fields
// use tables that HuffBooks loads on first use and shares between parsers.
constexpr int kSelBooks[10] = {1, 3, 3, 3, 3, 7, 7, 7, 7, 7};
// Like kSelBooks, indexed by ABITS - 1. A selector below kSelBooks names a Huffman book; the one
// value left over, such as 3 in the 2-bit fields, means that the samples are not Huffman coded.
constexpr int kSelBits[10] = {1, 2, 2, 2, 2, 3, 3, 3, 3, 3};
constexpr int kBlockLevels[7] = {3, 5, 7, 9, 13, 17, 25};
// Each width holds four samples in one code: 3 levels give 3^4 = 81 combinations, which fit in 7
// bits, and 25 levels give 390625, which fit in 19.
constexpr int kBlockBits[7] = {7, 10, 12, 13, 15, 17, 19};
constexpr const char* kQuantSets[10] = {"quant3",  "quant5",  "quant7",  "quant9",  "quant13",
                                        "quant17", "quant25", "quant33", "quant65", "quant129"};
constexpr uint32_t kCoreSync = 0x7FFE8001u;
constexpr uint32_t kXchSync = 0x5A5A5A5Au;

// The noreturn attribute is what lets BitReader::Huffman end in this call without returning a
// value.
[[noreturn]] void Fail(const std::string& what, int bit) {
    throw DtsParseError(what + " (at stream bit " + std::to_string(bit) + ")");
}

// The standard's Huffman codebooks, read once from the table data files of the project.
class HuffBooks {
public:
    struct Book {
        std::vector<HuffCode> codes;                     // by symbol
        // The length is part of the key because codes of different lengths can have the same
        // number: 10 and 010 are both 2.
        std::map<std::pair<int, uint32_t>, int> decode;  // (length, code) -> symbol
    };

    // The reference outlives the lock: map nodes do not move when other sets are added, and no set
    // is changed or erased once stored. If Load throws, nothing is stored and the next call tries
    // again.
    static const std::vector<Book>& Set(const std::string& name) {
        static std::mutex lock;
        static std::map<std::string, std::vector<Book>> sets;
        std::lock_guard<std::mutex> guard(lock);
        auto it = sets.find(name);
        if (it == sets.end())
            it = sets.emplace(name, Load(name)).first;
        return it->second;
    }

private:
    static std::vector<Book> Load(const std::string& name) {
        const auto path =
            std::filesystem::path(DTS_SOURCE_ROOT) / "encoder" / "tables" / "data" / ("huff_" + name + ".txt");
        std::ifstream in(path);
        if (!in)
            throw DtsParseError("cannot read the codebook file " + path.string());
        std::vector<Book> books;
        std::string line;
        while (std::getline(in, line)) {
            // A "# book" line opens the next book, so the order of these lines gives the book
            // numbers. Other # lines are skipped, as is anything before the first book.
            if (line.rfind("# book", 0) == 0) {
                books.emplace_back();
                continue;
            }
            if (line.empty() || line[0] == '#' || books.empty())
                continue;
            std::istringstream fields(line);
            int length = 0;
            std::string bits;
            fields >> length >> bits;
            const uint32_t code = static_cast<uint32_t>(std::stoul(bits, nullptr, 2));
            Book& b = books.back();
            // The symbol is the code's position within its book, so this must run before push_back
            // raises the size.
            b.decode[{length, code}] = static_cast<int>(b.codes.size());
            b.codes.push_back({length, code});
        }
        return books;
    }
};

// Reads stream bits, most significant first, from words of `bits` stream bits each.
class BitReader {
public:
    BitReader(std::vector<uint32_t> w, int bits) : words(std::move(w)), wordBits(bits) {}

    int Total() const { return static_cast<int>(words.size()) * wordBits; }
    int Pos() const { return pos; }
    void Seek(int bit) { pos = bit; }

    // Checks the whole range before reading, so a failed read leaves the position unchanged. With
    // 14-bit words, position 30 is word 2, offset 2 from its top bit, hence a shift of 11. Reading
    // 0 bits gives 0.
    uint32_t Bits(int n) {
        if (n < 0 || n > 32 || pos + n > Total())
            Fail("read of " + std::to_string(n) + " bits past the end of the frame", pos);
        uint32_t v = 0;
        for (int i = 0; i < n; ++i, ++pos)
            v = (v << 1) | ((words[pos / wordBits] >> (wordBits - 1 - pos % wordBits)) & 1u);
        return v;
    }
    int Int(int n) { return static_cast<int>(Bits(n)); }
    // Two's complement over n bits: 8 bits holding 254 give 254 - 256 = -2. The shift needs n
    // below 31; the widest use here is 23 bits.
    int Signed(int n) {
        const uint32_t v = Bits(n);
        return (n > 0 && (v >> (n - 1)) & 1u) ? static_cast<int>(v) - (1 << n) : static_cast<int>(v);
    }
    // Lengthens the code bit by bit and takes the first match, which is unambiguous because no
    // Huffman code is the beginning of another. Running out of data fails in Bits, not with the
    // message at the end.
    int Huffman(const std::string& set, int book) {
        const auto& books = HuffBooks::Set(set);
        if (book < 0 || book >= static_cast<int>(books.size()))
            Fail("codebook " + std::to_string(book) + " of set " + set + " does not exist", pos);
        const int start = pos;
        uint32_t code = 0;
        for (int length = 1; length <= 32; ++length) {
            code = (code << 1) | Bits(1);
            auto it = books[book].decode.find({length, code});
            if (it != books[book].decode.end())
                return it->second;
        }
        Fail("no code of set " + set + " matches", start);
    }
    // Tests the half-open range from `from` to `to`, cut off at the end of the data, without
    // moving the read position. An empty range counts as zero.
    bool ZeroBetween(int from, int to) const {
        for (int b = from; b < to && b < Total(); ++b)
            if ((words[b / wordBits] >> (wordBits - 1 - b % wordBits)) & 1u)
                return false;
        return true;
    }

private:
    std::vector<uint32_t> words;
    int wordBits;
    int pos = 0;
};

// Indexes 0, 1, 2, 3, 4 stand for 0, 1, -1, 2, -2.
int ZigZagToSigned(int index) {
    return (index & 1) ? (index + 1) / 2 : -(index / 2);
}

// Walks one frame: the header, the core stream and the XCh stream.
class FrameParser {
public:
    FrameParser(BitReader& reader, Frame& frame) : r(reader), f(frame) {}

    // The core goes first because the XCh stream depends on it: its search starts at core.endBit,
    // and its subframes take their count and their subsubframe numbers from the core. CheckPadding
    // needs the end positions of both.
    void Run() {
        ParseHeader();
        ParseCodingHeader(f.core, true);
        for (int s = 0; s < f.core.subfs + 1; ++s)
            f.core.subframes.push_back(ParseSubframe(f.core, true, s));
        f.core.endBit = r.Pos();
        if (f.core.endBit > (f.hdr.fsize + 1) * 8)
            Fail("the core stream is longer than FSIZE + 1 bytes", f.core.endBit);
        ParseXch();
        CheckPadding();
    }

private:
    BitReader& r;
    Frame& f;
    // Points into the `ch` vectors of f.core and f.xch, so neither may be resized after its coding
    // header has been parsed.
    std::vector<const ChannelHeader*> all;  // every channel of the frame, core then XCh

    void ParseHeader() {
        if (r.Bits(32) != kCoreSync)
            Fail("no core sync word", 0);
        FrameHeader& h = f.hdr;
        h.ftype = r.Int(1);
        h.shortSamples = r.Int(5);
        h.cpf = r.Int(1);
        h.nblks = r.Int(7);
        h.fsize = r.Int(14);
        h.amode = r.Int(6);
        h.sfreq = r.Int(4);
        h.rate = r.Int(5);
        h.fixedBit = r.Int(1);
        h.dynf = r.Int(1);
        h.timef = r.Int(1);
        h.auxf = r.Int(1);
        h.hdcd = r.Int(1);
        h.extAudioId = r.Int(3);
        h.extAudio = r.Int(1);
        h.aspf = r.Int(1);
        h.lff = r.Int(2);
        h.hflag = r.Int(1);
        if (h.cpf)
            h.hcrc = r.Int(16);
        h.filts = r.Int(1);
        h.vernum = r.Int(4);
        h.chist = r.Int(2);
        h.pcmr = r.Int(3);
        h.sumf = r.Int(1);
        h.sums = r.Int(1);
        h.dialnorm = r.Int(4);
        // These features would bring further fields that nothing here reads, and every later field
        // would then be read from the wrong place.
        if (h.fixedBit || h.timef || h.auxf)
            Fail("down-mix, time code and auxiliary data are not read by this parser", r.Pos());
        if (h.lff == 3)
            Fail("LFF 3 is invalid", r.Pos());
    }

    // Each field is sent for all channels before the next field begins, hence one loop per field;
    // merging the loops would misread the stream. The XCh header has no SUBFS field, so there
    // `subfs` stays 0 and the core's count applies.
    void ParseCodingHeader(Stream& st, bool core) {
        if (core)
            st.subfs = r.Int(4);
        st.pchs = r.Int(3);
        st.ch.resize(st.pchs + 1);
        for (auto& c : st.ch)
            c.subs = r.Int(5);
        for (auto& c : st.ch)
            c.vqsub = r.Int(5);
        for (auto& c : st.ch)
            c.joinx = r.Int(3);
        for (auto& c : st.ch)
            c.thuff = r.Int(2);
        for (auto& c : st.ch)
            c.shuff = r.Int(3);
        for (auto& c : st.ch)
            c.bhuff = r.Int(3);
        for (int n = 0; n < 10; ++n)
            for (auto& c : st.ch)
                c.sel[n] = r.Int(kSelBits[n]);
        // ADJ is present only where the selector names a Huffman book, so all selectors must have
        // been read by now.
        for (int n = 0; n < 10; ++n)
            for (auto& c : st.ch)
                c.adj[n] = (c.sel[n] < kSelBooks[n]) ? r.Int(2) : -1;
        if (f.hdr.cpf)
            st.ahcrc = r.Int(16);
        for (const auto& c : st.ch) {
            if (c.ActiveSubbands() > 32 || c.VqStart() > c.ActiveSubbands())
                Fail("SUBS or VQSUB out of range", r.Pos());
            if (c.shuff == 7 || c.bhuff == 7)
                Fail("SHUFF or BHUFF 7 is invalid", r.Pos());
            if (c.joinx > static_cast<int>(all.size() + st.ch.size()))
                Fail("JOINX names no channel", r.Pos());
            all.push_back(&c);
        }
    }

    // XCh subframes carry no SSC of their own; they share that of the core subframe with the same
    // index.
    int SubSubFrames(int s) const { return f.core.subframes.at(s).ssc + 1; }

    Subframe ParseSubframe(const Stream& st, bool core, int s) {
        Subframe sf;
        if (core) {
            sf.ssc = r.Int(2);
            sf.psc = r.Int(3);
            if (sf.psc != 0)
                Fail("partial subsubframes are not read by this parser", r.Pos());
        }
        const int nssf = core ? sf.ssc + 1 : SubSubFrames(s);
        sf.ch.resize(st.ch.size());
        ParseSideInfo(st, sf, nssf);
        if (core && f.hdr.lff) {
            // With LFF 2 and four subsubframes this is 16 samples, followed by a single scale
            // index for the subframe.
            const int n = 2 * f.hdr.lff * nssf;
            for (int i = 0; i < n; ++i)
                sf.lfeSamples.push_back(r.Signed(8));
            sf.lfeScale = r.Int(8);
        }
        ParseAudio(st, sf, nssf);
        return sf;
    }

    // Again field by field across the channels, and in an order where later steps need earlier
    // ones: ABITS decides which subbands have a TMODE and a scale factor, and TMODE whether there
    // is a second scale factor. With a single subsubframe no TMODE is sent and it stays 0.
    void ParseSideInfo(const Stream& st, Subframe& sf, int nssf) {
        const size_t nch = st.ch.size();
        for (size_t c = 0; c < nch; ++c)
            for (int b = 0; b < st.ch[c].ActiveSubbands(); ++b)
                sf.ch[c].sb[b].pmode = r.Int(1);
        for (size_t c = 0; c < nch; ++c)
            for (int b = 0; b < st.ch[c].ActiveSubbands(); ++b)
                if (sf.ch[c].sb[b].pmode)
                    sf.ch[c].sb[b].pvq = r.Int(12);
        for (size_t c = 0; c < nch; ++c)
            ParseAbits(st.ch[c], sf.ch[c]);
        for (size_t c = 0; c < nch; ++c)
            if (nssf > 1)
                ParseTmodes(st.ch[c], sf.ch[c]);
        for (size_t c = 0; c < nch; ++c)
            ParseScales(st.ch[c], sf.ch[c]);
        for (size_t c = 0; c < nch; ++c)
            if (st.ch[c].joinx)
                sf.ch[c].joinShuff = r.Int(3);
        for (size_t c = 0; c < nch; ++c)
            if (st.ch[c].joinx)
                ParseJointScales(st.ch[c], sf.ch[c]);
        if (f.hdr.dynf)
            sf.range = r.Int(8);
        // Steps over a 16-bit field whose value is not kept; without this read the VQ indexes
        // would start 16 bits early.
        if (f.hdr.cpf)
            r.Int(16);
        for (size_t c = 0; c < nch; ++c)
            for (int b = st.ch[c].VqStart(); b < st.ch[c].ActiveSubbands(); ++b)
                sf.ch[c].sb[b].hfvq = r.Int(10);
    }

    void ParseAbits(const ChannelHeader& h, ChannelSubframe& cs) {
        for (int b = 0; b < h.VqStart(); ++b) {
            int& a = cs.sb[b].abits;
            // Huffman symbols start at 0 for ABITS 1, so a coded subband has at least 1. The
            // fixed-width forms, 4 bits for BHUFF 5 and 5 bits for BHUFF 6, can also send 0,
            // meaning no samples; 5 bits reach 31, hence the limit below.
            if (h.bhuff < 5)
                a = r.Huffman("bitalloc", h.bhuff) + 1;
            else
                a = r.Int(h.bhuff - 1);
            if (a > 26)
                Fail("ABITS above 26", r.Pos());
        }
    }

    void ParseTmodes(const ChannelHeader& h, ChannelSubframe& cs) {
        for (int b = 0; b < h.VqStart(); ++b)
            if (cs.sb[b].abits > 0)
                cs.sb[b].tmode = r.Huffman("tmode", h.thuff);
    }

    void ParseScales(const ChannelHeader& h, ChannelSubframe& cs) {
        int last = 0;
        auto next = [&]() {
            // Below SHUFF 5 the stream holds differences: +40 then -3 give the indexes 40 and 37.
            // `last` therefore runs on through both scales of a subband and into the VQ subbands,
            // and skipped subbands leave it alone. SHUFF 5 and 6 send the index itself in 6 or 7
            // bits.
            last = (h.shuff < 5) ? last + ZigZagToSigned(r.Huffman("scales", h.shuff)) : r.Int(h.shuff + 1);
            if (last < 0 || last > 127)
                Fail("scale-factor index out of range", r.Pos());
            return last;
        };
        for (int b = 0; b < h.VqStart(); ++b) {
            SubbandData& d = cs.sb[b];
            if (d.abits == 0)
                continue;
            d.scale[0] = next();
            if (d.tmode > 0)
                d.scale[1] = next();
        }
        for (int b = h.VqStart(); b < h.ActiveSubbands(); ++b)
            cs.sb[b].scale[0] = next();
    }

    void ParseJointScales(const ChannelHeader& h, ChannelSubframe& cs) {
        if (cs.joinShuff >= 5)
            Fail("fixed-width joint scales are not read by this parser", r.Pos());
        // JOINX counts from 1 through the core channels and then the XCh ones. Only subbands that
        // the source has beyond this channel's own carry a joint scale, and each is a value in
        // itself, not a difference from the one before.
        const ChannelHeader& src = *all.at(h.joinx - 1);
        for (int b = h.ActiveSubbands(); b < src.ActiveSubbands(); ++b)
            cs.sb[b].joinScale = ZigZagToSigned(r.Huffman("scales", cs.joinShuff));
    }

    void ParseAudio(const Stream& st, Subframe& sf, int nssf) {
        for (auto& cs : sf.ch)
            for (auto& d : cs.sb)
                if (d.abits > 0)
                    d.samples.reserve(8 * nssf);
        // Samples are interleaved by subsubframe, then channel, then subband, so each subband's
        // vector grows by 8 per pass. DSYNC closes the last subsubframe in any case and, with
        // ASPF, each of the others too; a wrong value here usually means that an earlier field was
        // misread.
        for (int j = 0; j < nssf; ++j) {
            for (size_t c = 0; c < st.ch.size(); ++c)
                for (int b = 0; b < st.ch[c].VqStart(); ++b)
                    if (sf.ch[c].sb[b].abits > 0)
                        ParseSamples(st.ch[c], sf.ch[c].sb[b]);
            if (j == nssf - 1 || f.hdr.aspf)
                if (r.Bits(16) != 0xFFFFu)
                    Fail("DSYNC is not 0xFFFF", r.Pos() - 16);
        }
    }

    void ParseSamples(const ChannelHeader& h, SubbandData& d) {
        const int a = d.abits;
        // The test a <= 10 must come first, since `sel` and kSelBooks have only ten entries.
        // Without a Huffman book, ABITS up to 7 use two block codes of four samples, and higher
        // ones eight signed values of ABITS - 3 bits, from 5 bits at 8 to 23 at 26.
        if (a <= 10 && h.sel[a - 1] < kSelBooks[a - 1]) {
            for (int i = 0; i < 8; ++i)
                d.samples.push_back(ZigZagToSigned(r.Huffman(kQuantSets[a - 1], h.sel[a - 1])));
        } else if (a <= 7) {
            for (int blk = 0; blk < 2; ++blk)
                DecodeBlock(a, d.samples);
        } else {
            for (int i = 0; i < 8; ++i)
                d.samples.push_back(r.Signed(a - 3));
        }
    }

    // The code is a number in base `levels` whose lowest digit is the first sample. With 3 levels,
    // code 5 has the digits 2, 1, 0, 0 and gives 1, 0, -1, -1. Codes 81 to 127 leave a remainder
    // after four digits and are rejected. Valid for `a` from 1 to 7.
    void DecodeBlock(int a, std::vector<int>& out) {
        const int levels = kBlockLevels[a - 1];
        const int m = (levels - 1) / 2;
        uint32_t code = r.Bits(kBlockBits[a - 1]);
        for (int i = 0; i < 4; ++i) {
            out.push_back(static_cast<int>(code % levels) - m);
            code /= levels;
        }
        if (code != 0)
            Fail("block code beyond the quantiser's range", r.Pos());
    }

    bool XchExpected() const { return f.hdr.extAudio && (f.hdr.extAudioId == 0 || f.hdr.extAudioId == 3); }

    void ParseXch() {
        if (!XchExpected())
            return;
        const int frameEnd = std::min(r.Total(), (f.hdr.fsize + 1) * 8);
        // The sync is looked for only at multiples of 32 bits, starting at the first one not
        // before the core's end: 1000 becomes 1024, while 1024 stays. On a match the reader
        // already stands behind the sync, where the XCh header begins.
        int at = (f.core.endBit + 31) / 32 * 32;
        for (; at + 32 <= frameEnd; at += 32) {
            r.Seek(at);
            if (r.Bits(32) == kXchSync)
                break;
        }
        if (at + 32 > frameEnd)
            Fail("EXT_AUDIO announces an XCh stream but no XCh sync follows the core", f.core.endBit);
        f.hasXch = true;
        f.xch.startBit = at;
        f.xchFsize = r.Int(10);
        f.xchAmode = r.Int(4);
        ParseCodingHeader(f.xch, false);
        for (int s = 0; s < f.core.subfs + 1; ++s)
            f.xch.subframes.push_back(ParseSubframe(f.xch, false, s));
        f.xch.endBit = r.Pos();
    }

    void CheckPadding() {
        // With an XCh stream there are two gaps to test, the one between the core and the XCh sync
        // and the one behind the XCh stream.
        const int end = f.hasXch ? f.xch.endBit : f.core.endBit;
        f.paddingZero = r.ZeroBetween(end, r.Total()) && (!f.hasXch || r.ZeroBetween(f.core.endBit, f.xch.startBit));
    }
};

// Only ever clears `signExtended`, so the caller must start it as true. In the 14-bit form the two
// bits above the stream bits must repeat bit 13: 0xE800 passes, 0x2800 does not. Wider words leave
// the flag untouched.
std::vector<uint32_t> StreamWords(const int32_t* words, size_t n, int bits, bool& signExtended) {
    std::vector<uint32_t> out(n);
    const uint32_t mask = (1u << bits) - 1u;
    for (size_t i = 0; i < n; ++i) {
        const uint32_t w = static_cast<uint32_t>(words[i]);
        out[i] = w & mask;
        const uint32_t upper = (bits < 16) ? ((w & 0xFFFFu) >> bits) : 0u;
        const bool top = (w >> (bits - 1)) & 1u;
        if (bits < 16 && upper != (top ? (0xFFFFu >> bits) : 0u))
            signExtended = false;
    }
    return out;
}

}  // namespace

Frame ParseFrame(const int32_t* words, size_t nWords, bool form14, int wordBits) {
    Frame f;
    f.wordBits = form14 ? 14 : wordBits;
    if (f.wordBits != 14 && f.wordBits != 16 && f.wordBits != 24)
        throw DtsParseError("unsupported word size " + std::to_string(f.wordBits));
    BitReader r(StreamWords(words, nWords, f.wordBits, f.upperBitsSignExtended), f.wordBits);
    f.totalBits = r.Total();
    FrameParser(r, f).Run();
    return f;
}

Frame ParseFrameBytes(const uint8_t* bytes, size_t nBytes) {
    if (nBytes < 4)
        throw DtsParseError("fewer than 4 bytes");
    const uint32_t be = (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
    // The same four bytes with each 16-bit pair swapped, not a full 32-bit little-endian value.
    const uint32_t le = (uint32_t{bytes[1]} << 24) | (uint32_t{bytes[0]} << 16) | (uint32_t{bytes[3]} << 8) | bytes[2];
    bool littleEndian = false;
    bool form14 = false;
    // The second constant is the same sync in 14-bit words: its first 14 bits are 0x1FFF, the next
    // 14 are 0x2800, and sign extension makes that 0xE800.
    if (be == 0x7FFE8001u || be == 0x1FFFE800u) {
        form14 = (be == 0x1FFFE800u);
    } else if (le == 0x7FFE8001u || le == 0x1FFFE800u) {
        littleEndian = true;
        form14 = (le == 0x1FFFE800u);
    } else {
        throw DtsParseError("no core sync at the start of the bytes");
    }
    // An odd last byte is dropped.
    std::vector<int32_t> words(nBytes / 2);
    for (size_t i = 0; i < words.size(); ++i) {
        const uint8_t hi = littleEndian ? bytes[2 * i + 1] : bytes[2 * i];
        const uint8_t lo = littleEndian ? bytes[2 * i] : bytes[2 * i + 1];
        words[i] = static_cast<int16_t>((hi << 8) | lo);
    }
    return ParseFrame(words.data(), words.size(), form14, 16);
}

// A book or symbol out of range throws std::out_of_range from at(), not DtsParseError.
HuffCode StandardHuffCode(const std::string& set, int book, int symbol) {
    const auto& books = HuffBooks::Set(set);
    return books.at(book).codes.at(symbol);
}

}  // namespace dtsparse
