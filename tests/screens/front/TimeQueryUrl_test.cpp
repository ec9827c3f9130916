/*
 * Checks that timeQueryUrl joins the address, the query text and the current server time, in that
 * order. The time is the fixture clock's wall time plus GameData's serverTimeOffset, printed with
 * six decimals after rounding to single precision. GameData is reset around each test so that an
 * offset set in one doesn't reach the next.
 */
#include "screens/front/TimeQueryUrl.h"

#include <gtest/gtest.h>

#include "app/GameData.h"
#include "tests/support/EngineFixture.h"

namespace {

class TimeQueryUrlTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        GameData::resetInstance();
    }
    void TearDown() override {
        GameData::resetInstance();
        EngineFixture::TearDown();
    }
};

TEST_F(TimeQueryUrlTest, AppendsTheServerTimeAsASinglePrecisionFloat) {
    struct Case {
        double wall;
        float offset;
        const char* address;
        const char* query;
        const char* expected;
    };
    // Single precision moves in 128 s steps near 1.7e9 s: 1700000250 rounds to 1700000256.
    const Case cases[] = {
        {1700000250.0, 0.0f, "http://h/vip.html", "?t=", "http://h/vip.html?t=1700000256.000000"},
        {1700000000.0, 0.0f, "http://h/a", "?time=", "http://h/a?time=1700000000.000000"},
        {1700000000.0, 128.0f, "http://h/a", "?t=", "http://h/a?t=1700000128.000000"},
        {1700000000.0, 0.0f, "http://h/a?lang=2", "?t=", "http://h/a?lang=2?t=1700000000.000000"},
        {1700000000.0, 0.0f, "", "?t=", "?t=1700000000.000000"},
    };
    for (const Case& c : cases) {
        // Clock and offset are shared by the cases, so each pass sets both.
        clock().setWallStart(c.wall);
        GameData::getInstance()->serverTimeOffset = c.offset;
        EXPECT_EQ(timeQueryUrl(c.address, c.query), c.expected) << c.address << " at " << c.wall;
    }
}

TEST_F(TimeQueryUrlTest, FollowsTheVirtualClock) {
    clock().setWallStart(1700000000.0);
    const std::string before = timeQueryUrl("u", "?t=");
    // 1700000200 lies 72 above 1700000128 and 56 below 1700000256, so it rounds up to the latter.
    clock().advance(200.0);  // past the next 128 s step
    EXPECT_EQ(before, "u?t=1700000000.000000");
    EXPECT_EQ(timeQueryUrl("u", "?t="), "u?t=1700000256.000000");
}

}  // namespace
