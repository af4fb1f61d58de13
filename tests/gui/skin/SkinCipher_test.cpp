// The skin cipher: the standard's check values, the block count of the output, a round trip.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "Cast256.h"
#include "SkinCipher.h"
#include "SkinKeys.h"
#include "SkinTestEncryptor.h"

namespace {

// Turns each pair of digits into one byte, so "2342" gives 0x23, 0x42. A single digit left at the
// end is dropped.
std::vector<uint8_t> fromHex(const std::string& hex) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(uint8_t(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// The key is handed on as it is; a null key makes the cipher use kSkinDefaultKey, which the round
// trip test relies on.
std::string decipher(const std::string& input, const uint8_t* key) {
    std::istringstream in(input);
    std::ostringstream out;
    SkinCipher(key).decrypt(in, out);
    return out.str();
}

struct Vector {
    const char* key;
    const char* cipher;
};

// 128-, 192- and 256-bit keys; each ciphertext deciphers to the zero block.
const Vector kVectors[] = {
    {"2342bb9efa38542c0af75647f29f615d", "c842a08972b43d20836c91d1b7530f6b"},
    {"2342bb9efa38542cbed0ac83940ac298bac77a7717942863", "1b386c0210dcadcbdd0e41aa08a7a7e8"},
    {"2342bb9efa38542cbed0ac83940ac2988d7c47ce264908461cc1b5137ae6b604", "4f6a2038286897b9c9870136553317fa"},
};

TEST(Cast256, CheckVectorsDecipherToTheZeroBlock) {
    for (const Vector& v : kVectors) {
        std::vector<uint8_t> key = fromHex(v.key), block = fromHex(v.cipher);
        Cast256Schedule s;
        // The key length in bits follows from the text: 32 hex digits are 16 bytes, so 128 bits.
        Cast256KeySchedule(key.data(), int(key.size() * 8), s);
        // Input and output are the same buffer, so this also checks that a block can be deciphered
        // in place.
        Cast256DecryptBlock(block.data(), block.data(), s);
        EXPECT_EQ(block, std::vector<uint8_t>(16, 0)) << v.key;
        // and the test encryptor, which the skins of the tests rely on, gives the ciphertext back
        EXPECT_EQ(skintest::encipher(std::string(16, '\0'), key.data(), int(key.size() * 8)),
                  std::string(reinterpret_cast<const char*>(fromHex(v.cipher).data()), 16))
            << v.key;
    }
}

TEST(SkinCipher, WritesSixteenBytesForEveryStartedBlock) {
    // The output is rounded up to whole blocks: 17 bytes give 32, while empty input gives nothing
    // at all.
    const struct { size_t in, out; } cases[] = {{0, 0}, {1, 16}, {15, 16}, {16, 16}, {17, 32}, {32, 32}, {33, 48}};
    for (const auto& c : cases)
        EXPECT_EQ(decipher(std::string(c.in, 'x'), kSkinKey).size(), c.out) << c.in;
}

TEST(SkinCipher, LastPartialBlockIsDecipheredWithZeroPadding) {
    // 17 bytes: one full block and a second one holding a single byte, which must decipher as if
    // 15 zero bytes followed it.
    std::string input = std::string(16, 'a') + "z";
    std::string out = decipher(input, kSkinKey);
    ASSERT_EQ(out.size(), 32u);
    EXPECT_EQ(out.substr(16), decipher("z" + std::string(15, '\0'), kSkinKey));
    EXPECT_EQ(out.substr(0, 16), decipher(std::string(16, 'a'), kSkinKey));  // no chaining
}

TEST(SkinCipher, RoundTripUnderTheSkinKeyAndTheDefaultKey) {
    const std::string text = "<template background=\"bg\"><knob name=\"k\" size=\"1,2,3,4\"/></template>";
    // The text has 68 bytes, and 68 % 16 = 4, so 12 zeros bring it to 80. The outer % 16 keeps a
    // text that already fills its blocks from gaining another 16 zeros.
    std::string padded = text + std::string((16 - text.size() % 16) % 16, '\0');
    EXPECT_EQ(decipher(skintest::encipher(text, kSkinKey), kSkinKey), padded);
    EXPECT_EQ(decipher(skintest::encipher(text, kSkinDefaultKey), nullptr), padded);
    // Deciphering with a null key must fail to restore text enciphered under the skin key;
    // otherwise the check above could pass with both keys treated alike.
    EXPECT_NE(decipher(skintest::encipher(text, kSkinKey), nullptr), padded);
}

}  // namespace
