/*
 * Checks that a credential reaches the settings in sealed form and that load() answers with an
 * empty string for a value it cannot open. The fixture installs a file-backed key store in a
 * temporary directory of its own, and the tests go through store() and load() while reading or
 * overwriting the raw setting beside them. The settings singleton is reset before and after each
 * test, so no value is carried from one test to the next.
 */
#include "app/ProtectedCredential.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "engine/platform/UserDefault.h"
#include "platform/KeyStore.h"
#include "tests/support/SaveDirFixture.h"
#include "util/Crypto.h"

namespace {

class ProtectedCredentialTest : public testing_support::SaveDirTest {
protected:
    void SetUp() override {
        SaveDirTest::SetUp();
        engine::UserDefault::resetInstance();
        store_ = std::make_unique<FileKeyStore>(keys_.file("keys"));
        setKeyStore(store_.get());
    }
    void TearDown() override {
        // setKeyStore holds a raw pointer, so it is cleared here, before the fixture's destructor
        // frees store_.
        setKeyStore(nullptr);
        engine::UserDefault::resetInstance();
        SaveDirTest::TearDown();
    }
    std::string stored() {
        return engine::UserDefault::getInstance().getStringForKey("PLAYER_SERVER_PASSWORD");
    }
    void setStored(const std::string& text) {
        engine::UserDefault::getInstance().setStringForKey("PLAYER_SERVER_PASSWORD", text);
    }

    testing_support::TempDir keys_;
    std::unique_ptr<FileKeyStore> store_;
};

TEST_F(ProtectedCredentialTest, TheCredentialIsStoredSealedAndReadBackAfterARestart) {
    ASSERT_TRUE(ProtectedCredential::store("pw-0123456789"));
    const std::string text = stored();
    // rfind with position 0 can match only at the very start, so a result of 0 means the text has
    // the version prefix.
    ASSERT_EQ(text.rfind("1:", 0), 0u);
    EXPECT_EQ(text.find("pw-0123456789"), std::string::npos);
    // Encoding alone would pass the search for the plain text, so the Base64 form is ruled out
    // too.
    EXPECT_EQ(text.find(encodeBase64("pw-0123456789")), std::string::npos);
    EXPECT_FALSE(logs().mentions("pw-0123456789"));
    EXPECT_FALSE(logs().mentions(text));

    engine::UserDefault::resetInstance();  // read again from the flushed file
    EXPECT_EQ(ProtectedCredential::load(), "pw-0123456789");

    ASSERT_TRUE(ProtectedCredential::store(""));
    EXPECT_EQ(stored(), "");
    EXPECT_EQ(ProtectedCredential::load(), "");
}

TEST_F(ProtectedCredentialTest, ATamperedOrForeignValueCountsAsEmpty) {
    ASSERT_TRUE(ProtectedCredential::store("pw-abc"));
    const std::string good = stored();
    std::string flipped = good;
    // Turns 'A' into 'B' and anything else into 'A', so the character surely changes while the
    // length stays the same.
    flipped[good.size() / 2] = flipped[good.size() / 2] == 'A' ? 'B' : 'A';
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"one flipped character", flipped},
        {"another version", "2:" + good.substr(2)},
        {"no version", good.substr(2)},
        {"bad Base64", "1:@@@@"},
        {"sealed for another setting", ProtectedCredential::sealFor("OTHER_SETTING", "pw-abc")},
        {"the plain credential", "pw-abc"},
    };
    for (const Case& c : cases) {
        setStored(c.text);
        EXPECT_EQ(ProtectedCredential::load(), "") << c.what;
    }
    // The good value must load again first, which shows that the cases failed on their text and
    // not on a lost key.
    setStored(good);
    EXPECT_EQ(ProtectedCredential::load(), "pw-abc");
    ASSERT_EQ(std::remove(keys_.file("keys").c_str()), 0);
    EXPECT_EQ(ProtectedCredential::load(), "") << "the key file is gone";
    EXPECT_FALSE(logs().mentions("pw-abc"));
}

}  // namespace
