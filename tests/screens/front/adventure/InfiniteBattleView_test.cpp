// The endless-cave window on the running scene: its band rows, the level, stamina and bag checks
// before a cave fight, the refill and bag-book replies, closing, and its screenshot.
#include "screens/front/adventure/InfiniteBattleView.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/DataManager.h"
#include "app/GameData.h"
#include "app/ScreenFactory.h"
#include "data/GameAct.h"
#include "engine/base/Array.h"
#include "engine/base/Dictionary.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "net/amf/OrnASObject.h"
#include "screens/collection/items/CardCapacityDialogViewController.h"
#include "screens/collection/mail/GameActCell.h"
#include "screens/collection/mail/GameActViewController.h"
#include "tests/screens/front/adventure/AdventureFixture.h"
#include "tests/support/JsonConfig.h"
#include "tests/support/ReplyInjector.h"
#include "tests/support/SceneQuery.h"
#include "tests/support/ScreenFixture.h"
#include "tests/support/ScreenRecorders.h"
#include "tests/support/WidgetActions.h"

namespace adventure_test {
namespace {

// Reference colours for the screenshot test, compared through near() rather than for exact
// equality.
const Rgb kCaveBackground{0x3C, 0x64, 0x78};
const Rgb kBandRow{0xA0, 0x78, 0x3C};

// Compared with the recorded action name as a whole string, so the spelling has to stay exactly as
// the request carries it.
const char* const kCaveStart = "FightAction.startInifiniteCaveFight";

// Opens the cave window on the fixture's window layer and gives the tests short ways to tap a
// band, read its row and look at the toasts, dialogs and requests that follow. Tests change the
// player, hero or stamina first, then tap.
class CaveEntry : public AdventureFixture {
protected:
    explicit CaveEntry(bool tall = false) : AdventureFixture(tall) {}

    void SetUp() override {
        AdventureFixture::SetUp();
        if (HasFatalFailure()) return;
        // The fixture's tables with the stamina curve up to level 30, so every band's hero has 20.
        Json::Value sections = testing_support::parseJson(kRegistry);
        // Builds thirty rows, gid 1 to 30, each with the single value 1.0. Tests set hero levels
        // up to 21, which the curve therefore covers.
        Json::Value curve(Json::arrayValue);
        for (int level = 1; level <= 30; ++level) {
            Json::Value row;
            row["gid"] = level;
            row["values"].append(1.0);
            curve.append(row);
        }
        sections["GrowthSimConfig"] = curve;
        // Replaces the registry only after the base SetUp has run, and before a test opens the
        // window.
        useRegistry(Json::writeString(Json::StreamWriterBuilder(), sections));
    }

    // An endless-cave activity: bands from 1 to 10, 11 to 20 and 21 to the activity's maximum (the
    // maxima list is one short), costs 5, 6 and 7.
    static GameAct* threeBands() {
        // The lists are read in parallel by band index: band 1 takes 11, 20 and 6. Band 2 finds no
        // third maximum, so the activity's maxLevel of 99 stands in.
        return GameAct::generateByAmf(testing_support::amf(R"({"type": 3, "minLevel": 1, "maxLevel": 99,
            "minLevels": [1, 11, 21], "maxLevels": [10, 20], "needStams": [5, 6, 7]})"));
    }

