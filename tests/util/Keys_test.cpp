/*
 * Checks how keys are parsed, installed, reset and loaded from settings. The current keys are
 * shared by the whole process: they begin as defaults, change through an install or loadSettings,
 * and return to the defaults on reset. Editing a setting alone changes no key until the next load.
 */
#include "util/Keys.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/platform/UserDefault.h"
#include "tests/support/SaveDirFixture.h"

namespace {

TEST(KeysTest, ParsesAndFormatsHexKeys) {
    const auto key = keys::parseKey("0102040810204080FFFEFCF8f0e0c080");
    ASSERT_TRUE(key.has_value());
    // Each group of eight digits becomes one word with its first digit highest, so "01020408"
    // gives 0x01020408.
    EXPECT_EQ((*key)[0], 0x01020408u);
    EXPECT_EQ((*key)[3], 0xf0e0c080u);
    EXPECT_EQ(keys::formatKey(*key), "0102040810204080fffefcf8f0e0c080");
    // The refused texts are empty, too short, one digit too long at 33, and 32 characters ending
    // in a non-hex letter.
    for (const char* bad :
         {"", "0102", "0102040810204080fffefcf8f0e0c0801", "0102040810204080fffefcf8f0e0c08g"}) {
        EXPECT_FALSE(keys::parseKey(bad).has_value()) << bad;
    }
}

TEST(KeysTest, InstalledKeysReplaceTheDefaultsUntilReset) {
    const xxtea::Key mine{1, 2, 3, 4};
    keys::installSaveFileKey(mine);
    keys::installConfigKey(mine);
    keys::installBteaKeyText("mine");
    EXPECT_EQ(keys::saveFileKey(), mine);
    EXPECT_EQ(keys::configKey(), mine);
    EXPECT_EQ(keys::bteaKeyText(), "mine");
    // Without this the installed keys would stay in force for later tests in the same process.
    keys::reset();
    EXPECT_EQ(keys::saveFileKey(), keys::defaultSaveFileKey());
    EXPECT_EQ(keys::configKey(), keys::defaultConfigKey());
    EXPECT_EQ(keys::bteaKeyText(), keys::defaultBteaKeyText());
    EXPECT_NE(keys::defaultSaveFileKey(), keys::defaultConfigKey());
}

}  // namespace

namespace {

class KeysLaunchTest : public testing_support::SaveDirTest {};

// What launch sees: settings written by an earlier run sit in the writable directory's store, and the
// keys follow them only from the loadSettings call on.
TEST_F(KeysLaunchTest, SettingsFromAnEarlierRunApplyOnceLoaded) {
    // Lower case, because formatKey writes lower case and the text is compared as it stands.
    const std::string hex = "00112233445566778899aabbccddeeff";
    auto& settings = engine::UserDefault::getInstance();
    settings.setStringForKey(keys::kConfigKeySetting, hex);
    settings.setStringForKey(keys::kBteaKeySetting, "earlier run");
    ASSERT_TRUE(settings.flush());
    // Dropping the instance after the flush makes the next access read the stored file instead of
    // values still in memory.
    engine::UserDefault::resetInstance();

    EXPECT_EQ(keys::configKey(), keys::defaultConfigKey());
    EXPECT_EQ(keys::bteaKeyText(), keys::defaultBteaKeyText());
    keys::loadSettings();
    EXPECT_EQ(keys::formatKey(keys::configKey()), hex);
    EXPECT_EQ(keys::bteaKeyText(), "earlier run");
    EXPECT_EQ(keys::saveFileKey(), keys::defaultSaveFileKey());  // absent: the default

    // A later change waits for the next load; an emptied setting brings the default back.
    engine::UserDefault::getInstance().setStringForKey(keys::kBteaKeySetting, "");
    EXPECT_EQ(keys::bteaKeyText(), "earlier run");
    keys::loadSettings();
    EXPECT_EQ(keys::bteaKeyText(), keys::defaultBteaKeyText());
    // The config setting is still stored, so the second load yields the same key.
    EXPECT_EQ(keys::formatKey(keys::configKey()), hex);
}

}  // namespace
