/*
 * Seals a short text and opens it again, then checks that altered inputs are refused. One sealed
 * value made at the start supplies the altered copies below, so the first steps use ASSERT and
 * stop the test if they fail.
 */
#include "util/Aead.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kKey(32, '\x5a');

TEST(Aead, SealOpensOnlyWithTheSameKeyAndAssociatedData) {
    std::string sealed, plain;
    ASSERT_TRUE(aead::seal(kKey, "secret-token", "SETTING", sealed));
    // The nonce, as many ciphertext bytes as the 12 characters of the text, and the tag.
    EXPECT_EQ(sealed.size(), aead::kNonceSize + 12 + aead::kTagSize);
    EXPECT_EQ(sealed.find("secret-token"), std::string::npos);
    ASSERT_TRUE(aead::open(kKey, sealed, "SETTING", plain));
    EXPECT_EQ(plain, "secret-token");

    std::string again;
    ASSERT_TRUE(aead::seal(kKey, "secret-token", "SETTING", again));
    EXPECT_NE(again.substr(0, aead::kNonceSize), sealed.substr(0, aead::kNonceSize))
        << "a fresh nonce each time";

    struct Case {
        const char* what;
        std::string key, sealed, associated;
    };
    std::string flipped = sealed;
    flipped[aead::kNonceSize + 3] ^= 0x01;
    std::string tagFlipped = sealed;
    tagFlipped.back() ^= 0x80;
    const Case refused[] = {
        {"another key", std::string(32, '\x5b'), sealed, "SETTING"},
        {"other associated data", kKey, sealed, "OTHER"},
        {"a changed ciphertext byte", kKey, flipped, "SETTING"},
        {"a changed tag", kKey, tagFlipped, "SETTING"},
        {"cut short", kKey, sealed.substr(0, aead::kNonceSize + aead::kTagSize - 1), "SETTING"},
        {"a short key", std::string(16, 'k'), sealed, "SETTING"},
    };
    for (const Case& c : refused) {
        // Old text in the output shows that a refused open clears it.
        plain = "stale";
        EXPECT_FALSE(aead::open(c.key, c.sealed, c.associated, plain)) << c.what;
        EXPECT_TRUE(plain.empty()) << c.what;
    }
    // One byte short of the key length used above. The output still holds the first sealed value,
    // so finding it empty shows that a refused seal clears it.
    EXPECT_FALSE(aead::seal(std::string(31, 'k'), "x", "", sealed));
    EXPECT_TRUE(sealed.empty());
}

}  // namespace