    // The activity is set before the window joins the layer, and two frames then pass so that the
    // rows can be read and tapped. The priority -801000 is the base for the values checked on the
    // close menu and the bag dialog.
    InfiniteBattleView* open(GameAct* act) {
        InfiniteBattleView* view = InfiniteBattleView::create(-801000);
        EXPECT_NE(view, nullptr);
        if (!view) return nullptr;
        view->initAct(act);
        GameData::getInstance()->windowLayer->addChild(view, 1000);
        frames(2);
        return view;
    }
    // Finds the window through the layer instead of a kept pointer, so a test can ask whether it
    // still exists after closing.
    InfiniteBattleView* window() const {
        return testing_support::findByType<InfiniteBattleView>(GameData::getInstance()->windowLayer);
    }
    GameActCell* row(InfiniteBattleView* view, unsigned band) const {
        return dynamic_cast<GameActCell*>(view->getBandTable()->cellAtIndex(band));
    }
    // A missing label gives a text of its own, so a test expecting an empty cost cannot pass
    // merely because the label is absent.
    std::string textOf(GameActCell* cell, int tag) const {
        auto reading = testing_support::readLabel(cell->getChildByTag(tag));
        return reading ? reading->text : std::string("<no label>");
    }
    // Taps the middle of a band's row through the dispatcher.
    void tapBand(InfiniteBattleView* view, unsigned band) {
        GameActCell* cell = row(view, band);
        // This assertion leaves only the helper; the calling test goes on, with the failure
        // recorded.
        ASSERT_NE(cell, nullptr) << "no row " << band;
        const engine::Rect box = testing_support::worldBox(cell);
        touches.tap(engine::Point(box.getMidX(), box.getMidY()));
        frames(1);
    }
    // Returns the texts of the labels under the top layer, not just the newest, so tests search
    // the list for their message.
    std::vector<std::string> toasts() const {
        return testing_support::labelTexts(mainScene()->getTopLayer());
    }
    std::vector<std::string> loggedEvents() const {
        std::vector<std::string> names;
        // Keeps the first argument of each logging call, the event's name, in the order the calls
        // were made.
        for (const auto& call : host->callsOf("quillfenLogEvent")) names.push_back(call.arguments.front());
        return names;
    }
    // The bag dialog is looked for beneath the cave window; null means that none is open there.
    CardCapacityDialogViewController* bagDialog(InfiniteBattleView* view) const {
        return testing_support::findByType<CardCapacityDialogViewController>(view);
    }
    // Changes the hero in place, so a window that is already open sees the new level at the next
    // tap.
    void setLevel(int level) { hero()->level = level; }
};

class TallCaveEntry : public CaveEntry {
protected:
    TallCaveEntry() : CaveEntry(true) {}
};

// --- the window and its rows --------------------------------------------------------------------------

TEST_F(CaveEntry, ListsOneRowPerMinimumWithTheMaximaFallingBack) {
    InfiniteBattleView* view = open(threeBands());
    ASSERT_NE(view, nullptr);
    engine::TableView* table = view->getBandTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->getParent(), view);
    EXPECT_EQ(table->getPosition(), engine::Point(30, 80));
    EXPECT_EQ(table->getViewSize(), engine::Size(267, 300));
    EXPECT_EQ(table->getVerticalFillOrder(), engine::TableViewVerticalFillOrder::TopDown);
    EXPECT_EQ(view->numberOfCellsInTableView(table), 3u);
    EXPECT_EQ(view->cellSizeForTable(table), engine::Size(267, 70));
    // The last range ends at 99, the activity's own maximum, because the list of maxima stops
    // after band 1.
    const char* const levels[] = {"LV:1 - 10", "LV:11 - 20", "LV:21 - 99"};
    const char* const costs[] = {"STA: 5", "STA: 6", "STA: 7"};
    for (unsigned band = 0; band < 3; ++band) {
        GameActCell* cell = row(view, band);
        ASSERT_NE(cell, nullptr) << band;
        EXPECT_EQ(textOf(cell, GameActCell::kLevelTag), levels[band]);
        EXPECT_EQ(textOf(cell, GameActCell::kCostTag), costs[band]);
    }
    // Row 0 on top.
    EXPECT_GT(testing_support::worldBox(row(view, 0)).getMinY(),
              testing_support::worldBox(row(view, 2)).getMinY());
    // The close button at the visible top-left moved by (284, -40), its menu 128 in front.
    auto* close =
        dynamic_cast<engine::MenuItem*>(testing_support::findByTag(view, InfiniteBattleView::kCloseTag));
    ASSERT_NE(close, nullptr);
    // The visible top is at 480 on this screen, so 40 points down gives 440. With the anchor at
    // (0, 1) this is the button's top-left corner.
    EXPECT_EQ(close->getPosition(), engine::Point(284, 440));
    EXPECT_EQ(close->getAnchorPoint(), engine::Point(0, 1));
    auto* menu = dynamic_cast<engine::Menu*>(close->getParent());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getTouchPriority(), -801128);
    // A second activity replaces the table and releases the first.
    GameAct* other = GameAct::generateByAmf(testing_support::amf(R"({"type": 3, "minLevels": [4],
        "needStams": [1]})"));
    // The new activity has one minimum and no maxima, so a count of one row below shows that the
    // table was rebuilt from it.
    view->initAct(other);
    frames(1);
    EXPECT_EQ(view->getActivity(), other);
    // Exactly one table may remain; a second would mean that the old one was still a child under
    // the new one.
    EXPECT_EQ(testing_support::findAllByType<engine::TableView>(view).size(), 1u);
    EXPECT_EQ(view->numberOfCellsInTableView(view->getBandTable()), 1u);
}

