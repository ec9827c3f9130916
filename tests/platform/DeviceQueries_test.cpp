/*
 * Checks the device queries against what feeds them: the GameData singleton for screen and
 * network, and the host's replies for the MAC address and package name. The fixture resets the
 * singleton on both sides of a test, so a flag set in one does not leak into the next.
 */
#include "platform/DeviceQueries.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "app/GameData.h"
#include "tests/support/SaveDirFixture.h"
#include "util/Utilities.h"

namespace {

class DeviceQueriesTest : public testing_support::SaveDirTest {
protected:
    void SetUp() override {
        SaveDirTest::SetUp();
        GameData::resetInstance();
    }
    void TearDown() override {
        GameData::resetInstance();
        SaveDirTest::TearDown();
    }
};

TEST_F(DeviceQueriesTest, TallScreenAndWifiFollowTheGameState) {
    GameData* game = GameData::getInstance();
    EXPECT_FALSE(isIphone5());
    EXPECT_FALSE(isInWifi());
    game->tallScreen = true;
    EXPECT_TRUE(isIphone5());
    // Only the exact answer 1 means Wi-Fi.
    for (const auto& [state, wifi] :
         std::vector<std::pair<int, bool>>{{1, true}, {0, false}, {2, false}, {-1, false}}) {
        game->networkState = state;
        EXPECT_EQ(isInWifi(), wifi) << state;
    }
}

TEST_F(DeviceQueriesTest, IdentifierIsTheDigestOfMacAndPackage) {
    host->setOptReply(101, "a4:5e:60:c2:11:07");
    host->setOptReply(117, "com.quillfen.rilo");
    EXPECT_EQ(macaddress(), "a4:5e:60:c2:11:07");
    EXPECT_EQ(uniqueDeviceIdentifier(), stringFromMD5("a4:5e:60:c2:11:07com.quillfen.rilo"));
    // The two replies are joined with nothing between them, and an MD5 digest written in hex has
    // 32 characters.
    EXPECT_EQ(uniqueDeviceIdentifier().size(), 32u);

    // Only the MAC changes here. This placeholder address is not unique to a device, so the
    // identifier becomes "" and callers must cope with an empty one.
    host->setOptReply(101, "02:00:00:00:00:00");
    EXPECT_EQ(uniqueDeviceIdentifier(), "");
    EXPECT_FALSE(isIPad());
    EXPECT_FALSE(ISRetina());
}

}  // namespace
