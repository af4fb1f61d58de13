// Reference counting, interface queries and identifier forms of the SDK object model.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "fobject.h"
#include "fuid.h"
#include "interfaceids.h"

using namespace Corvane;

namespace {

// Counts its destruction so tests can see when the last release deleted it.
class CountedObject : public FObject {
public:
    // The counter is held by reference and has to outlive the object, because it is read after the
    // object has deleted itself.
    explicit CountedObject(int& destroyedCount) : destroyed(destroyedCount) {}
    ~CountedObject() override { ++destroyed; }

private:
    int& destroyed;
};

}  // namespace

TEST(FObject, CountsFromOneAndDeletesOnLastRelease) {
    int destroyed = 0;
    // A plain pointer, as the test gives back by hand the one reference the object starts with.
    // After the release that answers 0 the object is gone, and only the counter outside it may be
    // read.
    auto* object = new CountedObject(destroyed);
    EXPECT_EQ(object->addRef(), 2u);
    EXPECT_EQ(object->release(), 1u);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(object->release(), 0u);
    EXPECT_EQ(destroyed, 1);
}

// Each answered identifier, the class's too, holds a reference the caller gives back.
TEST(FObject, QueryAnswersEveryIdentifierWithAReference) {
    int destroyed = 0;
    auto* object = new CountedObject(destroyed);
    void* out = nullptr;
    ASSERT_EQ(object->queryInterface(kFObjectClassId.data(), &out), kResultOk);
    // out is an untyped pointer, so the answer has to be exactly the address of the part asked
    // for; the casts make the same adjustment for the comparison.
    EXPECT_EQ(out, static_cast<FObject*>(object));
    ASSERT_EQ(object->queryInterface(kFUnknownIID.data(), &out), kResultOk);
    EXPECT_EQ(out, static_cast<FUnknown*>(object));
    // A pointer that isn't null goes in, so the null found after the refusal was written by the
    // call itself.
    out = object;
    EXPECT_EQ(object->queryInterface(kPlugViewIID.data(), &out), kNoInterface);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(object->queryInterface(nullptr, &out), kNoInterface);
    // One reference from new and one from each of the two answered queries make 3. The refused
    // queries added none, so the releases count 2, 1, 0.
    EXPECT_EQ(object->release(), 2u);  // the FUnknown query's reference
    EXPECT_EQ(object->release(), 1u);  // the class query's
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(object->release(), 0u);
    EXPECT_EQ(destroyed, 1);
}