TEST_F(TallCaveEntry, TheTallScreenMovesTheCloseButtonAndTheTable) {
    InfiniteBattleView* view = open(threeBands());
    ASSERT_NE(view, nullptr);
    auto* close =
        dynamic_cast<engine::MenuItem*>(testing_support::findByTag(view, InfiniteBattleView::kCloseTag));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->getPosition(), engine::Point(284, 568 - 98.75f));
    // The screen is 568 points high instead of 480, and half of the 88 extra points moves the
    // table from 80 up to 124. The close button instead hangs from the top, 98.75 points down.
    EXPECT_EQ(view->getBandTable()->getPosition(), engine::Point(30, 124));
}

// --- the band start ---------------------------------------------------------------------------------

struct LevelCase {
    // The hero's level for the case, and whether a tap on band 1 should then send the start
    // request.
    int level;
    bool starts;
};

TEST_F(CaveEntry, TheHighestHeroLevelMustLieInsideTheBand) {
    // Band 1 runs from 11 to 20; its edges start, one level outside gets the toast.
    const LevelCase cases[] = {{10, false}, {11, true}, {20, true}, {21, false}};
    InfiniteBattleView* view = open(threeBands());
    ASSERT_NE(view, nullptr);
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.level);
        setLevel(c.level);
        // Requests left from the previous level would hide a missing one here, so each case begins
        // with an empty record.
        requests->clear();
        tapBand(view, 1);
        // The tapped band is remembered even when the level check refuses it, so this holds in all
        // four cases.
        EXPECT_EQ(view->getBandIndex(), 1);
        const auto* start = sent(kCaveStart);
        if (c.starts) {
            ASSERT_NE(start, nullptr);
            // The request carries the band's index counted from 0, not its level range: the row
            // for 11 to 20 sends 1.
            EXPECT_EQ(intsOf(*start), (std::vector<int>{1}));
            EXPECT_TRUE(start->showWaiting);
        } else {
            EXPECT_TRUE(requests->requests().empty());
            const auto shown = toasts();
            EXPECT_NE(std::find(shown.begin(), shown.end(), "玩家等级不满足条件"), shown.end());
        }
        // A started fight is refused by the emulated server a little later. The ticks let that
        // message arrive, and the loop then presses it away so that it cannot cover the next tap.
        ticks(2);
        while (!dialogs.shown().empty()) ASSERT_TRUE(dialogs.press(0, 1));
    }
}

