// The notification switches on the running scene: the switches read from the host player's mask, taps
// through the dispatcher, the mask sent through the gateway (the emulation's refusal and injected
// replies), Cancel, a page gone before its reply, the page reached from the settings dispatcher, and
// its screenshot.
#include "screens/front/settings/GameNotifySetView.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/DataManager.h"
#include "app/GameData.h"
#include "app/ScreenFactory.h"
#include "data/Player.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"
#include "net/amf/OrnASObject.h"
#include "screens/LibraryScreens.h"
#include "screens/front/settings/GameNotifySetTableCell.h"
#include "screens/front/settings/GameSetViewController.h"
#include "tests/screens/front/settings/AccountPagesFixture.h"
#include "tests/support/JsonConfig.h"
#include "tests/support/ReplyInjector.h"
#include "tests/support/SceneQuery.h"
#include "tests/support/ScreenRecorders.h"
#include "tests/support/ScreenShot.h"
#include "tests/support/WidgetActions.h"
#include "ui/kit/MenuItemImageLabel1.h"

namespace {

using settings_test::AccountPageTest;
using settings_test::PageSetup;
using testing_support::ReplyInjector;
using testing_support::SoundRecorder;

// Used both to pick this page's requests out of the recorded ones and to queue replies for them,
// so the two must name the same action.
constexpr const char* kAction = "PlayerAction.changeNotifyOption";
// On this page state 0 is on and shows the "on" picture, and state 1 is off and shows the "off"
// one. The options screen uses the same two files the other way round.
constexpr const char* kOnPicture = "ui/others/other_on.png";
constexpr const char* kOffPicture = "ui/others/other_off.png";

// The page stacked on the settings page, as the settings dispatcher stacks it.
class NotifyTest : public AccountPageTest {
protected:
    explicit NotifyTest(PageSetup setup = PageSetup()) : AccountPageTest(setup) {}
    // Can be called more than once in a test; `page` then points to the newest page.
    GameNotifySetView* open(int mask) {
        // Must come before create(), because the page takes its switches from the host player when
        // it is made. A later change to the player is not seen until initDatas().
        player()->notifyOption = mask;
        page = GameNotifySetView::create(-301000);
        stack(page);
        return page;
    }
    // Asks the settings page's stack and not `page`, which may already have been released when the
    // question is put.
    bool closed() const { return settingsPage->getLayerStack().empty(); }
    // Gives null when the row has no cell at the moment, as happens once it is scrolled out of
    // view. Callers that need a given row go through showRow() first.
    GameNotifySetTableCell* cell(int row) const {
        return dynamic_cast<GameNotifySetTableCell*>(
            page->getTableView()->cellAtIndex(static_cast<unsigned>(row)));
    }
    // Scrolls the row into the middle of the table, so that its switch lies wholly in view.
    GameNotifySetTableCell* showRow(int row) {
        engine::TableView* table = page->getTableView();
        const float rowY = table->offsetFromIndex(static_cast<unsigned>(row)).y;
        // Half the view height less the row's centre, 18 being half of the 36 point row height.
        // With a view of 210 and a row at 180, y is 105 - 198 = -93, which puts the row's centre,
        // 198, at 105.
        float y = table->getViewSize().height / 2 - (rowY + 18);
        // Rows near either end cannot reach the middle, so the offset stops at the scroll limit.
        // Twelve rows of 36 make 432 against a view of 210, which leaves a travel of 222.
        y = std::max(table->minContainerOffset().y, std::min(table->maxContainerOffset().y, y));
        table->setContentOffset(engine::Point(0, y));
        // Looked up after the scroll, since a row out of view may have had no cell before it.
        return cell(row);
    }
    // A finger on the row's switch, through the dispatcher; it must land inside the table's view.
    void tapSwitch(int row) {
        // Scrolling comes before the switch's position is read, because it moves the cell and may
        // give the row a different one. The assertions below end this helper alone, not the test
        // that called it.
        GameNotifySetTableCell* c = showRow(row);
        ASSERT_NE(c, nullptr) << "row " << row;
        const engine::Point at = testing_support::worldCentre(c->getSwitch());
        ASSERT_TRUE(testing_support::worldBox(page->getTableView()).containsPoint(at)) << "row " << row;
        const TouchResult result = tap(at);
        // The switch's own menu has to take the touch; a tap swallowed by the table or by a layer
        // above would fail here. The cast converts the menu to its delegate base, so that pointers
        // of the same type are compared.
        ASSERT_EQ(result.taker(), static_cast<engine::TouchDelegate*>(c->getSwitchMenu()))
            << "row " << row << ": " << result.describe();
    }
    // The switch states the rows show, read from their pictures.
    std::vector<int> shownStates() {
        // Walks the rows from first to last and scrolls each into view, so the table is left at
        // its end. The result has one entry per row, and -1 stands for a missing cell or a picture
        // that is neither of the two.
        std::vector<int> states;
        for (int row = 0; row < GameNotifySetView::kRowCount; ++row) {
            GameNotifySetTableCell* c = showRow(row);
            if (!c) {
                // A placeholder keeps the later entries at their own row numbers.
                states.push_back(-1);
                continue;
            }
            auto* picture = dynamic_cast<engine::Sprite*>(c->getSwitch()->getNormalImage());
            states.push_back(testing_support::showsTexture(picture, kOnPicture)    ? 0
                             : testing_support::showsTexture(picture, kOffPicture) ? 1
                                                                                   : -1);
        }
        return states;
    }
    // Returns one entry per change request, in sending order. Comparing the result with a
    // single-element vector therefore also proves that the change was sent exactly once.
    std::vector<int> sentMasks() const {
        std::vector<int> masks;
        for (const auto& request : requests->requests()) {
            if (request.action != kAction) continue;
            engine::Array* arguments = request.arguments.get()->getChildren();
            // A request without exactly one argument gives -1. No expected mask is -1, since even
            // a player mask with every bit set is sent as 4095.
            masks.push_back(arguments && arguments->count() == 1
                                ? static_cast<orn::OrnASObject*>(arguments->objectAtIndex(0))->getIntValue()
                                : -1);
        }
        return masks;
    }
    // The next change answers with the host player holding `mask`.
    void answerWithMask(int mask) {
        // The raw string supplies the quoted key and the colon, so a mask of 1 becomes
        // "notifyOption":1 inside the player's JSON. Call this before OK is tapped, so that the
        // answer is waiting when the request goes out.
        replies->answer(kAction, ReplyInjector::objectReply(testing_support::amf(
                                     playerJson(R"("notifyOption":)" + std::to_string(mask)))));
    }

