// The notice page on the running scene: its web page and rectangle on both screens, the tab row
// (the Notice tab disabled, Inbox and Reward replacing the page after the web view is closed),
// closing, an empty address, a missing screen, and its screenshot.
#include "screens/front/settings/AnnouncementViewController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameData.h"
#include "app/ScreenFactory.h"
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

class NoticeTest : public SettingsTest {
protected:
    explicit NoticeTest(PageSetup setup = PageSetup()) : SettingsTest(setup) {}
    void SetUp() override {
        SettingsTest::SetUp();
        registerFake("MailListViewController");
        registerFake("RewardViewController");
    }
    void open() {
        notice = AnnouncementViewController::create(-301000);
        pages()->pushNormalLayer(notice, false);
        step(1);
    }
    AnnouncementViewController* notice = nullptr;
};

// The y is in points, while the host is given whole pixels at two per point. So 185 becomes "370",
// and 243.75 becomes 487.5, cut to "487".
struct RectCase {
    bool tall;
    float y;
};

class NoticeRect : public NoticeTest, public ::testing::WithParamInterface<RectCase> {
protected:
    // The screen's height is needed when the fixture is built, and the parameter can already be
    // read in the constructor.
    NoticeRect() : NoticeTest(PageSetup{1, 1, GetParam().tall, false, true}) {}
};

TEST_P(NoticeRect, ShowsTheInnerAnnouncementAtItsRectangle) {
    open();
    ASSERT_EQ(webShows().size(), 1u);
    const std::vector<std::string> expected{
        std::string(settings_test::kNoticePage) + "?type=inner&t=" + settings_test::kNowText,
        "100",
        std::to_string(static_cast<int>(GetParam().y * 2)),
        "456",
        "394",
        "0"};
    EXPECT_EQ(webShows()[0], expected);
}

INSTANTIATE_TEST_SUITE_P(Screens, NoticeRect,
                         ::testing::Values(RectCase{false, 185}, RectCase{true, 243.75f}));

TEST_F(NoticeTest, AnEmptyAddressStillShowsTheQuery) {
    // Cleared before the page opens, since the address is read when the web view is shown. The
    // query is then sent on its own, starting at the question mark.
    GameData::getInstance()->announcementPage.clear();
    open();
    ASSERT_EQ(webShows().size(), 1u);
    EXPECT_EQ(webShows()[0][0], std::string("?type=inner&t=") + settings_test::kNowText);
}

TEST_F(NoticeTest, TheNoticeTabIsDisabledAndDoesNothing) {
    open();
    auto* tab = dynamic_cast<MenuItemImageLabel1*>(testing_support::findByTag(notice, 1));
    ASSERT_NE(tab, nullptr);
    EXPECT_FALSE(tab->isEnabled());
    EXPECT_EQ(tab->getLabel()->getColor(), tab->getSelectedColour()) << "shown chosen";
    // Starts after the page is open, so any effect it hears would come from the tap on the
    // disabled tab.
    SoundRecorder sounds;
    // A plain touch at the tab's centre, so that the disabled item itself has to turn it down.
    tap(testing_support::worldCentre(tab));
    settle();
    EXPECT_TRUE(sounds.effects().empty());
    EXPECT_EQ(webCloses(), 0u);
    EXPECT_EQ(pages()->getCurrentLayer(), notice);
}

struct TabCase {
    int tag;
    const char* screen;
    std::vector<int> boxes;
};

class NoticeTabs : public NoticeTest, public ::testing::WithParamInterface<TabCase> {};