TEST_F(CaveEntry, ABandWithoutACostIsRefusedAndSendsNothing) {
    // Three bands, two costs: the last band has none.
    InfiniteBattleView* view = open(GameAct::generateByAmf(testing_support::amf(
        R"({"type": 3, "minLevel": 1, "maxLevel": 99, "minLevels": [1, 1, 1], "needStams": [1, 1]})")));
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->numberOfCellsInTableView(view->getBandTable()), 3u);
    // The row is still listed, since rows follow the minima; only its cost text is empty.
    EXPECT_EQ(textOf(row(view, 2), GameActCell::kCostTag), "");
    // The level range is 1 to 99 for this band, so the missing cost is what stops the start.
    tapBand(view, 2);
    EXPECT_TRUE(requests->requests().empty());
    EXPECT_TRUE(dialogs.shown().empty()) << "no stamina question either";
    EXPECT_TRUE(logs().mentions("band 2 has no stamina cost"));
    const auto shown = toasts();
    EXPECT_NE(std::find(shown.begin(), shown.end(), DataManager::kUnknownError), shown.end());
    // Bands no row has are refused the same way; an activity without lists has no rows.
    for (int band : {-1, 3, 1000}) view->startBand(band);
    EXPECT_TRUE(requests->requests().empty());
    view->initAct(GameAct::generateByAmf(testing_support::amf(R"({"type": 3})")));
    frames(1);
    EXPECT_EQ(view->numberOfCellsInTableView(view->getBandTable()), 0u);
    // With no lists even band 0 is out of range and must be turned away without a request.
    view->startBand(0);
    EXPECT_TRUE(requests->requests().empty());
}

TEST_F(CaveEntry, AStartSendsTheBandLogsItAndTheServersRefusalIsShown) {
    // Level 15 lies within 11 to 20, so the tap passes the level check.
    setLevel(15);
    InfiniteBattleView* view = open(threeBands());
    ASSERT_NE(view, nullptr);
    tapBand(view, 1);
    ASSERT_EQ(requests->actions(), (std::vector<std::string>{kCaveStart}));
    EXPECT_EQ(intsOf(*sent(kCaveStart)), (std::vector<int>{1}));
    EXPECT_EQ(loggedEvents().back(), "InifiniteCaveFight");
    // The started band's index is also kept in the shared game data, apart from the request's
    // argument.
    EXPECT_EQ(GameData::getInstance()->caveId, 1);
    // The emulation does not run caves: its refusal ends in the fight session's message.
    ticks(2);
    // Comparing the whole list also shows that no second message opened.
    EXPECT_EQ(dialogs.texts(), (std::vector<std::string>{DataManager::kUnknownError}));
}

// --- stamina ------------------------------------------------------------------------------------------

TEST_F(CaveEntry, TooLittleStaminaOffersTheRefillAndItsOkStartsTheBandTappedLast) {
    // Five is one less than band 1 costs, so the tap has to raise the refill question instead of
    // starting.
    setStamina(5);
    setLevel(15);
    InfiniteBattleView* view = open(threeBands());
    ASSERT_NE(view, nullptr);
    // Band 1 costs 6: the question, at the price the server charges (item row 2, not staReNeedMoney).
    tapBand(view, 1);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    // The price in the text is 50, which is also what the refill takes from the player's money
    // further down.
    EXPECT_EQ(dialogs.shown()[0].text, "体力不够，是否花费50宝石完全恢复?");
    EXPECT_EQ(dialogs.shown()[0].style, COMMON_INFO_DIALOG_STYLE_OK_CANCEL);
    EXPECT_TRUE(requests->requests().empty());
    // Cancel sends nothing.
    ASSERT_TRUE(dialogs.press(0, 0));
    frames(1);
    EXPECT_TRUE(requests->requests().empty());
    // Band 1 again, and OK this time.
    tapBand(view, 1);
    // The first number picks the dialog and the second its button: 0 was Cancel above, 1 is OK.
    ASSERT_TRUE(dialogs.press(0, 1));
    frames(1);
    // OK sends the refill alone. The fight waits for the success message to be confirmed, so a
    // start must not appear yet.
    ASSERT_EQ(requests->actions(), (std::vector<std::string>{"HeroAction.recoverHeroSta"}));
    EXPECT_FALSE(requests->requests()[0].arguments) << "no argument array";
    EXPECT_TRUE(requests->requests()[0].showWaiting);
    EXPECT_EQ(view->getRequestKind(), InfiniteBattleView::kRefillRequest);
    ticks(2);
    // The player is read again from the game data after the reply, not taken from an earlier
    // pointer. This local name hides the fixture's host, the recorder of logging calls, for the
    // rest of the test.
    auto* host = dynamic_cast<orn::Player*>(GameData::getInstance()->hostPlayer);
    ASSERT_NE(host, nullptr);
    // A price of 50 leaves 950 of 1000, and stamina is back at 20, enough for the band's cost of
    // 6.
    EXPECT_EQ(host->money, 950);
    EXPECT_EQ(host->getMainPlayerHero()->stamine(), 20);
    ASSERT_EQ(dialogs.texts(), (std::vector<std::string>{"使用成功"}));
    // Clearing the refill request first means that the start found below can only come from
    // pressing OK on the success message.
    requests->clear();
    ASSERT_TRUE(dialogs.press(0, 1));
    frames(1);
    ASSERT_EQ(requests->actions(), (std::vector<std::string>{kCaveStart}));
    // The refill remembered which band was tapped: the start goes out for band 1 without another
    // tap.
    EXPECT_EQ(intsOf(*sent(kCaveStart)), (std::vector<int>{1}));
}

