// The settings pages in the booted game: tab 5 builds the real page, its close returns home, a tab
// change closes a help page's web view, a language row restarts through the host, the notice page is
// the one the factory makes, and the bulletin hands over to the daily reward.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameData.h"
#include "app/ScreenFactory.h"
#include "screens/front/settings/AnnouncementViewController.h"
#include "screens/front/settings/BulletinViewController.h"
#include "screens/front/settings/GameIntroViewController.h"
#include "screens/front/settings/GameLocaleSetView.h"
#include "screens/front/settings/GameSetViewController.h"
#include "screens/front/settings/GameSetViewTableCell.h"
#include "tests/screens/front/settings/SettingsInGame.h"
#include "tests/support/SceneQuery.h"
#include "tests/support/ScreenFixture.h"
#include "tests/support/ScreenRecorders.h"
#include "tests/support/ScreenShot.h"
#include "tests/support/WidgetActions.h"
#include "ui/kit/MenuItemImageLabel1.h"
#include "util/I18nManager.h"

namespace {

using testing_support::SoundRecorder;

// Shared by all tests below. Hosts the counting and row-pressing helpers, so that each test can
// compare call counts before and after a step.
class SettingsInGame : public settings_test::SettingsInGameTest {
protected:
    SettingsInGame() = default;
    explicit SettingsInGame(Options options) : SettingsInGameTest(options) {}
    std::size_t calls(const std::string& method) const { return host->callsOf(method).size(); }
    // The tap goes through the touch path at the button's world centre, so anything covering the
    // button would take it. A failed ASSERT in here leaves only this helper; the calling test runs
    // on.
    void pressRow(GameSetViewController* page, int row) {
        auto* cell = dynamic_cast<GameSetViewTableCell*>(
            page->getTableView()->cellAtIndex(static_cast<unsigned>(row)));
        ASSERT_NE(cell, nullptr);
        touches.tap(testing_support::worldCentre(cell->getButton()));
    }
};

TEST_F(SettingsInGame, TabFivePushesTheRealPageWithItsRows) {
    GameSetViewController* page = openTab();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getTouchPriority(), -301000);
    EXPECT_TRUE(testing_support::isShown(page));
    // The sample configuration keeps "showReward" at 0: four rows.
    EXPECT_EQ(page->getTableView()->getDataSource()->numberOfCellsInTableView(page->getTableView()), 4u);
    // Captions are gathered first and compared as one list, which checks their order as well as
    // their text.
    std::vector<std::string> captions;
    for (unsigned row = 0; row < 4; ++row) {
        auto* cell = dynamic_cast<GameSetViewTableCell*>(page->getTableView()->cellAtIndex(row));
        ASSERT_NE(cell, nullptr);
        captions.push_back(cell->getButton()->getLabel()->getString());
    }
    EXPECT_EQ(captions, (std::vector<std::string>{"Game Options", "Tutorials", "Game Rules", "More Games"}));
}

TEST_F(SettingsInGame, TheCloseButtonPlaysItsSoundAndShowsTheHomeTab) {
    GameSetViewController* page = openTab();
    ASSERT_NE(page, nullptr);
    // Created after the tab is open, so the list compared below holds only what the close tap
    // plays.
    SoundRecorder sounds;
    tap(300, 364);
    EXPECT_EQ(sounds.effects(), std::vector<std::string>{"sounds/close.wav"});
    EXPECT_EQ(mainScene()->getCurrentTab(), 0);
    EXPECT_EQ(container()->getChildrenCount(), 0u);
}

