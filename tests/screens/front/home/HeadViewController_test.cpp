// The head bar in the booted main scene: the player values and their guards, the one-second stamina
// countdown on the virtual clock, and its touch rules through the dispatcher.
#include "screens/front/home/HeadViewController.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/GameData.h"
#include "app/HelloWorld.h"
#include "data/SystemConfig.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItem.h"
#include "tests/screens/front/home/HomeFixture.h"
#include "tests/support/SceneQuery.h"
#include "tests/support/ScreenFixture.h"
#include "tests/support/TouchInjector.h"
#include "tests/support/WidgetActions.h"
#include "ui/kit/CustomerProgress.h"
#include "ui/kit/QFImageSprite.h"

namespace home_test {
namespace {

// Sets up player, hero and config values, makes the head bar refresh and reads its labels and bars
// back. A refresh comes in two ways: at once through the PLAYER_INFO_CHANGE notification, or
// through the bar's own one-second update, reached by stepping frames. Stamina is not set directly
// but follows from the time passed since the hero's lrStaminaTime, one point per period, so those
// tests move the clock. Values have to be in place before the refresh that is to show them.
GameData* game() {
    return GameData::getInstance();
}

// The bar is filled by narrowing its texture rectangle, so the shown width over the full width is
// the fraction: 0.9 for 9 of 10.
float filled(const CustomerProgress* bar) {
    return bar->getBar()->getTextureRect().size.width / bar->getFullRect().size.width;
}

// A missing label yields a text that fails the comparison readably instead of a crash on null.
std::string textOf(const engine::LabelTTF* label) {
    return label ? label->getString() : "(no label)";
}

class HeadBar : public HomeFixture {
protected:
    // Seconds for one stamina point, so a hero with a maximum of 10 fills up in 3000 s.
    static constexpr int kPeriod = 300;

    void SetUp() override {
        HomeFixture::SetUp();
        // A fatal failure in the base SetUp only leaves that function; without this check the code
        // below would use a scene that may not exist.
        if (HasFatalFailure()) return;
        // Heroes of 10 stamina at every level, a maximum level of 50 and 100 experience per level.
        setSectionJson("PlayerHeroConfig", R"([
            {"gid": 1001, "hcid": 1011, "select": 1, "stamina": 10, "staminaGR": 1, "maxLv": 50},
            {"gid": 1002, "hcid": 1012, "select": 1, "stamina": 10, "staminaGR": 1, "maxLv": 50}])");
        Json::Value growth(Json::arrayValue);
        // Every level has growth factor 1.0, which keeps the maximum stamina at 10 whatever level
        // a test gives the hero.
        for (int level = 1; level <= 60; ++level) {
            Json::Value row(Json::objectValue);
            row["gid"] = level;
            row["values"].append(1.0);
            growth.append(row);
        }
        setSection("GrowthSimConfig", growth);
        setSectionJson("PlayerHeroExpSheetConfig",
                       R"([{"gid": 1, "maxExp": 100}, {"gid": 20, "maxExp": 800}])");
        game()->systemConfig->staRPS = kPeriod;
        ASSERT_NE(hero(), nullptr);
        // Confirms that the replaced sections are in effect, since the countdown numbers in the
        // tests rest on a maximum of 10.
        ASSERT_EQ(hero()->maxStamine(), 10);
    }

