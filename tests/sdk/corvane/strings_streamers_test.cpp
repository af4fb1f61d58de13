// Corvane::String, StringResult, GrowableBuffer and the streamers over a host stream.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fstring.h"
#include "growablebuffer.h"
#include "ibstreamer.h"
#include "interfaceids.h"
#include "hostref.h"
#include "hoststreams.h"
#include "objectcounter.h"
#include "stringresult.h"

using namespace Corvane;
using modulehost::HostRef;
using modulehost::MemoryStream;

TEST(String, EmptyFormsAndAppending) {
    const String fromNull(static_cast<const char*>(nullptr));
    const String fromEmpty("");
    EXPECT_TRUE(fromNull.isEmpty());
    EXPECT_TRUE(fromEmpty.isEmpty());
    EXPECT_EQ(fromNull.compare(""), 0);
    String text;
    text.append("abc");
    EXPECT_STREQ(text.text(), "abc");
    // The source lies in the very buffer that is being extended, so append has to cope with that
    // buffer moving and with the old terminator being overwritten by the first copied character.
    text.append(text);  // a text appended to itself
    EXPECT_STREQ(text.text(), "abcabc");
    // text() points into the temporary sum, which lives just until the end of this statement; the
    // pointer must not be kept.
    EXPECT_STREQ(("x" + text + 'y').text(), "xabcabcy");
}

TEST(String, EditingKeepsBoundsAndIgnoresOutOfRangePositions) {
    String text("monitor");
    // The text has seven characters, so position 8 lies beyond its end. A refused edit leaves the
    // text as it was, which the following steps build on.
    EXPECT_FALSE(text.insert(8, "x"));
    EXPECT_FALSE(text.insert(-1, "x"));
    EXPECT_TRUE(text.insert(0, "DTS "));
    EXPECT_TRUE(text.replace(4, 3, "MON"));
    EXPECT_STREQ(text.text(), "DTS MONitor");
    // A count that runs past the end is refused, not cut: 5 + 100 is more than the 11 characters.
    // Without a count, remove takes everything from the position on.
    EXPECT_FALSE(text.remove(5, 100));
    EXPECT_TRUE(text.remove(7));
    EXPECT_STREQ(text.text(), "DTS MON");
    EXPECT_TRUE(text.assign("abcdef", 3));
    EXPECT_STREQ(text.text(), "abc");
    EXPECT_TRUE(text.assign("xy", 10));  // never reads past the source's terminator
    EXPECT_STREQ(text.text(), "xy");
    EXPECT_TRUE(text.resize(1));
    EXPECT_STREQ(text.text(), "x");
    EXPECT_TRUE(text.resize(0));
    EXPECT_TRUE(text.isEmpty());
}

TEST(String, SearchAndCompareModes) {
    const String text("Sample Rate sample");
    EXPECT_EQ(text.find("sample"), 12);
    // A start of -1 searches the whole text, for findLast as well. Ignoring case, the first match
    // is the capitalised word at 0; with case it is the one at 12.
    EXPECT_EQ(text.find("sample", -1, kCaseInsensitive), 0);
    EXPECT_EQ(text.findLast("SAMPLE", -1, kCaseInsensitive), 12);
    EXPECT_EQ(text.findChar('R'), 7);
    EXPECT_EQ(text.find(""), -1);
    EXPECT_EQ(String().find("a"), -1);

    // The module default starts case-sensitive.
    EXPECT_TRUE(String::caseSensitiveDefault());
    EXPECT_NE(String("SampleRate").compare("samplerate"), 0);
    EXPECT_EQ(String("SampleRate").compare("samplerate", kCaseInsensitive), 0);
    // Null compares like a text without characters: smaller than "abc" and equal to a new String.
    EXPECT_EQ(String("abc").compare(nullptr), 1);
    EXPECT_EQ(String().compare(nullptr), 0);
    EXPECT_EQ(String("abc").compare("abd"), -1);
    // The number is how many characters are compared: both begin with "abc" and differ only from
    // the fourth on.
    EXPECT_EQ(String("abcdef").compareAt("abcxyz", 3), 0);
}