TEST_F(SettingsInGame, ATabChangeUnderAHelpPageClosesItsWebViewAndEmptiesTheContainer) {
    GameSetViewController* page = openTab();
    ASSERT_NE(page, nullptr);
    // Rows count from 0, so 2 is the third one, "Game Rules".
    pressRow(page, 2);
    frames(20);
    ASSERT_EQ(page->getLayerStack().size(), 1u);
    ASSERT_NE(dynamic_cast<GameIntroViewController*>(page->getLayerStack().back()), nullptr);
    ASSERT_EQ(calls("showWebUrl"), 1u);
    // Taken after the help page has opened, so closes made on the way there don't count. The tab
    // change must add exactly one.
    const std::size_t closesBefore = calls("closeWeb");
    mainScene()->tabBarChange(0);
    EXPECT_EQ(calls("closeWeb"), closesBefore + 1);
    EXPECT_EQ(container()->getChildrenCount(), 0u);
}

TEST_F(SettingsInGame, TheEnglishRowRestartsTheGameThroughTheHost) {
    GameSetViewController* page = openTab();
    ASSERT_NE(page, nullptr);
    // Starts from a language other than the expected 0; otherwise the check after the tap would
    // hold even if the row did nothing.
    orn::I18nManager::instance()->setCurLanguage(2);
    // The priority is 1000 below the settings page's -301000, which puts this view ahead of the
    // page when touches are handed out.
    GameLocaleSetView* locale = GameLocaleSetView::create(-302000);
    page->pushNormalLayer(locale, false);
    frames(2);
    engine::TableViewCell* english = locale->getTableView()->cellAtIndex(0);
    ASSERT_NE(english, nullptr);
    // The point is in the cell's own space, so it has to be converted to world space before the
    // tap; this way the test doesn't depend on where the table places the row.
    touches.tap(english->convertToWorldSpace(engine::Point(110, 25)));
    EXPECT_EQ(orn::I18nManager::instance()->getCurLanguage(), 0);
    EXPECT_EQ(calls("restartCurGame"), 1u);
}

TEST_F(SettingsInGame, TheFactoryMakesTheRealNoticePage) {
    // The page is never pushed on a stack: making it is enough for the one showWebUrl call
    // expected below.
    engine::Layer* made = createScreen("AnnouncementViewController", -301000);
    EXPECT_NE(dynamic_cast<AnnouncementViewController*>(made), nullptr);
    EXPECT_EQ(calls("showWebUrl"), 1u);
}

// --- the bulletin -------------------------------------------------------------------------------

class BulletinInGame : public SettingsInGame {
protected:
    BulletinInGame() = default;
    explicit BulletinInGame(Options options) : SettingsInGame(options) {}
    // Puts the bulletin straight on the page container, without the game flow that would normally
    // lead to it, and gives it two frames before the test looks at it.
    BulletinViewController* open() {
        BulletinViewController* bulletin = BulletinViewController::create(-301000);
        container()->pushNormalLayer(bulletin, false);
        frames(2);
        return bulletin;
    }
    // Arguments of the latest showWebUrl call, or an empty list when there was none, so callers
    // check for emptiness before indexing.
    std::vector<std::string> shown() const {
        const auto list = host->callsOf("showWebUrl");
        return list.empty() ? std::vector<std::string>{} : list.back().arguments;
    }
};

TEST_F(BulletinInGame, ShowsTheOuterAnnouncementAtItsRectangle) {
    open();
    const std::string address = GameData::getInstance()->announcementPage;
    const std::vector<std::string> call = shown();
    ASSERT_FALSE(call.empty());
    // Cuts out what follows the last '=' in the address. The time isn't known beforehand, so it is
    // put back into the expected address and only its length, 17 characters, is checked
    // separately. Without any '=', rfind gives npos, adding 1 wraps to 0, and the whole address
    // counts as the time, which makes the comparison fail.
    const std::string time = call[0].substr(call[0].rfind('=') + 1);
    EXPECT_EQ(call,
              (std::vector<std::string>{address + "?type=outer&t=" + time, "104", "176", "460", "690", "0"}));
    EXPECT_EQ(time.size(), std::string("1600000000.000000").size());
}

// Both ways out: the close button and the navigation stack's back key.
class BulletinClose : public BulletinInGame, public ::testing::WithParamInterface<bool> {
protected:
    // The back key waits for the tick, which hands it down the navigation stack.
    BulletinClose() : BulletinInGame(backKeyOptions()) {}
    // Static because it is called to build the base class's argument, before this object's own
    // part exists.
    static Options backKeyOptions() {
        Options options;
        options.needBackKey = 1;
        return options;
    }
};