TEST_P(NoticeTabs, CloseTheWebViewThenReplaceThePage) {
    const TabCase& c = GetParam();
    open();
    SoundRecorder sounds;
    ASSERT_TRUE(tapItem(notice, c.tag));
    // Looked up before settle(), so the next screen must have been made during the tap itself.
    FakePage* next = lastFake(c.screen);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->webClosesBefore, 1u) << "the web view is closed before the next screen is made";
    EXPECT_EQ(next->getTouchPriority(), -301000);
    EXPECT_EQ(next->boxes, c.boxes);
    EXPECT_EQ(sounds.effects(), std::vector<std::string>{"sounds/open.wav"});
    settle();
    // One layer left means that the notice was replaced, not covered by the new page.
    ASSERT_EQ(pages()->getLayerStack().size(), 1u);
    EXPECT_EQ(pages()->getCurrentLayer(), next);
    // Still one after the notice has left, so its removal doesn't close the web view a second
    // time.
    EXPECT_EQ(webCloses(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Tabs, NoticeTabs,
                         ::testing::Values(TabCase{2, "MailListViewController", {0}},
                                           TabCase{3, "RewardViewController", {}}));

TEST_F(NoticeTest, AMissingScreenClosesTheWebViewLogsAndStays) {
    clearScreenFactories();
    open();
    ASSERT_TRUE(tapItem(notice, 2));
    settle();
    EXPECT_EQ(webCloses(), 1u);
    EXPECT_EQ(pages()->getCurrentLayer(), notice);
    EXPECT_TRUE(logs().mentions("MailListViewController"));
}

TEST_F(NoticeTest, CloseSoundsClosesTheWebViewAndPops) {
    open();
    SoundRecorder sounds;
    ASSERT_TRUE(tapItem(notice, 0));
    // Checked before settle(), so the web view goes with the tap and doesn't wait for the page to
    // leave.
    EXPECT_EQ(webCloses(), 1u);
    EXPECT_EQ(sounds.effects(), std::vector<std::string>{"sounds/close.wav"});
    settle();
    EXPECT_TRUE(pages()->getLayerStack().empty());
    // An empty stack alone would not show that the page's node has also been taken off the
    // container.
    EXPECT_EQ(pages()->getChildrenCount(), 0u);
}

class NoticeShot : public NoticeTest {
protected:
    NoticeShot() : NoticeTest(PageSetup{1, 1, false, true, true}) {}
};

TEST_F(NoticeShot, TheFrameTitleTabsAndPlaceholderAreDrawn) {
    open();
    step(2);
    testing_support::ScreenShot shot("notice.png");
    ASSERT_TRUE(shot.ok());
    // The background (300 x 200 about (160, 190)) shows beside the placeholder body.
    const testing_support::Rgb back = testing_support::rgbFromHex(0xF0E6C8);
    // The background spans x from 10 to 310 and the placeholder from 31 to 287, so x = 20 and x =
    // 300 fall on the strips left and right of it.
    EXPECT_TRUE(testing_support::nearColour(shot.at(20, 200), back));
    EXPECT_TRUE(testing_support::nearColour(shot.at(300, 200), back));
    EXPECT_TRUE(testing_support::nearColour(shot.at(160, 330), testing_support::rgbFromHex(0xB4783C)));
    // The body placeholder, 256 x 220 from (31, 299) down.
    EXPECT_GT(shot.countNear(engine::Rect(35, 95, 240, 200), testing_support::rgbFromHex(0xFFFFFF)),
              240 * 200 * 4 * 9 / 10);
    // Each tab's picture with its caption's glyphs.
    for (int tag : {1, 2, 3}) {
        auto* tab = dynamic_cast<MenuItemImageLabel1*>(testing_support::findByTag(notice, tag));
        ASSERT_NE(tab, nullptr);
        const engine::Rect box = testing_support::worldBox(tab);
        // The disabled Notice tab is drawn with a different picture from the two that can be
        // tapped.
        const testing_support::Rgb picture = testing_support::rgbFromHex(tag == 1 ? 0xA0B4D2 : 0x5A6E8C);
        // Half of the box is enough, since the caption's glyphs cover part of the picture.
        EXPECT_GT(shot.countNear(box, picture), static_cast<int>(box.size.width * box.size.height * 4 / 2))
            << tag;
        // The box is drawn in by 10 points at the sides and 6 at top and bottom, so that pixels at
        // the tab's edges aren't taken for glyphs.
        EXPECT_GT(shot.countUnlike(engine::Rect(box.origin.x + 10, box.origin.y + 6, box.size.width - 20,
                                                box.size.height - 12),
                                   picture),
                  30)
            << "tab " << tag << " caption";
    }
    EXPECT_TRUE(testing_support::nearColour(shot.at(300, 366), testing_support::rgbFromHex(0xC83C3C)));
}

}  // namespace