TEST(String, ReplaceAllTerminatesWhenTheReplacementHoldsThePattern) {
    String text("a-b-c");
    // The search has to go on behind the inserted text. Starting again inside it would find the
    // pattern anew each time and never end. The answer is the number of replacements, here 2.
    EXPECT_EQ(text.replaceAll("-", "--", true), 2);
    EXPECT_STREQ(text.text(), "a--b--c");
    // With false as the last argument only the first match is replaced, so the second "--" stays.
    EXPECT_EQ(text.replaceAll("--", "+", false), 1);
    EXPECT_STREQ(text.text(), "a+b--c");
    EXPECT_EQ(text.replaceAll("x", "y", true), 0);
}

TEST(String, TrimmingCaseAndNumbers) {
    String text("  \t42 kHz\n");
    text.trim();
    EXPECT_STREQ(text.text(), "42 kHz");
    int32 number = 0;
    EXPECT_TRUE(String("rate 48000 Hz").scanFirstNumber(&number));
    EXPECT_EQ(number, 48000);
    EXPECT_FALSE(String("none").scanFirstNumber(&number));
    // The number doesn't fit in 32 bits, so a narrower step on the way would change it.
    EXPECT_EQ(String("-1234567890123").toInt64(), -1234567890123);
    String alpha("..MonL+R1..");
    // Only the ends are trimmed: the dots go, but the plus sign between the letters stays until
    // removeChar takes it. With false the digit at the end is kept.
    alpha.trimToAlpha(false);
    EXPECT_STREQ(alpha.text(), "MonL+R1");
    alpha.toUpper();
    alpha.removeChar('+');
    EXPECT_STREQ(alpha.text(), "MONLR1");
}

TEST(String, CopiesAndViewsStayInsideTheirBuffers) {
    const String text("MonitorLFE");
    char out[8];
    // The arguments are the start and the count, not the size of the buffer; the caller has to
    // leave room for the terminator as well.
    EXPECT_EQ(text.copyTo(out, 7, 3), 3);
    EXPECT_STREQ(out, "LFE");
    // The text has 10 characters and 8 + 3 is 11, so nothing is copied. textView below cuts such a
    // range instead: from 7 on, a length of 100 becomes 3.
    EXPECT_EQ(text.copyTo(out, 8, 3), 0);
    EXPECT_EQ(text.copyTo(nullptr, 0, 1), 0);
    EXPECT_STREQ(text.substring(3, 4).text(), "itor");
    EXPECT_TRUE(text.substring(20, 1).isEmpty());

    const StringView view = text.textView(7, 100);
    EXPECT_EQ(view.length, 3);
    EXPECT_EQ(view.compare("LFE"), 0);
    EXPECT_EQ(view.compare("lfe", kCaseInsensitive), 0);
    char small[3];
    // Three bytes hold two characters and the terminator; the answer counts the characters alone.
    EXPECT_EQ(view.copyToBuffer(small, sizeof small), 2);  // always terminated
    EXPECT_STREQ(small, "LF");
    EXPECT_EQ(text.textView(-5, -1).length, 0);
}

TEST(String, PrintfIsBoundedTo4096Bytes) {
    String text;
    EXPECT_TRUE(text.printf("%s%d", "Init ", 3));
    EXPECT_STREQ(text.text(), "Init 3");
    const std::string longText(5000, 'x');
    // printf replaces the former text. The 5000 characters are cut to 4095 plus the terminator,
    // and the answer is still true, so a caller learns of the cut only from the length.
    EXPECT_TRUE(text.printf("%s", longText.c_str()));
    EXPECT_EQ(text.length(), 4095);
}

TEST(String, WideAndUtf8Conversions) {
    String text;
    // A length of -1 means up to the terminator.
    ASSERT_TRUE(text.setFromWide(L"Kan\u00e4le \u266b", -1));
    EXPECT_STREQ(text.text(), "Kan\xc3\xa4le \xe2\x99\xab");
    wchar_t wide[16];
    // The answer counts wide characters, not bytes: the text is 11 bytes long, because two of its
    // 8 characters take 2 and 3 bytes in UTF-8.
    EXPECT_EQ(text.copyToWide(wide, 16), 8);
    EXPECT_EQ(std::wcscmp(wide, L"Kan\u00e4le \u266b"), 0);
    EXPECT_EQ(text.copyToWide(wide, 4), 3);  // cut and terminated
    EXPECT_EQ(std::wcscmp(wide, L"Kan"), 0);

    const int16 units[] = {'L', 0x152, 'R', 0};
    // Only the low byte of each unit is kept, so 0x152 becomes 0x52, which is 'R'. This form is
    // therefore lossy, unlike setFromWide.
    ASSERT_TRUE(text.setFromWideLowBytes(units, -1));
    EXPECT_STREQ(text.text(), "LRR");
    int16 widened[3];
    // The size counts units, the terminator included, so three units take just "ab" of the text.
    EXPECT_EQ(String("abc").copyToWideZeroExtended(widened, 3), 2);
    EXPECT_EQ(widened[1], 'b');
    EXPECT_EQ(widened[2], 0);

    ASSERT_TRUE(text.setFromUtf8("ok\xff!"));  // an invalid byte becomes U+FFFD
    EXPECT_STREQ(text.text(), "ok\xef\xbf\xbd!");
}