// Goes through three states in one window: too little money, no item row to price the refill, and
// no heroes. Each dialog is pressed away before the next state is set up.
TEST_F(CaveEntry, RefusedRefillsStartNothingAndAPlayerWithoutAMainHeroHasNoStamina) {
    InfiniteBattleView* view = open(threeBands());
    ASSERT_NE(view, nullptr);
    setStamina(0);
    // Too few gems: the server's refusal, and no success message.
    player()->money = 10;
    tapBand(view, 0);
    ASSERT_TRUE(dialogs.press(0, 1));
    ticks(2);
    ASSERT_NE(sent("HeroAction.recoverHeroSta"), nullptr);
    EXPECT_EQ(player()->money, 10);
    auto texts = dialogs.texts();
    // A success message would matter beyond its text, because its OK is what starts the fight.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "使用成功"), 0);
    EXPECT_EQ(texts, (std::vector<std::string>{"Not enough money"}));
    ASSERT_TRUE(dialogs.press(0, 1));
    frames(1);

    // Without item row 2 the question shows staReNeedMoney, and the refill is refused as a toast.
    player()->money = 1000;
    auto* items = dynamic_cast<engine::Dictionary*>(
        GameData::getInstance()->configRegistry->objectForKey("ItemConfig"));
    ASSERT_NE(items, nullptr);
    // The question now falls back to staReNeedMoney, 80 instead of 50. The server finds no price
    // of its own and refuses, so the 1000 gems stay untouched.
    items->removeObjectForKey("2");
    requests->clear();
    tapBand(view, 0);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, "体力不够，是否花费80宝石完全恢复?");
    ASSERT_TRUE(dialogs.press(0, 1));
    ticks(2);
    EXPECT_EQ(player()->money, 1000);
    EXPECT_TRUE(dialogs.shown().empty());
    const auto shown = toasts();
    EXPECT_NE(std::find(shown.begin(), shown.end(), DataManager::kUnknownError), shown.end());
    // A refused refill must not lead to a cave start, even though OK was pressed.
    EXPECT_EQ(sent(kCaveStart), nullptr);

    // No heroes at all: the highest level is 0, and there is no stamina even for a free band.
    player()->heroes.reset(engine::Array::create());
    // The band runs from 0 to 5 and costs 0, so a highest level of 0 passes the level check and
    // the tap reaches the stamina check.
    view->initAct(GameAct::generateByAmf(
        testing_support::amf(R"({"type": 3, "minLevels": [0], "maxLevels": [5], "needStams": [0]})")));
    frames(1);
    requests->clear();
    tapBand(view, 0);
    // A plain comparison of 0 stamina with a cost of 0 would let the fight start; the question
    // shows that a missing main hero counts as having too little.
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, "体力不够，是否花费80宝石完全恢复?");
    EXPECT_TRUE(requests->requests().empty());
}