TEST(FObject, ConcurrentReferencesDeleteExactlyOnce) {
    int destroyed = 0;
    auto* object = new CountedObject(destroyed);
    constexpr int kThreads = 8;
    constexpr int kRounds = 20000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Every thread pairs its own addRef with a release and leaves the test's reference alone,
        // so the count can't reach 0 while they run. An update lost in the 160,000 pairs would
        // delete the object early or make the last release answer something other than 0.
        threads.emplace_back([object] {
            for (int i = 0; i < kRounds; ++i) {
                object->addRef();
                object->release();
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // The counter is a plain int; reading it is sound here because all threads have been joined.
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(object->release(), 0u);
    EXPECT_EQ(destroyed, 1);
}

TEST(FUID, FourWordsLayOutInGuidByteOrder) {
    // The last two words are stored highest byte first, which puts 0xC0 at index 8 and 0x46 at
    // index 15. The zero words can't show how the first two are stored; the identifier below does.
    const FUID unknown(0x00000000, 0x00000000, 0xC0000000, 0x00000046);
    const uint8 expected[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
    EXPECT_EQ(std::memcmp(unknown.bytes().data(), expected, 16), 0);
    EXPECT_TRUE(FUID(kFUnknownIID) == unknown);

    // The class identifier of FObject, given by its stored bytes.
    const uint8 stored[16] = {0xe5, 0xcb, 0x04, 0x9f, 0x41, 0xde, 0x69, 0x4a,
                              0x93, 0xba, 0x08, 0x4f, 0x01, 0x55, 0xb1, 0x16};
    const FUID objectClass(stored);
    EXPECT_TRUE(objectClass == FUID(kFObjectClassId));
    // The first word is stored lowest byte first, so e5 cb 04 9f reads as 0x9F04CBE5. The second
    // is two 16-bit halves, each lowest byte first: 41 de and 69 4a give 0xDE41 and 0x4A69. The
    // third and fourth read in stored order.
    EXPECT_EQ(objectClass.getWord1(), 0x9F04CBE5u);
    EXPECT_EQ(objectClass.getWord2(), 0xDE414A69u);
    EXPECT_EQ(objectClass.getWord3(), 0x93BA084Fu);
    EXPECT_EQ(objectClass.getWord4(), 0x0155B116u);
}

TEST(FUID, TextFormsRoundTrip) {
    const FUID id(kAudioFileHandlerIID);
    // The calls take no buffer size, so the arrays must fit the text exactly or better: 32 digits,
    // 4 hyphens, 2 braces and the terminator make 39, and the digits with the terminator 33.
    char braced[39];
    char plain[33];
    id.toBracedText(braced);
    id.toPlainText(plain);
    EXPECT_STREQ(braced, "{64328F78-B6AB-4DDE-AB7A-DC8831E65A1B}");
    EXPECT_STREQ(plain, "64328F78B6AB4DDEAB7ADC8831E65A1B");

    FUID parsed;
    ASSERT_TRUE(parsed.fromBracedText(braced));
    EXPECT_TRUE(parsed == id);
    FUID parsedPlain;
    // Lower-case digits are accepted, although the text forms are written in upper case.
    ASSERT_TRUE(parsedPlain.fromPlainText("64328f78b6ab4ddeab7adc8831e65a1b"));
    EXPECT_TRUE(parsedPlain == id);
}

TEST(FUID, RefusesTextsOfOtherLengthsOrDigits) {
    FUID id(kPlugViewIID);
    // The identifier starts with a real value and a copy is kept, so the last check shows that a
    // refused text leaves it unchanged, even one whose bad digit comes after several good ones.
    const FUID before = id;
    for (const char* text : {static_cast<const char*>(nullptr), "", "64328F78-B6AB-4DDE-AB7A-DC8831E65A1B",
                             "{64328F78-B6AB-4DDE-AB7A-DC8831E65A1B}x", "{64328F7G-B6AB-4DDE-AB7A-DC8831E65A1B}"}) {
        EXPECT_FALSE(id.fromBracedText(text)) << (text != nullptr ? text : "null");
    }
    // One digit short: 31 instead of 32.
    EXPECT_FALSE(id.fromPlainText("64328F78B6AB4DDEAB7ADC8831E65A1"));
    EXPECT_TRUE(id == before);
}

TEST(FUID, ValidityGenerationAndDeclarations) {
    FUID id;
    EXPECT_FALSE(id.isValid());
    ASSERT_TRUE(id.generate());
    EXPECT_TRUE(id.isValid());
    FUID other;
    ASSERT_TRUE(other.generate());
    EXPECT_FALSE(id == other);
    // The shift binds before the mask, so this takes bits 12 to 15 of the second word. For
    // 0xDE414A69 the shift gives 0xDE414 and the mask leaves 4.
    EXPECT_EQ(id.getWord2() >> 12 & 0xF, 4u);  // a version-4 identifier

    // printDeclaration isn't told the size, so the array has to hold the longest form used here:
    // 77 characters and the terminator.
    char text[128];
    FUID(kFUnknownIID).printDeclaration(text, 2);
    EXPECT_STREQ(text, "FUID (0x00000000, 0x00000000, 0xC0000000, 0x00000046)");
    // The number picks the form of the declaration: 2 gave a constructor call, 7 gives the macro
    // with the same four words.
    FUID(kFUnknownIID).printDeclaration(text, 7);
    EXPECT_STREQ(text, "DECLARE_CLASS_IID (Interface, 0x00000000, 0x00000000, 0xC0000000, 0x00000046)");
}
