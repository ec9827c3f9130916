// The settings tab's page on the running scene: its rows under both "showReward" values, the row
// dispatcher's codes, touches beside a row's button and through a screen stacked on the page, and its
// screenshot.
#include "screens/front/settings/GameSetViewController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameData.h"
#include "app/ScreenFactory.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Layer.h"
#include "screens/front/settings/GameIntroViewController.h"
#include "screens/front/settings/GameOptionsViewController.h"
#include "screens/front/settings/GameSetViewTableCell.h"
#include "tests/screens/front/settings/SettingsFixture.h"
#include "tests/support/SceneQuery.h"
#include "tests/support/ScreenRecorders.h"
#include "tests/support/ScreenShot.h"
#include "tests/support/WidgetActions.h"
#include "ui/kit/MenuItemImageLabel1.h"

namespace {

using settings_test::FakePage;
using settings_test::PageSetup;
using settings_test::SettingsTest;
using testing_support::SoundRecorder;

// Comparing the recorded sounds with this list also fails if the sound plays twice.
const std::vector<std::string> kOpen{"sounds/open.wav"};

class SettingsPageTest : public SettingsTest {
protected:
    explicit SettingsPageTest(PageSetup setup = PageSetup()) : SettingsTest(setup) {}
    // The account pages and the tutorial page are replaced by fakes under their class names, so
    // only the settings page is under test. The options and help pages are the real ones. The
    // fakes are in place before the page exists, and the step lets it build its rows.
    void SetUp() override {
        SettingsTest::SetUp();
        for (const char* name : {"SelectTutoView", "GamePasswordSetViewController", "GameNotifySetView",
                                 "GameReferralCodeViewController"})
            registerFake(name);
        page = GameSetViewController::create(-301000);
        pages()->pushNormalLayer(page, false);
        step(1);
    }
    // Null when the table has no cell at that row. The row test relies on this to show that
    // nothing exists past the last one.
    GameSetViewTableCell* cell(int row) const {
        return dynamic_cast<GameSetViewTableCell*>(
            page->getTableView()->cellAtIndex(static_cast<unsigned>(row)));
    }
    // A missing row yields a text that matches no caption, so the comparison fails with a readable
    // message instead of a crash.
    std::string caption(int row) const {
        GameSetViewTableCell* c = cell(row);
        return c ? c->getButton()->getLabel()->getString() : "(no row)";
    }
    // A finger on the row's button, through the dispatcher.
    void tapRow(int row) {
        GameSetViewTableCell* c = cell(row);
        // Leaves only this helper on failure. The test goes on, and its later checks then fail
        // because nothing was opened.
        ASSERT_NE(c, nullptr) << "row " << row;
        tap(testing_support::worldCentre(c->getButton()));
    }
    // The stack belongs to the settings page itself, so null means that no screen lies over it.
    CustomerLayer* top() const {
        return page->getLayerStack().empty() ? nullptr : page->getLayerStack().back();
    }
    // The offer wall is a bridge call and not a page, so it is recognised by its code 200 among
    // the recorded calls.
    std::size_t offerWalls() const {
        std::size_t count = 0;
        for (const auto& call : host->callsOf("thirdpartOpt"))
            if (!call.arguments.empty() && call.arguments[0] == "200") ++count;
        return count;
    }