TEST_P(BulletinClose, SoundsClosesTheWebViewLeavesAndShowsTheDailyRewardOrHome) {
    open();
    // Counted after opening, so that only closes caused by leaving are measured.
    const std::size_t closesBefore = calls("closeWeb");
    SoundRecorder sounds;
    if (GetParam()) {
        tap(288, 402);
    } else {
        // The key press alone is not enough; the tick after it delivers the key to the pages.
        touches.backKey();
        ticks(1);
    }
    EXPECT_EQ(sounds.effects(), std::vector<std::string>{"sounds/close.wav"});
    // At least one more close is required, not exactly one, so a way out that closes the web view
    // twice also passes.
    EXPECT_GE(calls("closeWeb"), closesBefore + 1);
    for (engine::Layer* layer : container()->getLayerStack())
        EXPECT_EQ(dynamic_cast<BulletinViewController*>(layer), nullptr);
    // No daily-reward page is due for the fresh account: the home tab.
    EXPECT_EQ(mainScene()->getCurrentTab(), 0);
    EXPECT_EQ(container()->getChildrenCount(), 0u);
}

// true leaves by the close button, false by the back key.
INSTANTIATE_TEST_SUITE_P(Ways, BulletinClose, ::testing::Values(true, false));

// Same page on a 640 by 1136 frame. Compared with the test above, only the vertical position of
// the web view changes, from 176 to 293; left edge, width and height stay 104, 460 and 690.
class TallBulletin : public BulletinInGame {
protected:
    TallBulletin() : BulletinInGame(Options{640, 1136}) {}
};

TEST_F(TallBulletin, TheWebViewSitsLower) {
    open();
    const std::vector<std::string> call = shown();
    ASSERT_EQ(call.size(), 6u);
    // Skips the address, which carries a changing time, and compares the rectangle and the tag.
    EXPECT_EQ(std::vector<std::string>(call.begin() + 1, call.end()),
              (std::vector<std::string>{"104", "293", "460", "690", "0"}));
}

class BulletinShot : public BulletinInGame {
protected:
    BulletinShot() : BulletinInGame(Options{640, 960, true}) {}
};

TEST_F(BulletinShot, TheFrameTitlePlaceholderAndCloseButtonAreDrawn) {
    open();
    // The head bar and the tab bar are drawn over the page container; the shot is of the page.
    mainScene()->getHeadView()->setVisible(false);
    mainScene()->getBottomView()->setVisible(false);
    // The two bars were hidden after the page had been drawn, so new frames are needed before the
    // picture is taken.
    frames(2);
    testing_support::ScreenShot shot("bulletin.png");
    ASSERT_TRUE(shot.ok());
    EXPECT_TRUE(testing_support::nearColour(shot.at(25, 25), testing_support::rgbFromHex(0xDCD2B4)));
    EXPECT_TRUE(testing_support::nearColour(shot.at(305, 300), testing_support::rgbFromHex(0xDCD2B4)));
    // The area is 250 by 370 points at 4 pixels a point, 370000 pixels in all. Nine tenths of
    // them, 333000, must be exceeded by near-white ones, which leaves room for something drawn on
    // the placeholder.
    EXPECT_GT(shot.countNear(engine::Rect(35, 36, 250, 370), testing_support::rgbFromHex(0xFFFFFF)),
              250 * 370 * 4 * 9 / 10);
    EXPECT_TRUE(testing_support::nearColour(shot.at(160, 430), testing_support::rgbFromHex(0xB4783C)));
    // The same point that the closing test taps, so the drawn button and its touch area are
    // checked at one spot.
    EXPECT_TRUE(testing_support::nearColour(shot.at(288, 402), testing_support::rgbFromHex(0xC83C3C)));
}

}  // namespace