TEST(StringResult, CountedAmongLiveObjects) {
    // Other objects in the process may be counted too, so the test compares with the count it
    // found and not with 0.
    const int32 before = ObjectCounter::count();
    auto* result = new StringResult();
    EXPECT_EQ(ObjectCounter::count(), before + 1);
    void* out = nullptr;
    ASSERT_EQ(result->queryInterface(kStringResultIID.data(), &out), kResultOk);
    // An untyped pointer carries no interface, so the cast has to name the one that was asked for.
    // The query also added a reference, which is why two releases follow.
    static_cast<IStringResult*>(out)->setText("DTS File");
    EXPECT_STREQ(result->text().text(), "DTS File");
    EXPECT_EQ(result->queryInterface(kPlugViewIID.data(), &out), kNoInterface);
    EXPECT_EQ(result->release(), 1u);
    EXPECT_EQ(result->release(), 0u);
    EXPECT_EQ(ObjectCounter::count(), before);
}

TEST(GrowableBuffer, ResizingKeepsContentAndFill) {
    GrowableBuffer buffer;
    EXPECT_EQ(buffer.getDelta(), 4096u);
    ASSERT_TRUE(buffer.setSize(4096));
    for (uint32 i = 0; i < 4096; ++i) {
        // Each byte gets the low 8 bits of its index; the last, 4095 or 0xFFF, gets 0xFF, which is
        // looked up again after the buffer has grown.
        buffer.bytes()[i] = static_cast<uint8>(i);
    }
    ASSERT_TRUE(buffer.setFill(100));
    // The fill can't exceed the size, and 5000 is more than 4096. The refusal leaves it at 100, as
    // seen after the next resize.
    EXPECT_FALSE(buffer.setFill(5000));
    ASSERT_TRUE(buffer.setSize(8192));
    // Growing keeps the whole old content, not only the first 100 bytes that count as filled.
    EXPECT_EQ(buffer.bytes()[4095], 0xFF);
    EXPECT_EQ(buffer.getFill(), 100u);
    // Shrinking below the fill pulls the fill down with it, from 100 to 50.
    ASSERT_TRUE(buffer.setSize(50));
    EXPECT_EQ(buffer.getFill(), 50u);
    ASSERT_TRUE(buffer.setSize(0));
    EXPECT_EQ(buffer.bytes(), nullptr);
    EXPECT_EQ(buffer.getSize(), 0u);
    EXPECT_EQ(buffer.getFill(), 0u);
    // Even with no memory left, byteAt gives a pointer that can be read, here to a zero byte,
    // whereas bytes() is null.
    EXPECT_EQ(*buffer.byteAt(3), 0);
}

TEST(GrowableBuffer, PuttingPrependingAndMoving) {
    GrowableBuffer buffer;
    // The terminator isn't stored: 3 characters, the '!' and the 2 put in front make the fill of
    // 6.
    ASSERT_TRUE(buffer.putText("DTS"));
    ASSERT_TRUE(buffer.put('!'));
    ASSERT_TRUE(buffer.prepend("a "));
    EXPECT_EQ(std::memcmp(buffer.bytes(), "a DTS!", 6), 0);
    EXPECT_EQ(buffer.getFill(), 6u);
    EXPECT_GE(buffer.getSize(), 4096u);
    EXPECT_FALSE(buffer.put(nullptr, 3));
    // The arguments are source, target and count: bytes 2 to 5, "DTS!", move to the start, and the
    // old "S!" stays behind them. The ranges share two bytes, so each must be read before it is
    // overwritten.
    ASSERT_TRUE(buffer.copyWithin(2, 0, 4));  // overlapping ranges
    EXPECT_EQ(std::memcmp(buffer.bytes(), "DTS!S!", 6), 0);
    EXPECT_FALSE(buffer.copyWithin(0, 1, 0));

    // The copy has its own memory; the change to its first byte must not reach the original.
    GrowableBuffer copy(buffer);
    EXPECT_TRUE(copy.equals(buffer));
    copy.bytes()[0] = 'x';
    EXPECT_FALSE(copy.equals(buffer));
    GrowableBuffer filled(8, 0xAB);
    EXPECT_EQ(*filled.byteAt(7), 0xAB);
}

