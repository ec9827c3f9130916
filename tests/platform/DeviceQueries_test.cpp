#include "platform/DeviceQueries.h"

#include <gtest/gtest.h>

#include "tests/support/SaveDirFixture.h"
#include "util/Utilities.h"

namespace {

class DeviceQueriesTest : public testing_support::SaveDirTest {};

TEST_F(DeviceQueriesTest, IdentifierIsTheDigestOfMacAndPackage) {
    host->setOptReply(101, "a4:5e:60:c2:11:07");
    host->setOptReply(117, "com.quillfen.rilo");
    EXPECT_EQ(macaddress(), "a4:5e:60:c2:11:07");
    EXPECT_EQ(uniqueDeviceIdentifier(), stringFromMD5("a4:5e:60:c2:11:07com.quillfen.rilo"));
    EXPECT_EQ(uniqueDeviceIdentifier().size(), 32u);

    host->setOptReply(101, "02:00:00:00:00:00");
    EXPECT_EQ(uniqueDeviceIdentifier(), "");
    EXPECT_FALSE(isIPad());
    EXPECT_FALSE(ISRetina());
}

}  // namespace