TEST_F(CaveEntry, AFailedRequestShowsTheServersMessage) {
    setStamina(0);
    testing_support::ReplyInjector injector(*GameData::getInstance()->dataManager);
    // The prepared answer is in place before the tap, so the refill meets error 7 instead of the
    // emulated server's own reply.
    injector.answer("HeroAction.recoverHeroSta", testing_support::ReplyInjector::errorReply(7, "no gems"));
    InfiniteBattleView* view = open(threeBands());
    ASSERT_NE(view, nullptr);
    tapBand(view, 0);
    ASSERT_TRUE(dialogs.press(0, 1));
    ticks(2);
    const auto shown = toasts();
    // This error's text appears as a toast with no dialog open, unlike the refusal for too little
    // money, which came as a dialog.
    EXPECT_NE(std::find(shown.begin(), shown.end(), "no gems"), shown.end());
    EXPECT_TRUE(dialogs.shown().empty());
}

// --- bags ---------------------------------------------------------------------------------------------

TEST_F(CaveEntry, AFullBagOpensTheBagFullDialogAndStartsNoFight) {
    // Kind 2 is reported for equipment cards and kind 3 for skill cards. The first case has no
    // room in either bag and expects 2, so equipment is checked first; the second gives equipment
    // 50 places, which leaves the skill bag.
    const struct { int equipCapacity, skillCapacity, kind; } cases[] = {{0, 0, 2}, {50, 0, 3}};
    InfiniteBattleView* view = open(threeBands());
    ASSERT_NE(view, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        player()->equipCardCapacity = c.equipCapacity;
        player()->skillCardCapacity = c.skillCapacity;
        tapBand(view, 0);
        const auto bags = testing_support::findAllByType<CardCapacityDialogViewController>(view);
        ASSERT_EQ(bags.size(), 1u);
        EXPECT_EQ(bags[0]->getKind(), c.kind);
        EXPECT_EQ(bags[0]->getNeed(), 1);
        // The dialog's priority is the window's own less 1000: -801000 becomes -802000.
        EXPECT_EQ(bags[0]->getTouchPriority(), -802000);
        EXPECT_EQ(bags[0]->getZOrder(), 1000);
        EXPECT_EQ(view->getCapacityKind(), c.kind);
        EXPECT_TRUE(requests->requests().empty());
        ASSERT_TRUE(
            testing_support::tapMenuItem(bags[0], CardCapacityDialogViewController::kCloseTag, touches));
        frames(1);
        // The dialog must be gone before the next case, which expects to find exactly one.
        EXPECT_EQ(bagDialog(view), nullptr);
    }
}

// One call of useItem: which bag is full, what is passed in, and the arguments the request should
// carry.
struct BookCase {
    int kind, itemId, flag;
    std::vector<int> sent;  // empty: nothing sent
};