TEST(IBStreamer, WritesLittleEndianAndReversesForTheOtherOrder) {
    auto stream = HostRef<MemoryStream>::adopt(new MemoryStream());
    IBStreamer out(stream.get());
    ASSERT_TRUE(out.write(int32{16}));
    ASSERT_TRUE(out.write(int16{1}));
    // The order applies to what is written from here on; the six bytes already in the stream stay
    // as they are.
    out.setByteOrder(kBigEndian);
    ASSERT_TRUE(out.write(uint16{0x1234}));
    ASSERT_TRUE(out.writeChar16('A'));
    // 16 and 1 have their lowest byte first, while 0x1234 and the 16-bit 'A' have their highest
    // byte first.
    const std::vector<uint8> expected = {0x10, 0, 0, 0, 0x01, 0, 0x12, 0x34, 0, 'A'};
    EXPECT_EQ(stream->bytes(), expected);

    // The position belongs to the stream, so seeking through one streamer also places the next
    // one, which starts in the default little-endian order. The second argument is the origin: 0
    // the start, 2 the end.
    ASSERT_EQ(out.seekRaw(0, 0), 0);
    IBStreamer in(stream.get());
    int32 first = 0;
    int16 second = 0;
    ASSERT_TRUE(in.read(first));
    ASSERT_TRUE(in.read(second));
    EXPECT_EQ(first, 16);
    EXPECT_EQ(second, 1);
    // Starts at a value other than 0, so the 0 checked below must come from the failed read.
    double missing = 1.0;
    EXPECT_EQ(in.seekRaw(0, 2), 10);
    EXPECT_FALSE(in.read(missing));  // nothing left: the value becomes 0
    EXPECT_EQ(missing, 0.0);
}

TEST(IBStreamer, ShortWritesAnswerFalse) {
    // The stream takes 6 bytes and the three numbers need 12. The 6 that fit stay written although
    // the answer is false, so a failed write isn't undone.
    auto stream = HostRef<MemoryStream>::adopt(new MemoryStream(6));
    IBStreamer out(stream.get());
    const int32 values[] = {1, 2, 3};
    EXPECT_FALSE(out.writeArray(values, 3));
    EXPECT_EQ(stream->bytes().size(), 6u);
    EXPECT_FALSE(out.write(int8{1}));
    // A streamer without a stream can still be asked: it tells position 0 and fails the seek with
    // -1.
    EXPECT_EQ(IBStreamer(nullptr).tellRaw(), 0);
    EXPECT_EQ(IBStreamer(nullptr).seekRaw(0, 0), -1);
}

TEST(SizeEntry, FillsInTheChunkSize) {
    auto stream = HostRef<MemoryStream>::adopt(new MemoryStream());
    IBStreamer out(stream.get());
    {
        SizeEntry entry(out);
        // beginSize leaves room for a 4-byte size and endSize fills it in once the data is known.
        // The size doesn't count itself: 4 + 1 bytes of data give 5, in a stream of 9. Afterwards
        // the position is at the end again, so writing can go on.
        ASSERT_TRUE(entry.beginSize());
        ASSERT_TRUE(out.write(uint32{0xAABBCCDD}));
        ASSERT_TRUE(out.write(uint8{7}));
        ASSERT_TRUE(entry.endSize());
    }
    EXPECT_EQ(stream->bytes().size(), 9u);
    EXPECT_EQ(stream->bytes()[0], 5);
    EXPECT_EQ(out.tellRaw(), 9);
    ASSERT_EQ(out.seekRaw(0, 0), 0);
    {
        SizeEntry entry(out);
        int32 size = 0;
        // Nothing in this block reads the data. The position still ends at 9, the 4 bytes of the
        // size plus the 5 it tells, so a reader can pass over entries it doesn't know.
        ASSERT_TRUE(entry.readSize(size));
        EXPECT_EQ(size, 5);
    }
    EXPECT_EQ(out.tellRaw(), 9);  // skipped past the entry's data
}