    // Frames until the next one-second update has run (it rewrites the countdown).
    void untilUpdate() {
        // The placeholder is a text the update never writes, so its disappearance marks the
        // update. This relies on the text being rewritten even at full stamina, when the label is
        // hidden.
        head()->getCountdownLabel()->setString("--");
        for (int frame = 0; frame < 90 && textOf(head()->getCountdownLabel()) == "--"; ++frame) frames(1);
        ASSERT_NE(textOf(head()->getCountdownLabel()), "--") << "no update within 1.5 s";
    }
    // Moves the clock to half a second past a whole second right after an update, and sets the
    // stamina clock so that `elapsed` whole seconds have passed at the next update.
    void elapsedAtNextUpdate(int elapsed) {
        untilUpdate();
        // Example: with the clock at 1000.2 after an update it is set to 1000.5, and the next
        // update falls near 1001.5, which is whole second 1001. lrStaminaTime becomes 1001 -
        // elapsed, so exactly `elapsed` seconds have passed then. The half second keeps a frame
        // more or less from crossing into another whole second.
        const double whole = std::floor(game()->now());
        setNow(whole + 0.5);
        hero()->lrStaminaTime = static_cast<int>(whole) + 1 - elapsed;
        untilUpdate();
    }
};

TEST_F(HeadBar, TheCountdownShowsTheSecondsToTheNextPointAndHidesAtFullStamina) {
    // One point below full: 9 points and 125 s into the tenth.
    elapsedAtNextUpdate(9 * kPeriod + 125);
    EXPECT_EQ(hero()->stamine(), 9);
    // 9 * 300 + 125 = 2825 s give 9 points and 125 s of the next; 300 - 125 = 175 s remain, or
    // 02:55.
    EXPECT_EQ(textOf(head()->getCountdownLabel()), "02:55");
    EXPECT_TRUE(head()->getCountdownLabel()->isVisible());
    EXPECT_TRUE(head()->getCountdownCaption()->isVisible());
    EXPECT_EQ(textOf(head()->getStaminaLabel()), "9/10");
    EXPECT_FLOAT_EQ(filled(head()->getStaminaBar()), 0.9f);
    // A second later, a second less.
    untilUpdate();
    EXPECT_EQ(textOf(head()->getCountdownLabel()), "02:54");

    // 3005 s is past the 3000 s needed for all 10 points, so there is no next point to count down
    // to.
    elapsedAtNextUpdate(10 * kPeriod + 5);
    EXPECT_EQ(textOf(head()->getStaminaLabel()), "10/10");
    EXPECT_FALSE(head()->getCountdownLabel()->isVisible());
    EXPECT_FALSE(head()->getCountdownCaption()->isVisible());
    EXPECT_FLOAT_EQ(filled(head()->getStaminaBar()), 1.0f);
}

TEST_F(HeadBar, RefreshShowsThePlayerAndTheMainHero) {
    player()->name = "ABCDEFGHIJ";
    player()->money = 321;
    player()->gold = 4567;
    hero()->level = 1;
    hero()->exp = 25;
    // The assignments above do not reach the labels by themselves; the notification makes the bar
    // read them.
    postNotification("PLAYER_INFO_CHANGE");
    EXPECT_EQ(textOf(head()->getNameLabel()), "ABCDEFGHIJ");
    EXPECT_EQ(head()->getNameLabel()->getFontSize(), 16) << "10 bytes keep the size";
    EXPECT_EQ(textOf(head()->getGemsLabel()), "321");
    EXPECT_EQ(textOf(head()->getGoldLabel()), "4567");
    EXPECT_EQ(textOf(head()->getLevelLabel()), "1");
    EXPECT_EQ(textOf(head()->getExpLabel()), "25/100");
    EXPECT_FLOAT_EQ(filled(head()->getExpBar()), 0.25f);
    ASSERT_NE(head()->getHeadPicture(), nullptr);
    EXPECT_EQ(head()->getHeadPicture()->getTag(), 4);
    // The picture is found by the row's hcid, 1011, and not by its gid, 1001.
    EXPECT_TRUE(testing_support::showsTexture(head()->getHeadPicture(), "var/hero/head/1011.png"));

    player()->name = "ABCDEFGHIJK";
    postNotification("PLAYER_INFO_CHANGE");
    EXPECT_EQ(head()->getNameLabel()->getFontSize(), 10) << "11 bytes";
    // Multi-byte names count bytes.
    player()->name = "勇者之王";
    postNotification("PLAYER_INFO_CHANGE");
    // Four characters, but three bytes each in UTF-8: 12 bytes are over the limit of 10.
    EXPECT_EQ(head()->getNameLabel()->getFontSize(), 10);
}

TEST_F(HeadBar, AHeroAtItsMaximumLevelShowsMaxAndAFullBar) {
    for (int level : {50, 20}) {
        SCOPED_TRACE(level);
        // Level 50 has no experience row (0); level 20 has one.
        setSectionJson("PlayerHeroConfig",
                       R"([{"gid": 1001, "hcid": 1011, "stamina": 10, "staminaGR": 1, "maxLv": )" +
                           std::to_string(level) + "}]");
        hero()->level = level;
        hero()->exp = 30;
        postNotification("PLAYER_INFO_CHANGE");
        // At level 20 the sheet has a row of 800, yet the label must not read 30/800: reaching the
        // row's maxLv comes before the experience figures.
        EXPECT_EQ(textOf(head()->getExpLabel()), "MAX/MAX");
        EXPECT_FLOAT_EQ(filled(head()->getExpBar()), 1.0f);
        EXPECT_EQ(textOf(head()->getLevelLabel()), std::to_string(level));
    }
}

TEST_F(HeadBar, NoDivisionByAZeroMaximum) {
    // At "heroMaxLevel" below the row's "maxLv" the maximum experience is 0.
    game()->systemConfig->heroMaxLevel = 20;
    // The hero stands at the game-wide maximum of 20 but below its own maxLv of 50, so the label
    // shows figures and not MAX.
    hero()->level = 20;
    hero()->exp = 30;
    postNotification("PLAYER_INFO_CHANGE");
    EXPECT_EQ(textOf(head()->getExpLabel()), "30/0");
    // A maximum of 0 counts as full, since 30 / 0 would give the bar no usable width.
    EXPECT_FLOAT_EQ(filled(head()->getExpBar()), 1.0f);
    // More experience than the level holds stays a full bar.
    game()->systemConfig->heroMaxLevel = 99;
    // With the game-wide limit out of the way, level 20 has its 800 again; 900 / 800 = 1.125 must
    // be held at 1.
    hero()->exp = 900;
    postNotification("PLAYER_INFO_CHANGE");
    EXPECT_EQ(textOf(head()->getExpLabel()), "900/800");
    EXPECT_FLOAT_EQ(filled(head()->getExpBar()), 1.0f);
    // A maximum stamina of 0.
    setSectionJson("PlayerHeroConfig", R"([{"gid": 1001, "hcid": 1011, "stamina": 0, "maxLv": 50}])");
    postNotification("PLAYER_INFO_CHANGE");
    EXPECT_EQ(textOf(head()->getStaminaLabel()), "0/0");
    EXPECT_FLOAT_EQ(filled(head()->getStaminaBar()), 1.0f);
    // The notification and the one-second update both set the stamina bar, so the zero maximum is
    // tried through each.
    untilUpdate();
    EXPECT_FLOAT_EQ(filled(head()->getStaminaBar()), 1.0f);
}

TEST_F(HeadBar, APlayerWithoutHeroesShowsItsOwnValuesAndTheUpdateRunsOn) {
    player()->heroes->removeAllObjects();
    player()->name = "Nobody";
    player()->money = 7;
    player()->gold = 8;
    postNotification("PLAYER_INFO_CHANGE");
    EXPECT_EQ(textOf(head()->getNameLabel()), "Nobody");
    EXPECT_EQ(textOf(head()->getGemsLabel()), "7");
    EXPECT_EQ(textOf(head()->getGoldLabel()), "8");
    EXPECT_EQ(textOf(head()->getLevelLabel()), "");
    EXPECT_EQ(textOf(head()->getExpLabel()), "");
    EXPECT_EQ(textOf(head()->getStaminaLabel()), "");
    head()->getCountdownLabel()->setString("--");
    // 150 frames are 2.5 s, enough for at least two updates, and none may touch the placeholder.
    frames(150);
    EXPECT_EQ(textOf(head()->getCountdownLabel()), "--") << "nothing to count without a hero";
    // Without a host player there is nothing to compare; the frames only have to run through an
    // update without a crash.
    game()->setHostPlayer(nullptr);
    frames(90);
}

TEST_F(HeadBar, TheHeadOpensTheHeroesTabUnlessTheGameIsBusy) {
    ASSERT_NE(head()->getHeadPicture(), nullptr);
    const engine::Point at = testing_support::worldCentre(head()->getHeadPicture());
    // The locked tap comes first, while the tab is still -1, so a tap that got through would show.
    game()->tabSwitchLocked = true;
    touches.tap(at);
    EXPECT_EQ(mainScene()->getCurrentTab(), -1) << "busy: the touch does nothing";
    game()->tabSwitchLocked = false;
    touches.tap(at);
    EXPECT_EQ(mainScene()->getCurrentTab(), 2);
    EXPECT_EQ(pages()->getLayerStack().size(), 1u) << "the heroes page";
}

TEST_F(HeadBar, TheVisibleCloseButtonShowsPressedAndTheScreenBelowTakesTheTouch) {
    // The button is checked hidden, shown and hidden again, with a catcher below it counting the
    // touches that pass through.
    engine::MenuItemImage* close = head()->getCloseButton();
    ASSERT_NE(close, nullptr);
    EXPECT_FALSE(close->isVisible());
    EXPECT_EQ(close->getPosition(), engine::Point(290, 400));
    auto* below = testing_support::TouchCatcher::create();
    below->setTouchPriority(-600000);
    mainScene()->addChild(below);
    const engine::Point at = testing_support::worldCentre(close);

    touches.tap(at);
    EXPECT_EQ(below->began, 1) << "a hidden button takes nothing either";
    head()->showCloseBtn(true);
    const int id = touches.begin(at);
    // Looked at between begin and end, because the pressed look exists only while the finger is
    // down.
    EXPECT_TRUE(close->isSelected());
    // The button changes its look but does not claim the touch, so the catcher's count still
    // rises.
    EXPECT_EQ(below->began, 2);
    touches.end(id);
    head()->showCloseBtn(false);
    EXPECT_FALSE(close->isSelected());
    EXPECT_FALSE(close->isVisible());
}

TEST_F(HeadBar, TheUnboundButtonsSwitchToTheHomeTabAndPushTheirPages) {
    // Starts away from tab 0, so that the switch to the home tab can be seen.
    mainScene()->tabBarChange(3);
    // menuCallback picks the page by the sender's tag, so a bare node can stand in for either
    // button.
    engine::Node* tagged = engine::Node::create();
    tagged->setTag(1);
    head()->menuCallback(tagged);
    EXPECT_EQ(mainScene()->getCurrentTab(), 0);
    ASSERT_NE(topPage(), nullptr);
    EXPECT_EQ(topPage()->className, "SystemTipsViewController");
    EXPECT_GT(topPage()->slidIn, 0);
    tagged->setTag(2);
    head()->menuCallback(tagged);
    // Still one page: the one opened by tag 1 does not stay underneath.
    EXPECT_EQ(pages()->getLayerStack().size(), 1u);
    EXPECT_EQ(topPage(), nullptr) << "the VIP page itself";
    game()->tabSwitchLocked = true;
    tagged->setTag(1);
    head()->menuCallback(tagged);
    EXPECT_EQ(pages()->getLayerStack().size(), 1u) << "ignored while busy";
}

}  // namespace
}  // namespace home_test