    GameSetViewController* page = nullptr;
};

// --- rows ---------------------------------------------------------------------------------------

enum class Opens { Options, Lessons, Rules, World, OfferWall };
struct RowCase {
    // Serves twice: the fixture builds the page with this value, and the test derives the expected
    // number of rows from it.
    int showReward;
    int row;
    const char* caption;
    Opens opens;
};

class SettingsRows : public SettingsPageTest, public ::testing::WithParamInterface<RowCase> {
protected:
    // GetParam() can be used in the constructor because GoogleTest sets the parameter before it
    // creates the fixture.
    SettingsRows() : SettingsPageTest(PageSetup{GetParam().showReward, 1, false, false, true}) {}
};

TEST_P(SettingsRows, EachRowShowsItsCaptionAndOpensItsPage) {
    const RowCase& c = GetParam();
    const unsigned rows = c.showReward ? 5u : 4u;
    ASSERT_EQ(page->getTableView()->getDataSource()->numberOfCellsInTableView(page->getTableView()), rows);
    // The last cell must exist and the one after it must not, so the table agrees with the count
    // from its data source.
    EXPECT_NE(cell(static_cast<int>(rows) - 1), nullptr);
    EXPECT_EQ(cell(static_cast<int>(rows)), nullptr) << "no row reads past the tables";
    EXPECT_EQ(caption(c.row), c.caption);

    SoundRecorder sounds;
    tapRow(c.row);
    settle();
    switch (c.opens) {
        case Opens::Options: {
            auto* options = dynamic_cast<GameOptionsViewController*>(top());
            ASSERT_NE(options, nullptr);
            EXPECT_EQ(options->getTouchPriority(), -301000);
            EXPECT_EQ(sounds.effects(), kOpen);
            break;
        }
        case Opens::Lessons: {
            FakePage* lessons = lastFake("SelectTutoView");
            ASSERT_NE(lessons, nullptr);
            EXPECT_EQ(top(), lessons);
            // The tutorial page gets its own touch priority, unlike the pages opened with the
            // settings page's -301000.
            EXPECT_EQ(lessons->getTouchPriority(), -801000);
            EXPECT_EQ(lessons->types, std::vector<int>{0});
            EXPECT_TRUE(sounds.effects().empty());
            break;
        }
        case Opens::Rules:
        case Opens::World: {
            auto* help = dynamic_cast<GameIntroViewController*>(top());
            ASSERT_NE(help, nullptr);
            // Both help rows open the same class, and only the page type tells them apart: 2 for
            // the rules, 1 for the world introduction.
            EXPECT_EQ(help->getPageType(), c.opens == Opens::Rules ? 2 : 1);
            ASSERT_EQ(webShows().size(), 1u);
            // This local hides the fixture's page pointer for the rest of the block.
            const std::string page =
                c.opens == Opens::Rules ? settings_test::kRulesPage : settings_test::kWorldPage;
            EXPECT_EQ(webShows()[0][0], page + "?t=" + settings_test::kNowText);
            EXPECT_EQ(sounds.effects(), kOpen);
            break;
        }
        case Opens::OfferWall:
            EXPECT_EQ(offerWalls(), 1u);
            EXPECT_EQ(top(), nullptr);
            EXPECT_TRUE(sounds.effects().empty());
            break;
    }
}

// With showReward at 0 the world introduction drops out and "More Games" moves up from row 4 to
// row 3. The row number alone therefore does not say what a row opens.
INSTANTIATE_TEST_SUITE_P(Mapping, SettingsRows,
                         ::testing::Values(RowCase{1, 0, "Game Options", Opens::Options},
                                           RowCase{1, 1, "Tutorials", Opens::Lessons},
                                           RowCase{1, 2, "Game Rules", Opens::Rules},
                                           RowCase{1, 3, "World Introduction", Opens::World},
                                           RowCase{1, 4, "More Games", Opens::OfferWall},
                                           RowCase{0, 0, "Game Options", Opens::Options},
                                           RowCase{0, 1, "Tutorials", Opens::Lessons},
                                           RowCase{0, 2, "Game Rules", Opens::Rules},
                                           RowCase{0, 3, "More Games", Opens::OfferWall}));

TEST_F(SettingsPageTest, ATouchBesideARowsButtonDoesNothing) {
    SoundRecorder sounds;
    GameSetViewTableCell* row = cell(0);
    ASSERT_NE(row, nullptr);
    // Only the height is taken from the button. The touches land on the same row at x 20 and 300,
    // either side of a button centred at 160.
    const engine::Point centre = testing_support::worldCentre(row->getButton());
    tap(engine::Point(20, centre.y));   // left of the button, on the row
    tap(engine::Point(300, centre.y));  // right of it
    settle();
    EXPECT_EQ(top(), nullptr);
    EXPECT_TRUE(sounds.effects().empty());
    EXPECT_TRUE(webShows().empty());
}

TEST_F(SettingsPageTest, TheLayoutStandsWhereItShould) {
    EXPECT_EQ(page->getTableView()->getPosition(), engine::Point(0, 91));
    EXPECT_EQ(page->getTableView()->getViewSize(), engine::Size(320, 274));
    auto* close = dynamic_cast<engine::MenuItem*>(testing_support::findByTag(page, 0));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->getPosition(), engine::Point(284, 380));
    // The priority is read from the close button's parent, the layer that takes its touches. It
    // lies 128 below the page's own -301000.
    EXPECT_EQ(dynamic_cast<engine::Layer*>(close->getParent())->getTouchPriority(), -301128);
    EXPECT_EQ(cell(1)->getButton()->getPosition(), engine::Point(160, 30));
    EXPECT_EQ(cell(1)->getButton()->getLabel()->getFontName(), "Arial-BoldMT");
    ASSERT_NE(page->getDimLayer(), nullptr);
    EXPECT_EQ(page->getDimLayer()->getOpacity(), 127);
}

