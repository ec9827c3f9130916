#include "util/Keys.h"

#include <gtest/gtest.h>

namespace {

TEST(KeysTest, ParsesAndFormatsHexKeys) {
    const auto key = keys::parseKey("0102040810204080FFFEFCF8f0e0c080");
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ((*key)[0], 0x01020408u);
    EXPECT_EQ((*key)[3], 0xf0e0c080u);
    EXPECT_EQ(keys::formatKey(*key), "0102040810204080fffefcf8f0e0c080");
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
    keys::reset();
    EXPECT_EQ(keys::saveFileKey(), keys::defaultSaveFileKey());
    EXPECT_EQ(keys::configKey(), keys::defaultConfigKey());
    EXPECT_EQ(keys::bteaKeyText(), keys::defaultBteaKeyText());
    EXPECT_NE(keys::defaultSaveFileKey(), keys::defaultConfigKey());
}

}  // namespace