    // A plain pointer that does not keep the page alive. A test that lets the page go must clear
    // it.
    GameNotifySetView* page = nullptr;
};

// --- the mask -----------------------------------------------------------------------------------

struct MaskCase {
    // Names the case in test output and in failure messages.
    const char* what;
    int mask;                // the host player's "notifyOption"
    std::vector<int> flips;  // rows whose switch is tapped
    // Checked before the flips, so it describes the opened page and not the one that is sent.
    std::vector<int> shown;  // states shown after opening (0 on, 1 off)
    // The starting mask with the flipped rows' bits inverted, cut down to the twelve bits that
    // have a row.
    int sent;
};
// GoogleTest finds this by argument type and prints the case by its description; without it the
// output would show the struct's raw bytes.
void PrintTo(const MaskCase& c, std::ostream* os) {
    *os << c.what;
}

// Parentheses matter here: they make twelve elements of value 0, where braces would make the two
// elements 12 and 0.
const std::vector<int> kAllOn(12, 0);
const std::vector<int> kAllOff(12, 1);
const std::vector<int> kEveryRow{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

class NotifyMasks : public NotifyTest, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(NotifyMasks, TheRowsShowTheMaskAndOkSendsTheSwitches) {
    const MaskCase& c = GetParam();
    open(c.mask);
    EXPECT_EQ(shownStates(), c.shown) << c.what;
    // Every tap scrolls to its own row, so it does not matter that shownStates() left the table at
    // the end.
    for (int row : c.flips) tapSwitch(row);
    // Created after the flips, because a switch plays the same sound as OK and would otherwise be
    // counted as well.
    SoundRecorder sounds;
    ASSERT_TRUE(tapItem(page, GameNotifySetView::kOkTag));
    EXPECT_EQ(sounds.effects(), std::vector<std::string>{"sounds/open.wav"});
    EXPECT_EQ(sentMasks(), std::vector<int>{c.sent}) << c.what;
    const auto& sent = requests->requests().back();
    EXPECT_FALSE(sent.first);
    EXPECT_TRUE(sent.showWaiting);
    EXPECT_TRUE(sent.third);
}

// Bit n belongs to row n, and a set bit means off. 5 is 1 + 4, so rows 0 and 2 are off; the case
// text counts rows from one. 4095 is the twelve low bits, 2049 is 2048 + 1 for rows 11 and 0, and
// 4096 | 5 goes out as 5 because no row owns bit 12.
INSTANTIATE_TEST_SUITE_P(
    Notify, NotifyMasks,
    ::testing::Values(
        MaskCase{"5: rows 1 and 3 off", 5, {}, {1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 5},
        MaskCase{"everything switched off", 0, kEveryRow, kAllOn, 4095},
        MaskCase{"everything switched on", 4095, kEveryRow, kAllOff, 0},
        MaskCase{"bit 12 neither shown nor sent", 4096 | 5, {}, {1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 5},
        MaskCase{"every bit set", -1, {}, kAllOff, 4095},
        MaskCase{"the last row and the first", 0, {11, 0}, kAllOn, 2049}));

// Follows one switch off and on again, looking at the cell's state, the page's flag and the
// combined mask together, since a tap has to move them in step.
TEST_F(NotifyTest, EachTapFlipsItsSwitchAndPlaysItsSound) {
    open(0);
    SoundRecorder sounds;
    tapSwitch(3);
    EXPECT_EQ(cell(3)->getState(), 1);
    EXPECT_EQ(GameNotifySetView::notifyFlag(3), 1);
    // Row 3 is bit 3, so the mask is 1 << 3 = 8.
    EXPECT_EQ(GameNotifySetView::notifyMask(), 8);
    tapSwitch(3);
    EXPECT_EQ(cell(3)->getState(), 0);
    EXPECT_EQ(GameNotifySetView::notifyMask(), 0);
    // The extra parentheses keep the comma inside the braces from being read as a macro argument
    // separator.
    EXPECT_EQ(sounds.effects(), (std::vector<std::string>{"sounds/open.wav", "sounds/open.wav"}));
    // A tap on the row beside its switch changes nothing.
    GameNotifySetTableCell* row = showRow(4);
    tap(testing_support::worldCentre(row->getLabel()));
    EXPECT_EQ(GameNotifySetView::notifyMask(), 0);
    // Flips stay on the page until OK, so two of them have sent nothing.
    EXPECT_TRUE(requests->requests().empty());
}

// The state has to live with the row and not with the cell, because the table hands the same cell
// to different rows as it scrolls.
TEST_F(NotifyTest, AFlippedRowKeepsItsStateWhenItsCellIsReusedForAnotherRow) {
    open(0);
    tapSwitch(0);
    // Row 0 scrolls out; its cell comes back for a row further down, which is still on.
    EXPECT_EQ(showRow(11)->getState(), 0);
    // Confirms that row 0 really lost its cell. Without this the last check could pass on a cell
    // that was never given away.
    EXPECT_EQ(cell(0), nullptr);
    // Row 0 is off again on return, so its cell was filled from the page's flags.
    EXPECT_EQ(showRow(0)->getState(), 1);
}

TEST_F(NotifyTest, InitDatasReloadsTheOneTableFromTheHostPlayer) {
    open(5);
    engine::TableView* table = page->getTableView();
    // Changed behind the page's back; the open page still holds 5 until it is told to reload.
    player()->notifyOption = 2;
    page->initDatas();
    // The same table object, and just one below the page: a reload must not stack a second table
    // over the first.
    EXPECT_EQ(page->getTableView(), table);
    EXPECT_EQ(testing_support::findAllByType<engine::TableView>(page).size(), 1u);
    // Mask 2 is bit 1, so row 1 is off, and rows 0 and 2, off under the old 5, are on again.
    EXPECT_EQ(shownStates(), (std::vector<int>{0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// --- replies ------------------------------------------------------------------------------------

TEST_F(NotifyTest, ASuccessTakesTheHostPlayerFromTheReplyToastsAndPops) {
    open(5);
    // Queued before OK, so this request is answered by the injected player and not by the
    // emulation.
    answerWithMask(1);
    tapSwitch(2);
    ASSERT_TRUE(tapItem(page, GameNotifySetView::kOkTag));
    // Row 2 was off under 5, and the tap turns it on: 5 - 4 = 1.
    EXPECT_EQ(sentMasks(), std::vector<int>{1});
    // The reply is handled while the scene settles, so the player, the toast and the closed page
    // can be checked only after this.
    settle();
    EXPECT_EQ(player()->notifyOption, 1);
    expectToast("操作成功", kPlainToast);
    EXPECT_TRUE(closed());
}

// No answer is queued here, so the request gets the emulation's own reply, which is a refusal.
TEST_F(NotifyTest, TheEmulationsRefusalToastsInYellowPopsAndKeepsTheMask) {
    open(5);
    tapSwitch(1);
    ASSERT_TRUE(tapItem(page, GameNotifySetView::kOkTag));
    // Row 1 was on under 5, and the tap turns it off: 5 + 2 = 7.
    EXPECT_EQ(sentMasks(), std::vector<int>{7});
    settle();
    // The names can mislead: both failure tests expect kGoodToast, while a successful change
    // expects kPlainToast.
    expectToast(DataManager::kUnknownError, kGoodToast);
    EXPECT_TRUE(closed());
    // The player keeps 5 although 7 was sent, so a refused change leaves no trace in the player's
    // data.
    EXPECT_EQ(player()->notifyOption, 5);
}

TEST_F(NotifyTest, AnInjectedErrorShowsItsOwnMessage) {
    open(0);
    // An error that carries a message shows that message in place of the general unknown-error
    // text, and the page closes all the same.
    replies->answer(kAction, ReplyInjector::errorReply(12, "Try later"));
    ASSERT_TRUE(tapItem(page, GameNotifySetView::kOkTag));
    settle();
    expectToast("Try later", kGoodToast);
    EXPECT_TRUE(closed());
}

TEST_F(NotifyTest, CancelPlaysItsSoundPopsAndSendsNothing) {
    open(5);
    // Leaves the page holding 4, because row 0 was off under 5, so there is a pending change to
    // throw away.
    tapSwitch(0);
    SoundRecorder sounds;
    ASSERT_TRUE(tapItem(page, GameNotifySetView::kCancelTag));
    settle();
    EXPECT_EQ(sounds.effects(), std::vector<std::string>{"sounds/close.wav"});
    EXPECT_TRUE(closed());
    EXPECT_TRUE(requests->requests().empty());
    EXPECT_EQ(player()->notifyOption, 5);
    // The next page reads the host player again, not the discarded switch.
    open(5);
    // The mask is read without a page object, so a value left over from the cancelled page would
    // show here as 4.
    EXPECT_EQ(GameNotifySetView::notifyMask(), 5);
}

TEST_F(NotifyTest, APageGoneBeforeItsReplyIsNotCalled) {
    open(5);
    // The reply holds 0 so that it differs from the player's 5. Had it been applied, the check on
    // the mask would notice.
    answerWithMask(0);
    ASSERT_TRUE(tapItem(page, GameNotifySetView::kOkTag));
    settingsPage->popCurNormalLayer(false);
    // The page is about to be released, and the fixture must not keep a pointer to it.
    page = nullptr;
    // Lets go of the page before the reply is handled in settle(). If the pool still held it, the
    // page would be alive and the test would not cover a missing receiver.
    drainPool();
    settle();
    EXPECT_EQ(player()->notifyOption, 5) << "the reply reached no page";
    EXPECT_TRUE(toasts().empty());
    // Shows that the queued reply was used up. Without this, the unchanged mask could simply mean
    // that no reply had come.
    EXPECT_EQ(replies->pending(kAction), 0u) << "the request was answered";
}

// --- layout -------------------------------------------------------------------------------------

TEST_F(NotifyTest, TheLayoutStandsWhereItShould) {
    open(0);
    EXPECT_EQ(page->getPosition(), engine::Point(0, 0));
    ASSERT_NE(page->getDimLayer(), nullptr);
    EXPECT_EQ(page->getDimLayer()->getOpacity(), 127);
    EXPECT_EQ(page->getDimLayer()->getPositionY(), 0);

    engine::Sprite* background = nullptr;
    // The background is recognised by its picture among the page's direct children.
    for (engine::Node* child : page->getChildren())
        if (auto* sprite = dynamic_cast<engine::Sprite*>(child))
            if (testing_support::showsTexture(sprite, "ui/reward/reward_bg.jpg")) background = sprite;
    ASSERT_NE(background, nullptr);
    // World boxes have their origin at the bottom left. The background spans x 28 to 292, and its
    // top edge at 356 less the height of 254 puts its bottom edge at 102.
    const engine::Rect box = testing_support::worldBox(background);
    EXPECT_FLOAT_EQ(box.getMinX(), 28);
    EXPECT_FLOAT_EQ(box.getMaxY(), 356);
    EXPECT_FLOAT_EQ(box.size.width, 264);
    EXPECT_FLOAT_EQ(box.size.height, 254);

    struct Button {
        int tag;
        float x, y;
        const char* caption;
    };
    // x is the button's left edge and y its top edge, which is why they are compared with
    // getMinX() and getMaxY().
    for (const Button& b : {Button{GameNotifySetView::kOkTag, 69, 126, "OK"},
                            Button{GameNotifySetView::kCancelTag, 187, 126, "Cancel"}}) {
        auto* item = dynamic_cast<MenuItemImageLabel1*>(testing_support::findByTag(page, b.tag));
        ASSERT_NE(item, nullptr) << b.caption;
        const engine::Rect itemBox = testing_support::worldBox(item);
        EXPECT_FLOAT_EQ(itemBox.getMinX(), b.x) << b.caption;
        EXPECT_FLOAT_EQ(itemBox.getMaxY(), b.y) << b.caption;
        EXPECT_EQ(item->getLabel()->getString(), b.caption);
        // 128 below the page's own -301000; the switch menus in the rows use the same value.
        EXPECT_EQ(static_cast<engine::Menu*>(item->getParent())->getTouchPriority(), -301128);
    }

    engine::TableView* table = page->getTableView();
    const engine::Rect tableBox = testing_support::worldBox(table);
    // The table reaches from 137 up to 347 and so lies inside the background's 102 to 356.
    EXPECT_EQ(tableBox, engine::Rect(50, 137, 220, 210));
    // Twelve rows of 36 need 432 points against a view of 210, so the list scrolls and the last
    // row has to be brought into view before it can be read.
    EXPECT_EQ(table->getDataSource()->numberOfCellsInTableView(table), 12u);
    EXPECT_EQ(table->getDataSource()->cellSizeForTable(table), engine::Size(206, 36));

    GameNotifySetTableCell* first = cell(0);
    ASSERT_NE(first, nullptr);
    engine::Node* label = first->getChildByTag(GameNotifySetTableCell::kLabelTag);
    ASSERT_EQ(label, first->getLabel());
    EXPECT_EQ(first->getLabel()->getString(), "精力值恢复满时");
    EXPECT_EQ(first->getLabel()->getFontSize(), 15);
    EXPECT_EQ(first->getLabel()->getPosition(), engine::Point(2, 12));
    // Anchored at the left edge and half height, so the x position is where the text begins.
    EXPECT_EQ(first->getLabel()->getAnchorPoint(), engine::Point(0, 0.5f));
    EXPECT_EQ(first->getChildByTag(GameNotifySetTableCell::kMenuTag), first->getSwitchMenu());
    EXPECT_EQ(first->getSwitchMenu()->getTouchPriority(), -301128);
    EXPECT_EQ(first->getSwitch()->getPosition(), engine::Point(150, 12));
    EXPECT_EQ(first->getSwitch()->getAnchorPoint(), engine::Point(0, 0.5f));
    EXPECT_EQ(showRow(11)->getLabel()->getString(), "进击的冒险王开始时");
}

class TallNotify : public NotifyTest {
protected:
    // The third value is set in this setup alone among those spelled out here, and it goes with
    // the changed page position tested below.
    TallNotify() : NotifyTest(PageSetup{1, 1, true, false, true}) {}
};

TEST_F(TallNotify, ThePageIsRaisedAndItsDimLayerLowered) {
    open(0);
    // Both of these are 0 on the ordinary setup, as the layout test above expects.
    EXPECT_FLOAT_EQ(page->getPositionY(), 29.25f);
    EXPECT_FLOAT_EQ(page->getDimLayer()->getPositionY(), -44);
    // The rest of the layout moves with the page.
    EXPECT_EQ(page->getTableView()->getPosition(), engine::Point(50, 137));
}

// --- from the settings page ---------------------------------------------------------------------

TEST_F(NotifyTest, TheSettingsDispatchersCodeFourOpensTheRealPage) {
    // Has to come before runAction(), so that the dispatcher has the real page to open for code 4.
    registerFrontScreens();
    // Set by hand because this test does not go through open(). `page` stays null, so the
    // fixture's row helpers cannot be used here.
    player()->notifyOption = 5;
    auto* settings = dynamic_cast<GameSetViewController*>(settingsPage);
    ASSERT_NE(settings, nullptr);
    SoundRecorder sounds;
    settings->runAction(4);
    settle();
    ASSERT_EQ(settings->getLayerStack().size(), 1u);
    auto* opened = dynamic_cast<GameNotifySetView*>(settings->getLayerStack().back());
    ASSERT_NE(opened, nullptr);
    // The priority that open() passes, so the other tests run the page as the dispatcher makes it.
    EXPECT_EQ(opened->getTouchPriority(), -301000);
    EXPECT_EQ(sounds.effects(), std::vector<std::string>{"sounds/open.wav"});
    EXPECT_EQ(GameNotifySetView::notifyMask(), 5);
    // Its own OK answers, not the settings page beneath it.
    ASSERT_TRUE(tapItem(opened, GameNotifySetView::kOkTag));
    EXPECT_EQ(sentMasks(), std::vector<int>{5});
    settle();
    EXPECT_TRUE(settings->getLayerStack().empty());
}

// --- the picture --------------------------------------------------------------------------------

class NotifyShot : public NotifyTest {
protected:
    NotifyShot() : NotifyTest(PageSetup{1, 1, false, true, true}) {}
};

TEST_F(NotifyShot, TheBackgroundSwitchesAndButtonLabelsAreDrawn) {
    open(5);
    // One more step before the capture, so that the opened page has been through a frame.
    step(1);
    testing_support::ScreenShot shot("notify_settings.png");
    ASSERT_TRUE(shot.ok());
    EXPECT_EQ(shot.width(), 640);
    EXPECT_EQ(shot.height(), 960);
    const testing_support::Rgb background = testing_support::rgbFromHex(0x6E508C);
    // The background beside the table, above it and below it.
    EXPECT_TRUE(testing_support::nearColour(shot.at(38, 250), background));
    // 352 lies between the table's top at 347 and the background's top at 356.
    EXPECT_TRUE(testing_support::nearColour(shot.at(160, 352), background));
    // 130 lies between the buttons' top at 126 and the table's bottom at 137.
    EXPECT_TRUE(testing_support::nearColour(shot.at(160, 130), background));
    // Outside it the dim layer darkens the black window.
    EXPECT_FALSE(testing_support::nearColour(shot.at(10, 400), background));
    // Row 0 is off (mask bit 0), row 1 on.
    EXPECT_GT(shot.countNear(testing_support::worldBox(cell(0)->getSwitch()),
                             testing_support::rgbFromHex(0xA05050)),
              300);
    // Row 1's bit is clear in 5, so its switch must show the colour of the "on" picture, while row
    // 0 above shows that of the "off" one.
    EXPECT_GT(shot.countNear(testing_support::worldBox(cell(1)->getSwitch()),
                             testing_support::rgbFromHex(0x50A050)),
              300);
    // Row labels and the buttons' captions on their pictures.
    EXPECT_GT(shot.countUnlike(testing_support::worldBox(cell(0)->getLabel()), background), 30);
    const testing_support::Rgb button = testing_support::rgbFromHex(0xF0C85A);
    for (int tag : {GameNotifySetView::kOkTag, GameNotifySetView::kCancelTag}) {
        auto* item = dynamic_cast<MenuItemImageLabel1*>(testing_support::findByTag(page, tag));
        ASSERT_NE(item, nullptr);
        const engine::Rect box = testing_support::worldBox(item);
        // Two separate checks: enough of the button's own colour proves that the picture is drawn,
        // and enough pixels unlike it inside the label's box prove that the caption lies on top.
        EXPECT_GT(shot.countNear(box, button), 1500) << tag;
        EXPECT_GT(shot.countUnlike(testing_support::worldBox(item->getLabel()), button), 20) << tag;
    }
}

}  // namespace
