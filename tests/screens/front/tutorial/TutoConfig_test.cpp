/*
 * Checks how a tutorial step record is built, by the three factories from plain arguments and by
 * the reader from a keyed object. Nearly every field gets its own value, so two arguments or keys
 * mixed up show as a mismatch. The remaining tests cover the reader's tolerance: absent keys leave
 * defaults, a null object gives no record, and a position or rectangle with the wrong number of
 * parts reads as empty.
 */
#include "screens/front/tutorial/TutoConfig.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/screens/front/tutorial/TutorialWorld.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/JsonConfig.h"

namespace {

using testing_support::amf;

class TutoConfigTest : public testing_support::EngineFixture {};

// The three factories differ in what they leave out. createTuto2 takes both rectangles,
// createTuto1 takes one and uses it for both screens, and createTuto also drops the click event,
// which stays empty.
TEST_F(TutoConfigTest, TheFactoriesFillEveryField) {
    TutoConfig* both =
        TutoConfig::createTuto2("N", "D", "h.png", "E", "C", 1, 2, 3, engine::Point(4, 5),
                                engine::Rect(6, 7, 8, 9), engine::Rect(10, 11, 12, 13), 14, 15);
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(both->gid, 0);
    EXPECT_EQ(both->name, "N");
    EXPECT_EQ(both->desc, "D");
    EXPECT_EQ(both->headName, "h.png");
    EXPECT_EQ(both->eventName, "E");
    EXPECT_EQ(both->clickEventName, "C");
    EXPECT_EQ(both->headType, 1);
    EXPECT_EQ(both->hotType, 2);
    EXPECT_EQ(both->handType, 3);
    EXPECT_EQ(both->talkPosition, engine::Point(4, 5));
    // No factory call here passes a talk position for the tall screen, so it keeps its default;
    // the reader below does fill it.
    EXPECT_EQ(both->talkPosition5, engine::Point());
    EXPECT_EQ(both->hotRect, engine::Rect(6, 7, 8, 9));
    EXPECT_EQ(both->hotRect5, engine::Rect(10, 11, 12, 13));
    EXPECT_EQ(both->clientStage, 14);
    EXPECT_EQ(both->showSkip, 15);

    TutoConfig* one = TutoConfig::createTuto1("N", "D", "h.png", "E", "C", 1, 2, 3, engine::Point(4, 5),
                                              engine::Rect(6, 7, 8, 9), 14, 0);
    EXPECT_EQ(one->clickEventName, "C");
    EXPECT_EQ(one->hotRect5, engine::Rect(6, 7, 8, 9)) << "the tall screen shares the rectangle";

    TutoConfig* plain = TutoConfig::createTuto("N", "D", "h.png", "E", 1, 2, 3, engine::Point(4, 5),
                                               engine::Rect(6, 7, 8, 9), 14, 0);
    EXPECT_EQ(plain->clickEventName, "");
    EXPECT_EQ(plain->eventName, "E");
    EXPECT_EQ(plain->hotRect5, engine::Rect(6, 7, 8, 9));
}

// The normal and tall variants have different coordinates, such as y 240 against 284, so reading
// one key into both fields would fail.
TEST_F(TutoConfigTest, TheReaderTakesEveryKey) {
    TutoConfig* step = TutoConfig::generateByAmf(amf(R"({
        "gid": 7, "name": "TOTU_WENDY", "desc": "totuDialogConfig:content:1", "eventName": "SHOW_HOME_VIEW",
        "headType": 2, "hotType": 3, "handType": 4, "talkPosition": "0,240", "hotRect": "8,432,25,25",
        "talkPosition5": "0,284", "hotRect5": "8,520,25,25", "headName": "tutoAva1.png",
        "clickEventName": "SHOW_HOME_SHOP_VIEW", "showSkip": 1, "clientStage": 210})"));
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->gid, 7);
    EXPECT_EQ(step->name, "TOTU_WENDY");
    EXPECT_EQ(step->desc, "totuDialogConfig:content:1");
    EXPECT_EQ(step->eventName, "SHOW_HOME_VIEW");
    EXPECT_EQ(step->headType, 2);
    EXPECT_EQ(step->hotType, 3);
    EXPECT_EQ(step->handType, 4);
    EXPECT_EQ(step->talkPosition, engine::Point(0, 240));
    EXPECT_EQ(step->hotRect, engine::Rect(8, 432, 25, 25));
    EXPECT_EQ(step->talkPosition5, engine::Point(0, 284));
    EXPECT_EQ(step->hotRect5, engine::Rect(8, 520, 25, 25));
    EXPECT_EQ(step->headName, "tutoAva1.png");
    EXPECT_EQ(step->clickEventName, "SHOW_HOME_SHOP_VIEW");
    EXPECT_EQ(step->showSkip, 1);
    EXPECT_EQ(step->clientStage, 210);
}