// --- the dispatcher -----------------------------------------------------------------------------

struct CodeCase {
    int code;
    // When this is null the priority and sound columns are not looked at.
    const char* pushed;  // the class name of the page pushed, or null
    int priority;
    bool sound;
};

class SettingsCodes : public SettingsPageTest, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(SettingsCodes, EachCodeOpensItsPage) {
    const CodeCase& c = GetParam();
    SoundRecorder sounds;
    page->runAction(c.code);
    settle();
    // A code without a page must also leave every other outlet alone: no sound, no outside address
    // and no offer wall.
    if (!c.pushed) {
        EXPECT_EQ(top(), nullptr);
        EXPECT_TRUE(sounds.effects().empty());
        EXPECT_TRUE(host->callsOf("openExtWebUrl").empty());
        EXPECT_EQ(offerWalls(), 0u);
        return;
    }
    CustomerLayer* pushed = top();
    ASSERT_NE(pushed, nullptr);
    // The options page is a real one and is recognised by its type. The others are fakes, found
    // under the name they were registered with.
    if (std::string(c.pushed) == "GameOptionsViewController") {
        EXPECT_NE(dynamic_cast<GameOptionsViewController*>(pushed), nullptr);
    } else {
        EXPECT_EQ(pushed, lastFake(c.pushed));
    }
    EXPECT_EQ(pushed->getTouchPriority(), c.priority);
    EXPECT_EQ(sounds.effects(), c.sound ? kOpen : std::vector<std::string>{});
    if (std::string(c.pushed) == "SelectTutoView") {
        EXPECT_EQ(lastFake(c.pushed)->types, std::vector<int>{0});
    }
}

INSTANTIATE_TEST_SUITE_P(Codes, SettingsCodes,
                         ::testing::Values(CodeCase{0, "GameOptionsViewController", -301000, true},
                                           CodeCase{1, "SelectTutoView", -801000, false},
                                           CodeCase{2, "GamePasswordSetViewController", -301000, true},
                                           CodeCase{4, "GameNotifySetView", -301000, true},
                                           CodeCase{10, "GameReferralCodeViewController", -301000, true},
                                           CodeCase{3, nullptr, 0, false}, CodeCase{9, nullptr, 0, false},
                                           CodeCase{11, nullptr, 0, false}, CodeCase{-1, nullptr, 0, false},
                                           CodeCase{12, nullptr, 0, false}));

TEST_F(SettingsPageTest, ThePrivacyPageIsTheGamesOrTheSettingsOrTheBuiltInOne) {
    // Returns the last address handed to the host, or "(none)" when there was no call, so a silent
    // failure shows up in the comparison.
    auto opened = [this] {
        const auto calls = host->callsOf("openExtWebUrl");
        return calls.empty() ? std::string("(none)") : calls.back().arguments.at(0);
    };
    page->runAction(8);
    EXPECT_EQ(opened(), GameSetViewController::kDefaultPrivacyPage);
    // Each round adds a source without removing the weaker one. The setting beats the built-in
    // address, and the game's own address then beats the setting that is still stored.
    engine::UserDefault::getInstance().setStringForKey(GameSetViewController::kPrivacyPageSetting,
                                                       "https://example.org/p");
    page->runAction(8);
    EXPECT_EQ(opened(), "https://example.org/p");
    GameData::getInstance()->privacyPage = "https://game.example/privacy";
    page->runAction(8);
    EXPECT_EQ(opened(), "https://game.example/privacy");
    EXPECT_EQ(host->callsOf("openExtWebUrl").size(), 3u);
    EXPECT_EQ(top(), nullptr);
}

