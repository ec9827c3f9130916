/*
 * Checks the block cipher against known answers and then the two layers built on it. oldbtea and
 * bteaLocal work in place with the save-file key and leave bytes that do not fill a word
 * untouched, while btea allocates a new block that records the payload length in front. The keys
 * are process-wide, so a test that installs one affects whatever runs later until the fixture's
 * TearDown resets them. The tests for damaged blocks rebuild a block by hand, because just a
 * correctly enciphered one reaches the check of the recorded length.
 */
#include "util/Xxtea.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "util/Keys.h"

namespace {

// Reads two digits per byte and drops an odd last digit; text that does not begin with a hex digit
// makes std::stoul throw.
std::vector<unsigned char> fromHex(const std::string& hex) {
    std::vector<unsigned char> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<unsigned char>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

xxtea::Key keyFromHex(const std::string& hex) {
    const auto bytes = fromHex(hex);
    return xxtea::keyFromText(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

struct Vector {
    const char* key;
    const char* plain;
    const char* cipher;
};

// Known answers of the published cipher (key and data as little-endian words, written as bytes).
const Vector kVectors[] = {
    {"00000000000000000000000000000000", "0000000000000000", "ab043705808c5d57"},
    {"0102040810204080fffefcf8f0e0c080", "0000000000000000", "d1e78be2c746728a"},
    {"9e3779b99b9773e9b979379e6b695156", "ffffffffffffffff", "67ed0ea8e8973fc5"},
    {"0102040810204080fffefcf8f0e0c080", "fffefcf8f0e0c080", "8c3707c01c7fccc4"},
    {"0102040810204080fffefcf8f0e0c080", "000102030405060708090a0b", "20917ccab64e88e2f5133e94"},
    {"9e3779b99b9773e9b979379e6b695156", "000102030405060708090a0b", "3e61536e7bb371fb8b79d43a"},
    {"0102040810204080fffefcf8f0e0c080", "0102040810204080fffefcf8f0e0c080",
     "690342f45054a708c475c91db77761bc"},
    {"9e3779b99b9773e9b979379e6b695156", "ffffffffffffffffffffffffffffffff",
     "a300fbfde09efb695f38b2ee582eb465"},
};

class XxteaTest : public ::testing::Test {
protected:
    // A key left installed would change the result of SaveFileKeyDefaultIsStable, which relies on
    // the built-in one.
    void TearDown() override { keys::reset(); }
};

TEST_F(XxteaTest, MatchesKnownAnswersAndInvertsThem) {
    for (const Vector& v : kVectors) {
        SCOPED_TRACE(std::string(v.key) + " / " + v.plain);
        keys::installSaveFileKey(keyFromHex(v.key));
        auto data = fromHex(v.plain);
        oldbtea(data.data(), data.size(), true, false);
        EXPECT_EQ(data, fromHex(v.cipher));
        // The same buffer is turned back in place, so each row tests both directions with one key.
        bteaLocal(data.data(), data.size());
        EXPECT_EQ(data, fromHex(v.plain));
    }
}

TEST_F(XxteaTest, ConfigurationKeyGoesThroughTheSameCore) {
    const Vector& v = kVectors[6];
    auto data = fromHex(v.plain);
    // Deciphering data that was never enciphered is legal, as the cipher maps blocks one to one.
    // Running it first proves the inverse in the opposite order to the test above.
    xxtea::decipherBytes(data.data(), data.size(), keyFromHex(v.key));
    xxtea::encipherBytes(data.data(), data.size(), keyFromHex(v.key));
    EXPECT_EQ(data, fromHex(v.plain));
    xxtea::encipherBytes(data.data(), data.size(), keyFromHex(v.key));
    EXPECT_EQ(data, fromHex(v.cipher));
}

TEST_F(XxteaTest, TrailingBytesAreNeverTouched) {
    // 14 bytes hold three whole words, 12 bytes, and two left over.
    std::vector<unsigned char> data(14);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 7 + 1);
    const auto original = data;
    oldbtea(data.data(), data.size(), true);
    EXPECT_NE(std::vector<unsigned char>(data.begin(), data.begin() + 12),
              std::vector<unsigned char>(original.begin(), original.begin() + 12));
    EXPECT_EQ(data[12], original[12]);
    EXPECT_EQ(data[13], original[13]);

    // The 12 enciphered bytes are exactly what a 12-byte block gives.
    std::vector<unsigned char> twelve(original.begin(), original.begin() + 12);
    oldbtea(twelve.data(), twelve.size(), true);
    EXPECT_EQ(twelve, std::vector<unsigned char>(data.begin(), data.begin() + 12));

    bteaLocal(data.data(), data.size());
    EXPECT_EQ(data, original);
}

TEST_F(XxteaTest, FewerThanTwoWordsPassInTheClear) {
    // The cipher needs two words. Seven bytes are one whole word and three spare bytes, so they
    // are still too short and come back as they went in.
    for (std::size_t length : {0u, 1u, 4u, 7u}) {
        std::vector<unsigned char> data(length, 0x5A);
        const auto original = data;
        oldbtea(data.data(), data.size(), true);
        EXPECT_EQ(data, original) << length;
        bteaLocal(data.data(), data.size());
        EXPECT_EQ(data, original) << length;
    }
}

TEST_F(XxteaTest, SaveFileKeyDefaultIsStable) {
    // Existing saves depend on the built-in key: a changed default would make them unreadable.
    std::vector<unsigned char> data(16, 0);
    // No key is installed here, so the result comes from the default.
    oldbtea(data.data(), data.size(), true);
    EXPECT_EQ(data, fromHex("90338b32b173b1fa43be4fb8345a633d"));
}

TEST_F(XxteaTest, BlockFormRoundTripsEveryLength) {
    for (std::size_t length = 1; length <= 64; ++length) {
        std::vector<unsigned char> data(length);
        for (std::size_t i = 0; i < length; ++i) data[i] = static_cast<unsigned char>(i * 31 + length);
        std::size_t sealedLength = 0;
        unsigned char* sealed = btea(data.data(), length, &sealedLength, true);
        ASSERT_NE(sealed, nullptr);
        // One word for the length, then the payload padded to whole words: 5 bytes give 4 + 8 =
        // 12. Even a single byte gives 8, the two words the cipher needs.
        EXPECT_EQ(sealedLength, 4 + (length + 3) / 4 * 4);
        std::size_t openedLength = 0;
        unsigned char* opened = btea(sealed, sealedLength, &openedLength, false);
        ASSERT_NE(opened, nullptr) << length;
        EXPECT_EQ(std::vector<unsigned char>(opened, opened + openedLength), data);
        // Both blocks come from new[] and belong to the caller.
        delete[] sealed;
        delete[] opened;
    }
}

TEST_F(XxteaTest, BlockFormRefusesBlocksThatDoNotFit) {
    // 99 is a marker: a refusal has to reset the length to 0, not just return null.
    std::size_t outLength = 99;
    EXPECT_EQ(btea(nullptr, 0, &outLength, true), nullptr);
    EXPECT_EQ(outLength, 0u);

    const std::string text = "ten bytes!";
    std::size_t sealedLength = 0;
    unsigned char* sealed =
        btea(reinterpret_cast<const unsigned char*>(text.data()), text.size(), &sealedLength, true);
    ASSERT_NE(sealed, nullptr);
    std::vector<unsigned char> block(sealed, sealed + sealedLength);
    delete[] sealed;

    // Not whole words, too short, or a recorded length far beyond the block.
    for (std::size_t cut : {std::size_t{1}, std::size_t{4}, block.size() - 4}) {
        outLength = 99;
        EXPECT_EQ(btea(block.data(), block.size() - cut, &outLength, false), nullptr) << cut;
        EXPECT_EQ(outLength, 0u);
    }
    std::vector<uint32_t> words(block.size() / 4);
    for (std::size_t i = 0; i < words.size(); ++i) {
        // Words are little-endian. The top byte is widened to unsigned first, because shifting it
        // as an int could reach the sign bit.
        words[i] =
            block[4 * i] | block[4 * i + 1] << 8 | block[4 * i + 2] << 16 | uint32_t{block[4 * i + 3]} << 24;
    }
    const std::string keyText = keys::bteaKeyText();
    const xxtea::Key key = xxtea::keyFromText(keyText.data(), keyText.size());
    xxtea::decipherWords(words.data(), words.size(), key);
    // With three payload words, lengths 9 to 12 are consistent. Here 0 and 8 would need fewer
    // words, 13 one more, and the last is near the top of the range, where careless rounding up
    // could wrap. Re-enciphering lets the forged length survive deciphering.
    for (uint32_t forged : {0u, 13u, 8u, 0xFFFFFFF0u}) {
        auto copy = words;
        copy[0] = forged;
        xxtea::encipherWords(copy.data(), copy.size(), key);
        std::vector<unsigned char> bytes(copy.size() * 4);
        for (std::size_t i = 0; i < copy.size(); ++i) {
            for (int b = 0; b < 4; ++b) bytes[4 * i + b] = static_cast<unsigned char>(copy[i] >> (8 * b));
        }
        outLength = 99;
        EXPECT_EQ(btea(bytes.data(), bytes.size(), &outLength, false), nullptr) << forged;
        EXPECT_EQ(outLength, 0u);
    }
}

TEST_F(XxteaTest, BlockFormDependsOnTheKeyText) {
    const unsigned char data[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::size_t lengthA = 0, lengthB = 0;
    unsigned char* a = btea(data, sizeof data, &lengthA, true);
    // The first block is already sealed with the old text, so from here on the key is the sole
    // difference between the two calls.
    keys::installBteaKeyText("another key text");
    unsigned char* b = btea(data, sizeof data, &lengthB, true);
    // The length depends on the payload alone, which makes the comparison of contents below
    // meaningful.
    ASSERT_EQ(lengthA, lengthB);
    EXPECT_NE(std::vector<unsigned char>(a, a + lengthA), std::vector<unsigned char>(b, b + lengthB));
    delete[] a;
    delete[] b;
}

}  // namespace