// One present key is enough to get a record.
TEST_F(TutoConfigTest, AbsentKeysKeepTheDefaultsAndNullGivesNoRecord) {
    TutoConfig* step = TutoConfig::generateByAmf(amf(R"({"hotType": 10})"));
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->hotType, 10);
    EXPECT_EQ(step->name, "");
    EXPECT_EQ(step->talkPosition, engine::Point());
    EXPECT_EQ(step->hotRect, engine::Rect());
    EXPECT_EQ(step->clientStage, 0);

    EXPECT_EQ(TutoConfig::generateByAmf(nullptr), nullptr);
    // Null comes in two forms: no pointer at all, and a real object that holds the null value. The
    // ASSERT makes sure the second form is really being tested.
    orn::OrnASObject* null = amf("null");
    ASSERT_NE(null, nullptr);
    EXPECT_EQ(TutoConfig::generateByAmf(null), nullptr);
}

struct PositionCase {
    const char* text;
    engine::Point expected;
};

// A position needs exactly two parts. A fraction is cut off, so "12.5,7" gives (12, 7), while "5"
// and "1,2,3" give the empty point instead of a partly filled one.
TEST_F(TutoConfigTest, PositionsAreTwoDecimalIntegers) {
    for (const PositionCase& c : {PositionCase{"40,-3", {40, -3}}, PositionCase{"12.5,7", {12, 7}},
                                  PositionCase{"5", {}}, PositionCase{"1,2,3", {}}, PositionCase{"", {}}}) {
        SCOPED_TRACE(c.text);
        // The same text goes under both keys, so the normal and the tall field are held to one
        // rule.
        TutoConfig* step = TutoConfig::generateByAmf(
            amf(std::string(R"({"talkPosition": ")") + c.text + R"(", "talkPosition5": ")" + c.text + "\"}"));
        ASSERT_NE(step, nullptr);
        EXPECT_EQ(step->talkPosition, c.expected);
        EXPECT_EQ(step->talkPosition5, c.expected);
    }
}

struct RectCase {
    const char* text;
    engine::Rect expected;
};

// Unlike positions, rectangles keep their fractions: "2.5,4,60,0.5" stays as written. Three or
// five parts give an empty rectangle; nothing is padded or cut to four.
TEST_F(TutoConfigTest, RectanglesAreFourDecimalNumbers) {
    for (const RectCase& c : {RectCase{"2.5,4,60,0.5", {2.5f, 4, 60, 0.5f}}, RectCase{"1,2,3", {}},
                              RectCase{"1,2,3,4,5", {}}, RectCase{"", {}}}) {
        SCOPED_TRACE(c.text);
        TutoConfig* step = TutoConfig::generateByAmf(
            amf(std::string(R"({"hotRect": ")") + c.text + R"(", "hotRect5": ")" + c.text + "\"}"));
        ASSERT_NE(step, nullptr);
        EXPECT_EQ(step->hotRect, c.expected);
        EXPECT_EQ(step->hotRect5, c.expected);
    }
}

}  // namespace