TEST_F(SettingsPageTest, AnAccountPageWithNoFactoryLogsAndOpensNothing) {
    // Undoes the registrations made in SetUp(), so that looking up any of the four class names
    // finds nothing.
    clearScreenFactories();
    SoundRecorder sounds;
    for (int code : {1, 2, 4, 10}) page->runAction(code);
    settle();
    EXPECT_EQ(top(), nullptr);
    EXPECT_TRUE(sounds.effects().empty());
    EXPECT_TRUE(logs().mentions("GameNotifySetView"));
}

// --- a screen stacked on the page ---------------------------------------------------------------

TEST_F(SettingsPageTest, UnderTheOptionsScreenNoRowAndNoCloseButtonOfThePageAnswers) {
    tapRow(0);
    settle();
    auto* options = dynamic_cast<GameOptionsViewController*>(top());
    ASSERT_NE(options, nullptr);
    // Created after the options screen has opened, so its opening sound is not recorded and the
    // list must stay empty.
    SoundRecorder sounds;
    // The point is kept because the same spot is tapped twice: first covered by the options
    // screen, later free again.
    const engine::Point row1 = testing_support::worldCentre(cell(1)->getButton());
    tap(row1);
    tap(engine::Point(300, 364));  // the page's close button
    settle();
    // Still just the options screen: the covered row pushed nothing on top of it.
    EXPECT_EQ(page->getLayerStack().size(), 1u);
    EXPECT_TRUE(sounds.effects().empty());
    // The options screen's own buttons still answer; once it has gone the rows answer again.
    EXPECT_TRUE(tapItem(options, GameOptionsViewController::kOkTag));
    settle();
    EXPECT_EQ(top(), nullptr);
    tap(row1);
    settle();
    // The fake tutorial page exists only if row 1 answered the second tap.
    EXPECT_EQ(lastFake("SelectTutoView") != nullptr, true);
}

TEST_F(SettingsPageTest, TheHelpPagesCloseButtonClosesTheHelpPageOverThePagesOwn) {
    tapRow(2);
    settle();
    auto* help = dynamic_cast<GameIntroViewController*>(top());
    ASSERT_NE(help, nullptr);
    SoundRecorder sounds;
    // The settings page's own close button also has tag 0. Searching from the help page is what
    // picks the right one.
    EXPECT_TRUE(tapItem(help, 0));
    EXPECT_EQ(webCloses(), 1u);
    EXPECT_EQ(sounds.effects(), std::vector<std::string>{"sounds/close.wav"});
    settle();
    EXPECT_EQ(top(), nullptr);
    EXPECT_TRUE(page->isRunning()) << "the settings page stays";
}

// --- the picture --------------------------------------------------------------------------------

class SettingsPageShot : public SettingsPageTest {
protected:
    // The first value is showReward, so all five rows are there to be drawn.
    SettingsPageShot() : SettingsPageTest(PageSetup{1, 1, false, true, true}) {}
};

TEST_F(SettingsPageShot, TheRowsButtonsAndLabelsAreDrawn) {
    step(1);
    testing_support::ScreenShot shot("settings.png");
    ASSERT_TRUE(shot.ok());
    // The scene is 320 points wide, which gives two pixels for each point in both directions.
    EXPECT_EQ(shot.width(), 640);
    const testing_support::Rgb button = testing_support::rgbFromHex(0x4682B4);
    for (int row = 0; row < 5; ++row) {
        const engine::Rect box = testing_support::worldBox(cell(row)->getButton());
        // The button's picture fills its box, and the caption's glyphs stand out in its middle.
        EXPECT_GT(shot.countNear(box, button), static_cast<int>(box.size.width * box.size.height * 4 * 0.6))
            << "row " << row;
        // Cuts 40 points off each side and 8 off the top and bottom, so that the button's edges
        // are not mistaken for glyphs.
        const engine::Rect middle(box.origin.x + 40, box.origin.y + 8, box.size.width - 80,
                                  box.size.height - 16);
        EXPECT_GT(shot.countUnlike(middle, button), 40) << "row " << row << " caption";
    }
    EXPECT_TRUE(testing_support::nearColour(shot.at(300, 364), testing_support::rgbFromHex(0xC83C3C)));
}

}  // namespace