TEST_F(CaveEntry, TheBagBookIsSentOnlyForItemSevenWithAFlagOfAtMostOne) {
    // The arguments are the item, 0 or 1 from the flag, and the bag. A flag of 0 stays 0, while 1
    // and -1 both send 1. The last number is 0 for kind 2 and 1 for kind 3, so kind 3 with flag -1
    // gives {7, 1, 1}.
    const BookCase cases[] = {{2, 7, 0, {7, 0, 0}},  {2, 7, 1, {7, 1, 0}}, {3, 7, 1, {7, 1, 1}},
                              {3, 7, -1, {7, 1, 1}}, {2, 7, 2, {}},        {2, 3, 0, {}}};
    InfiniteBattleView* view = open(threeBands());
    ASSERT_NE(view, nullptr);
    for (const BookCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.itemId) + "/" + std::to_string(c.flag));
        // Only the bag under test gets capacity 0 and the other gets 50, so the tap opens the
        // dialog for the wanted kind.
        player()->equipCardCapacity = c.kind == 2 ? 0 : 50;
        player()->skillCardCapacity = c.kind == 3 ? 0 : 50;
        tapBand(view, 0);
        ASSERT_NE(bagDialog(view), nullptr);
        requests->clear();
        // Created anew for each case after the dialog has opened, so it holds only the sounds made
        // by useItem.
        testing_support::SoundRecorder sounds;
        view->useItem(c.itemId, c.flag);  // what the dialog's expand call gives
        if (c.sent.empty()) {
            // A refused item or flag leaves no trace: no request and no closing sound.
            EXPECT_TRUE(requests->requests().empty());
            EXPECT_TRUE(sounds.effects().empty());
        } else {
            ASSERT_EQ(requests->actions(), (std::vector<std::string>{"ItemAction.useBook"}));
            EXPECT_EQ(intsOf(requests->requests()[0]), c.sent);
            EXPECT_TRUE(requests->requests()[0].showWaiting);
            EXPECT_EQ(sounds.effects(), (std::vector<std::string>{"sounds/close.wav"}));
            EXPECT_EQ(view->getRequestKind(), InfiniteBattleView::kBookRequest);
            ticks(2);  // the emulation does not answer books: its refusal is a toast
        }
        // Neither outcome closes the bag dialog, so the test does it, and the next tap meets a
        // clear window.
        ASSERT_TRUE(testing_support::tapMenuItem(bagDialog(view), CardCapacityDialogViewController::kCloseTag,
                                                 touches));
        frames(1);
    }
}

TEST_F(CaveEntry, AfterABagBookTheSuccessMessagesOkDoesNothingMore) {
    player()->equipCardCapacity = 0;
    InfiniteBattleView* view = open(threeBands());
    ASSERT_NE(view, nullptr);
    tapBand(view, 0);
    ASSERT_NE(bagDialog(view), nullptr);
    testing_support::ReplyInjector injector(*GameData::getInstance()->dataManager);
    // The reply is built from the current player's own data with only the equipment capacity
    // changed, so whatever differs afterwards comes from that one field.
    orn::Player* bigger = orn::Player::generateOtherByAmf(player()->generateASObject());
    bigger->equipCardCapacity = 60;
    injector.answer("ItemAction.useBook",
                    testing_support::ReplyInjector::objectReply(bigger->generateASObject()));
    view->useItem(7, 0);
    ticks(2);
    auto* host = dynamic_cast<orn::Player*>(GameData::getInstance()->hostPlayer);
    ASSERT_NE(host, nullptr);
    // The new capacity is read from the game data's player, which shows that the reply was taken
    // over.
    EXPECT_EQ(host->equipCardCapacity, 60);
    ASSERT_EQ(dialogs.texts(), (std::vector<std::string>{"使用成功"}));
    // Empties the record so that the check after OK sees only what the success message causes.
    // After a stamina refill the same button starts a fight; after a book it must not.
    requests->clear();
    ASSERT_TRUE(dialogs.press(0, 1));
    frames(1);
    EXPECT_TRUE(requests->requests().empty()) << "the player taps the band again";
    // And the band now starts.
    ASSERT_TRUE(
        testing_support::tapMenuItem(bagDialog(view), CardCapacityDialogViewController::kCloseTag, touches));
    // The book left the dialog open over the rows, so it is closed before the band is tapped
    // again.
    frames(1);
    tapBand(view, 0);
    EXPECT_NE(sent(kCaveStart), nullptr);
}

// --- closing ------------------------------------------------------------------------------------------

TEST_F(CaveEntry, TheCloseButtonReopensTheActivitiesWindow) {
    InfiniteBattleView* view = open(threeBands());
    ASSERT_NE(view, nullptr);
    // Closing takes the window off its layer, so the test holds a reference to read its parent
    // afterwards.
    engine::Retained<InfiniteBattleView> keep(view);
    testing_support::SoundRecorder sounds;
    ASSERT_TRUE(testing_support::tapMenuItem(view, InfiniteBattleView::kCloseTag, touches));
    frames(1);
    EXPECT_EQ(sounds.effects(), (std::vector<std::string>{"sounds/close.wav"}));
    EXPECT_EQ(view->getParent(), nullptr);
    auto* activities =
        testing_support::findByType<GameActViewController>(GameData::getInstance()->windowLayer);
    ASSERT_NE(activities, nullptr);
    EXPECT_EQ(activities->getParent(), GameData::getInstance()->windowLayer);
    // The activities window opens with the same priority and depth that the cave window had.
    EXPECT_EQ(activities->getTouchPriority(), -801000);
    EXPECT_EQ(activities->getZOrder(), 1000);
    // Other tags do nothing.
    engine::Node* stranger = engine::Node::create();
    stranger->setTag(5);
    // The callback decides by the sender's tag, so a plain node is enough to try another one. The
    // count must stay at one window.
    view->menuCallback(stranger);
    EXPECT_EQ(
        testing_support::findAllByType<GameActViewController>(GameData::getInstance()->windowLayer).size(),
        1u);
}

TEST_F(CaveEntry, AWindowClosedWhileItsRequestIsPendingIsNeverCalledBack) {
    setStamina(0);
    InfiniteBattleView* view = open(threeBands());
    ASSERT_NE(view, nullptr);
    tapBand(view, 0);
    ASSERT_TRUE(dialogs.press(0, 1));
    // No tick has run since OK was pressed, so the reply is still on its way when the window
    // closes.
    ASSERT_NE(sent("HeroAction.recoverHeroSta"), nullptr);
    // The waiting view holds the touches, so the close is pressed as its menu would.
    view->menuCallback(testing_support::findByTag(view, InfiniteBattleView::kCloseTag));
    frames(2);
    EXPECT_EQ(window(), nullptr);
    // Ticks bring the replies in, so these give the pending one time to arrive. Without them, the
    // absence of a message would prove nothing.
    ticks(3);
    EXPECT_TRUE(dialogs.shown().empty()) << "no success message from a window that has gone";
    auto* host = dynamic_cast<orn::Player*>(GameData::getInstance()->hostPlayer);
    EXPECT_EQ(host, player()) << "nothing took the reply's player";
}

// --- picture ------------------------------------------------------------------------------------------

TEST_F(CaveEntry, TheScreenshotShowsTheBackgroundAndTheBandRows) {
    InfiniteBattleView* view = open(threeBands());
    ASSERT_NE(view, nullptr);
    frames(2);
    engine::Retained<engine::Image> shot = screenshot("cave_entry.png");
    ASSERT_TRUE(shot);
    // The picture has two pixels for each point of the 320 by 480 screen, while the positions
    // below are given in points, with y counted upwards.
    EXPECT_EQ(shot->getWidth(), 640);
    EXPECT_EQ(shot->getHeight(), 960);
    // The table's top is y 380; each 70-point row shows its 60-point picture in its lower part.
    for (unsigned band = 0; band < 3; ++band) {
        // The 40 points lead to the middle of each picture: y is 340, 270 and 200 for the three
        // bands. Row 0, for one, spans 310 to 380 with its picture from 310 to 370.
        const float y = 380 - 70.0f * band - 40;
        EXPECT_TRUE(near(pixelAt(shot.get(), 60, y), kBandRow)) << band;
    }
    // Below the third row and beside the table: the window's background.
    EXPECT_TRUE(near(pixelAt(shot.get(), 160, 120), kCaveBackground));
    EXPECT_TRUE(near(pixelAt(shot.get(), 20, 240), kCaveBackground));
    // Above row 0's picture its 10-point gap shows the background too.
    EXPECT_TRUE(near(pixelAt(shot.get(), 60, 375), kCaveBackground));
}

}  // namespace
}  // namespace adventure_test
