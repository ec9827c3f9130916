/*
 * Checks the chapter screen from its opening to the start of a fight and the arrival of an
 * automatic fight's result. A tap picks the nearest icon, then passes the bag and stamina checks,
 * and ends in a manual fight for a playable chapter or in the Auto or Manual dialog for a cleared
 * one. The tests follow that path through the recorded requests, the dialogs and the shared
 * GameData, with replies arriving as ticks are run. Replies, registry rows and screen factories
 * are replaced where a test needs a given outcome, and this must happen before the step that uses
 * them.
 */
#include "screens/front/adventure/ChapterViewController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/DataManager.h"
#include "app/GameData.h"
#include "app/ScreenFactory.h"
#include "data/AreaConfig.h"
#include "engine/base/Array.h"
#include "engine/base/Dictionary.h"
#include "engine/base/Value.h"
#include "engine/core/Director.h"
#include "engine/platform/NotificationCenter.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "net/amf/OrnASObject.h"
#include "screens/collection/items/CardCapacityDialogViewController.h"
#include "screens/front/adventure/AreaViewController.h"
#include "screens/front/adventure/AutoFightSelectDialog.h"
#include "screens/front/tutorial/TutoHelper.h"
#include "tests/screens/front/adventure/AdventureFixture.h"
#include "tests/support/JsonConfig.h"
#include "tests/support/ReplyInjector.h"
#include "tests/support/SceneQuery.h"
#include "tests/support/ScreenFixture.h"
#include "tests/support/ScreenRecorders.h"
#include "tests/support/WidgetActions.h"
#include "ui/kit/AnimationLayer.h"
#include "ui/movieclip/QFXMovieClipInstance.h"
#include "ui/movieclip/QFXMovieClipStage.h"

namespace adventure_test {
namespace {

using testing_support::isShown;

// Stands in for the result screen: records what it was filled with.
class RecordingResult : public CustomerLayer, public FightResultScreenRole {
public:
    CUSTOMER_LAYER_CREATE(RecordingResult)
    void initWithResult(orn::OrnASObject* reply, int result) override {
        // Held in a Retained, so the test can still read the reply after the call that delivered
        // it has returned.
        filled.reset(reply);
        won = result;
        ++calls;
    }
    void removeFromView() override { removeFromParentAndCleanup(true); }
    engine::Retained<orn::OrnASObject> filled;
    // Starts at -1 to tell a result that was not filled from a loss, which is 0, and a win, which
    // is 1.
    int won = -1;
    int calls = 0;
};

// Puts the player part way through area 1, so that a cleared, a playable and a locked chapter
// stand side by side, and lets tests tap by chapter id instead of by coordinates. The tall flag
// goes to the base fixture and also selects the chapter position used by pointOf.
class Chapters : public AdventureFixture {
protected:
    explicit Chapters(bool tall = false) : AdventureFixture(tall) {}

    void SetUp() override {
        AdventureFixture::SetUp();
        if (HasFatalFailure()) return;
        // 101 cleared with two stars, 102 playable, 103 locked.
        player()->fMiss = "101";
        player()->battleStars->setObject(engine::Integer::create(2), "101");
        // Notes each reply as one text such as "FightAction.fightStart success". The callback
        // captures the fixture and must not run after it is gone.
        GameData::getInstance()->dataManager->setReplyObserver(
            [this](const std::string& action, const std::string& outcome) {
                replies.push_back(action + " " + outcome);
            });
    }

    // The chapter's icon point on the screen.
    engine::Point pointOf(int gid) const {
        // Searches the list held by the open screen, not the registry, so after a configuration
        // reload it still gives the point at which the screen drew the icon. It needs an open page
        // with a list; an unknown id records a failure and gives the origin.
        for (engine::Object* object : *chapterPage()->getChapters()) {
            auto* chapter = static_cast<ChapterConfig*>(object);
            if (chapter->id == gid) return chapter->getRect(tall_ ? 1 : 0).origin;
        }
        ADD_FAILURE() << "no chapter " << gid;
        return engine::Point();
    }
    // The offset moves the touch away from the icon's point, for misses. The frame afterwards lets
    // the tap take effect before the test looks.
    void tapChapter(int gid, const engine::Point& offset = engine::Point()) {
        touches.tap(pointOf(gid) + offset);
        frames(1);
    }
    // Null when no such dialog is open. Ask again after each tap, because a choice takes the
    // dialog off the screen and an older pointer must not be used.
    AutoFightSelectDialog* autoDialog() const {
        return testing_support::findByType<AutoFightSelectDialog>(chapterPage());
    }
    CardCapacityDialogViewController* bagDialog() const {
        return testing_support::findByType<CardCapacityDialogViewController>(chapterPage());
    }
    // "使用成功" is shown alone, and its OK starts the fight of the chapter tapped last.
    void expectUseSuccessLeadsToTheFight(const std::vector<int>& arguments) {
        ASSERT_EQ(dialogs.texts(), (std::vector<std::string>{"使用成功"}));
        // Drops what led up to the message, so the fightStart found below can only come from
        // pressing OK. Button 1 is OK and button 0 is Cancel.
        requests->clear();
        ASSERT_TRUE(dialogs.press(0, 1));
        frames(1);
        ASSERT_NE(sent("FightAction.fightStart"), nullptr);
        EXPECT_EQ(intsOf(*sent("FightAction.fightStart")), arguments);
    }
    // Reads the labels in the main scene's top layer, so a toast has to be really on show to be
    // found.
    std::vector<std::string> toasts() const {
        return testing_support::labelTexts(mainScene()->getTopLayer());
    }

    std::vector<std::string> replies;
};

// The same player and helpers on the tall screen, where each chapter's second position applies.
class TallChapters : public Chapters {
protected:
    TallChapters() : Chapters(true) {}
};

// The screen shares the configuration row's array instead of copying it, which the pointer
// comparison proves. The ids are read from that same array after the opening and must be in rising
// order, since indexes such as getSelectedIndex count along it.
TEST_F(Chapters, TheScreenTakesTheAreasOwnListSortedByGid) {
    ChapterViewController* screen = openChapters(1);
    ASSERT_NE(screen, nullptr);
    auto* area = configRow<AreaConfig>("AreaConfig", 1);
    ASSERT_EQ(screen->getChapters(), area->chapters.get()) << "the row's own array";
    std::vector<int> ids;
    for (engine::Object* object : *area->chapters) ids.push_back(static_cast<ChapterConfig*>(object)->id);
    EXPECT_EQ(ids, (std::vector<int>{101, 102, 103}));
    // -1 stands for no selection; 0 is already the first chapter.
    EXPECT_EQ(screen->getSelectedIndex(), -1);
    EXPECT_EQ(screen->getTouchPriority(), -301000);
}

// Builds the screen by hand instead of through openChapters. That way advFMiss can be set first,
// and no frame runs between initWithAreaId and the checks, so the frames 56 and 15 are the ones
// the clips start on.
TEST_F(Chapters, IconsShowEachChaptersLook) {
    openMap();
    ChapterViewController* screen = ChapterViewController::create(-301000);
    ASSERT_NE(screen, nullptr);
    // The test gives the screen no parent, so this reference keeps it alive until the end.
    engine::Retained<ChapterViewController> keep(screen);
    // 102 is the chapter expected to be playable. Area 1 has no chapter 999, and that id must not
    // add an icon to the two counted below.
    player()->advFMiss = "102,999";
    screen->initWithAreaId(1);
    ASSERT_NE(screen->getIconLayer(), nullptr);
    // One step from the screen's own -301000.
    EXPECT_EQ(screen->getIconLayer()->getTouchPriority(), -301001);
    EXPECT_EQ(screen->getIconLayer()->getZOrder(), 100);
    QFXMovieClipStage* stage = screen->getIconLayer()->stageFor("animation/tools/battleicon");
    ASSERT_NE(stage, nullptr);
    const auto& icons = stage->getMovieClipInstances();
    ASSERT_EQ(icons.size(), 2u) << "the locked chapter shows nothing";
    // 101: cleared, two stars: stands at 56 with layers 3 to 7 hidden.
    EXPECT_EQ(icons[0]->getPosition(), engine::Point(60, 300));
    EXPECT_EQ(icons[0]->getCurrentFrame(), 56);
    EXPECT_TRUE(icons[0]->isStopped());
    // 102: playable from 15, layers 0 to 7 hidden.
    EXPECT_EQ(icons[1]->getPosition(), engine::Point(160, 300));
    EXPECT_EQ(icons[1]->getCurrentFrame(), 15);
    EXPECT_FALSE(icons[1]->isStopped());
    // Goes on to layers 8 and 9, which stay visible on both icons.
    for (int layer = 0; layer <= 9; ++layer) {
        EXPECT_EQ(icons[0]->isLayerHidden(layer), layer >= 3 && layer <= 7) << layer;
        EXPECT_EQ(icons[1]->isLayerHidden(layer), layer <= 7) << layer;
    }
    EXPECT_EQ(icons[0]->getRepeat(), -1);
    // Stamina labels at p + (-60, 6).
    ASSERT_EQ(screen->getStaminaLabels()->count(), 2u);
    auto* first = static_cast<engine::LabelTTF*>(screen->getStaminaLabels()->objectAtIndex(0));
    auto* second = static_cast<engine::LabelTTF*>(screen->getStaminaLabels()->objectAtIndex(1));
    EXPECT_EQ(first->getString(), "STA: 5");
    EXPECT_EQ(first->getPosition(), engine::Point(0, 306));
    EXPECT_EQ(second->getString(), "STA: 6");
    EXPECT_EQ(second->getPosition(), engine::Point(100, 306));
    EXPECT_EQ(first->getColor(), engine::Color3B(255, 152, 51));
    EXPECT_EQ(first->getAnchorPoint(), engine::Point(0, 1));
    // The marker of 102 at (x - 12, y - 2).
    ASSERT_EQ(screen->getMarkerLayer()->getChildrenCount(), 1u);
    // The single marker belongs to the playable chapter; the cleared one gets none.
    EXPECT_EQ(screen->getMarkerLayer()->getChildren().front()->getPosition(), engine::Point(148, 298));
}

// One row of the table below: the layers expected to be hidden for a status and a star count.
// Layers not listed must be visible.
struct HiddenCase {
    int status, stars;
    std::vector<int> hidden;
};

// For status 2 the layers after the star count are hidden up to 7: one star hides 2 to 7, three
// stars hide 4 to 7. Four stars hide nothing at all, not 5 to 7. For status 0 and 1 layers 0 to 7
// are hidden, and the three stars of the second row change nothing.
TEST_F(Chapters, HideLayersByStatusAndStars) {
    ChapterViewController* screen = openChapters(1);
    ASSERT_NE(screen, nullptr);
    QFXMovieClipInstance* clip =
        screen->getIconLayer()->getMovieClip("fight.icon", "animation/tools/battleicon");
    ASSERT_NE(clip, nullptr);
    const HiddenCase cases[] = {{1, 0, {0, 1, 2, 3, 4, 5, 6, 7}},
                                {0, 3, {0, 1, 2, 3, 4, 5, 6, 7}},
                                {2, 0, {1, 2, 3, 4, 5, 6, 7}},
                                {2, 1, {2, 3, 4, 5, 6, 7}},
                                {2, 3, {4, 5, 6, 7}},
                                {2, 4, {}}};
    // The same clip goes through the whole table, so a call must also show again what the row
    // before it hid. The last row tests this: layers 4 to 7 are hidden when it begins and have to
    // come back.
    for (const HiddenCase& c : cases) {
        screen->hideLayers(clip, c.status, c.stars);
        for (int layer = 0; layer <= 10; ++layer) {
            const bool hidden = std::find(c.hidden.begin(), c.hidden.end(), layer) != c.hidden.end();
            EXPECT_EQ(clip->isLayerHidden(layer), hidden) << c.status << "/" << c.stars << " layer " << layer;
        }
    }
}

TEST_F(TallChapters, TheTallScreenUsesTheSecondPositionAndCloseButton) {
    ChapterViewController* screen = openChapters(1);
    ASSERT_NE(screen, nullptr);
    const auto& icons =
        screen->getIconLayer()->stageFor("animation/tools/battleicon")->getMovieClipInstances();
    ASSERT_EQ(icons.size(), 2u);
    // The icon stands 44 points above the 300 of the normal screen, and the close button below
    // stands 88 above its 460.
    EXPECT_EQ(icons[0]->getPosition(), engine::Point(60, 344));
    std::vector<engine::MenuItemImage*> items = testing_support::findAllByType<engine::MenuItemImage>(screen);
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.front()->getPosition(), engine::Point(268, 548));
    // A tap at the tall position reaches the chapter: the cleared one asks Auto or Manual.
    tapChapter(101);
    EXPECT_NE(autoDialog(), nullptr);
}

TEST_F(Chapters, MissingRowsGiveEmptyScreens) {
    // An area without a row still gives a screen, with a null chapter list and no icon layer. Taps
    // must cope with that, and the way back must work, or the player would be stuck on an empty
    // page.
    ChapterViewController* none = openChapters(42);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->getChapters(), nullptr);
    EXPECT_EQ(none->getIconLayer(), nullptr);
    EXPECT_TRUE(logs().mentions("no area 42"));
    // Uses plain coordinates, because tapChapter would walk the list that is null here.
    touches.tap(engine::Point(60, 300));
    frames(1);
    EXPECT_TRUE(requests->requests().empty());
    none->backBtnPress(nullptr);
    frames(20);
    // Here the row exists but holds no chapters; the icon layer is left out just the same.
    ChapterViewController* empty = openChapters(3);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getIconLayer(), nullptr) << "an area without chapters shows none";
}

// --- the nearest icon -------------------------------------------------------------------------------

class NearestIcon : public Chapters {
protected:
    // Swaps in rows whose positions make distances easy to work out. This happens before a screen
    // is opened, so openChapters reads the new rows.
    void SetUp() override {
        Chapters::SetUp();
        if (HasFatalFailure()) return;
        // Two chapters in reversed gid order, 40 points apart, and a lone one.
        useRegistry(R"({"SystemConfig": [{"gid": 1, "staRPS": 60, "needBackKey": 1}],
          "GrowthSimConfig": [{"gid": 1, "values": [1.0]}],
          "PlayerHeroConfig": [{"gid": 1, "hcid": 11, "stamina": 20, "staminaGR": 1}],
          "AreaConfig": [{"gid": 1, "x": 40, "y": 60, "colors": [200, 0, 0], "preIds": [0], "showInMap": 1,
            "chapters": [{"gid": 12, "x": [100, 100], "y": [200, 200], "needSta": 1},
                         {"gid": 11, "x": [140, 140], "y": [200, 200], "needSta": 1}]},
            {"gid": 2, "x": 40, "y": 60, "colors": [1, 1, 1], "preIds": [0], "showInMap": 0,
            "chapters": [{"gid": 21, "x": [100, 100], "y": [200, 200], "needSta": 1}]}]})");
        player()->fMiss = "";
    }
};

TEST_F(NearestIcon, FiftySixPointsSelectAndFiftySevenDoNot) {
    ChapterViewController* screen = openChapters(2);
    ASSERT_NE(screen, nullptr);
    // y from the top: the icon at (100, 200) with y up is at (100, 280).
    const struct {
        float dx, dy;
        int expected;
    } cases[] = {{56, 0, 0}, {0, 56, 0}, {-56, 0, 0}, {57, 0, -1}, {0, -57, -1}, {39, 40, 0}, {40, 40, -1}};
    // The last two cases show that the distance is measured in a straight line and not per axis.
    // For (39, 40) the squares add up to 3121, within 56 squared, which is 3136; for (40, 40) they
    // make 3200, which is too far although neither axis exceeds 56.
    for (const auto& c : cases)
        EXPECT_EQ(screen->getTouchAreaPixelRGB(engine::Point(100 + c.dx, 280 + c.dy)), c.expected)
            << c.dx << "," << c.dy;
    // Through the dispatch: the release at 56 points starts the chapter.
    touches.tap(engine::Point(156, 200));
    frames(1);
    EXPECT_EQ(screen->getSelectedIndex(), 0);
    ASSERT_NE(sent("FightAction.fightStart"), nullptr);
    // The arguments are the area's id followed by the chapter's id, not its index in the list.
    EXPECT_EQ(intsOf(*sent("FightAction.fightStart")), (std::vector<int>{2, 21}));
}

TEST_F(NearestIcon, OfTwoAtEqualDistanceTheEarlierGidWins) {
    ChapterViewController* screen = openChapters(1);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(static_cast<ChapterConfig*>(screen->getChapters()->objectAtIndex(0))->id, 11);
    // x 120 is 20 points from both icons, so the tie goes to index 0, which is gid 11 after
    // sorting although gid 12 comes first in the configuration. x 105 is 5 points from gid 12 and
    // 35 from gid 11, so there the distance decides.
    EXPECT_EQ(screen->getTouchAreaPixelRGB(engine::Point(120, 280)), 0) << "gid 11 at x 140";
    EXPECT_EQ(screen->getTouchAreaPixelRGB(engine::Point(105, 280)), 1) << "gid 12 at x 100";
}

TEST_F(Chapters, ALockedChaptersSpotIsSelectedAndStartsNothing) {
    ChapterViewController* screen = openChapters(1);
    ASSERT_NE(screen, nullptr);
    // Drops whatever the opening sent, so the empty list below speaks for the tap alone.
    requests->clear();
    tapChapter(103);
    EXPECT_EQ(screen->getSelectedIndex(), 2);
    EXPECT_TRUE(requests->requests().empty());
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(autoDialog(), nullptr);
    tapChapter(103, engine::Point(0, 80));  // nowhere near an icon
    // A touch 80 points away is out of reach of the icon, and such a miss keeps the earlier
    // selection instead of resetting it to -1.
    EXPECT_EQ(screen->getSelectedIndex(), 2);
}

// --- checks before a fight ----------------------------------------------------------------------------

TEST_F(Chapters, WithBothBagsFullOnlyTheEquipmentDialogOpens) {
    // A capacity of 0 makes a bag full whatever it holds. With both full, the order of the checks
    // decides which dialog is seen.
    player()->equipCardCapacity = 0;
    player()->skillCardCapacity = 0;
    ChapterViewController* screen = openChapters(1);
    ASSERT_NE(screen, nullptr);
    tapChapter(102);
    // Collects all matches, because a search for one would not notice a second dialog opened for
    // the skill bag.
    const auto bags = testing_support::findAllByType<CardCapacityDialogViewController>(screen);
    ASSERT_EQ(bags.size(), 1u);
    // Kind 2 is the equipment bag; kind 3, further down, is the skill bag.
    EXPECT_EQ(bags[0]->getKind(), 2);
    EXPECT_EQ(bags[0]->getNeed(), 1);
    EXPECT_EQ(bags[0]->getTouchPriority(), -302000);
    EXPECT_EQ(bags[0]->getZOrder(), 1000);
    EXPECT_TRUE(screen->isDialogOpen());
    // The dialog's layer takes the touches; below it taps do nothing until it closes.
    tapChapter(102);
    EXPECT_EQ(testing_support::findAllByType<CardCapacityDialogViewController>(screen).size(), 1u);
    EXPECT_TRUE(requests->requests().empty());
    ASSERT_TRUE(testing_support::tapMenuItem(bags[0], CardCapacityDialogViewController::kCloseTag, touches));
    frames(1);
    // The flag has to be given back on closing, or the next tap would be ignored as if a dialog
    // were still in the way.
    EXPECT_FALSE(screen->isDialogOpen());
    EXPECT_EQ(bagDialog(), nullptr);
    // The skill bag is still full.
    player()->equipCardCapacity = 50;
    tapChapter(102);
    ASSERT_NE(bagDialog(), nullptr);
    EXPECT_EQ(bagDialog()->getKind(), 3);
    EXPECT_TRUE(requests->requests().empty());
}

TEST_F(Chapters, ABagFullDialogTheFactoryCannotMakeStopsTheTap) {
    // With a factory that returns null, the tap must end with the dialog flag off. It must not go
    // on to the fight either, since the bag is still full.
    registerScreenFactory("CardCapacityDialogViewController", [](int) -> engine::Layer* { return nullptr; });
    player()->equipCardCapacity = 0;
    ChapterViewController* screen = openChapters(1);
    ASSERT_NE(screen, nullptr);
    tapChapter(102);
    EXPECT_FALSE(screen->isDialogOpen());
    EXPECT_TRUE(requests->requests().empty());
    EXPECT_TRUE(logs().mentions("no bag-full dialog"));
}

TEST_F(Chapters, TheExpandPathUsesTheCapacityBookAndContinuesToTheFight) {
    player()->equipCardCapacity = 0;
    ChapterViewController* screen = openChapters(1);
    ASSERT_NE(screen, nullptr);
    tapChapter(102);
    ASSERT_NE(bagDialog(), nullptr);
    // Only item 7 with a flag of 0 or 1 sends.
    screen->useItem(3, 1);
    screen->useItem(7, 2);
    EXPECT_TRUE(requests->requests().empty());
    // The answer has to be in place before the request goes out. It is a whole player, made by a
    // round trip through the AMF tree, so raising the capacity on that copy leaves the live player
    // at 0 until the reply is taken in.
    testing_support::ReplyInjector injector(*GameData::getInstance()->dataManager);
    orn::Player* bigger = orn::Player::generateOtherByAmf(player()->generateASObject());
    bigger->equipCardCapacity = 60;
    injector.answer("ItemAction.useBook",
                    testing_support::ReplyInjector::objectReply(bigger->generateASObject()));
    // Called directly with the item and flag that are accepted, in place of a press in the dialog.
    screen->useItem(7, 1);
    ASSERT_NE(sent("ItemAction.useBook"), nullptr);
    EXPECT_EQ(intsOf(*sent("ItemAction.useBook")), (std::vector<int>{7, 1, 0}));
    EXPECT_TRUE(sent("ItemAction.useBook")->showWaiting);
    ticks(2);
    // Read again from GameData, because the reply may have put another player object there.
    EXPECT_EQ(dynamic_cast<orn::Player*>(GameData::getInstance()->hostPlayer)->equipCardCapacity, 60);
    // The fight is for 102, tapped before the dialog came up: the screen remembers the choice
    // across the detour through the item.
    expectUseSuccessLeadsToTheFight({1, 102});
}

TEST_F(Chapters, TooLittleStaminaOffersTheRefillAtThePriceCharged) {
    // 102 costs 6, so a stamina of 2 is too little and the tap leads to the refill offer instead
    // of a fight.
    setStamina(2);
    ChapterViewController* screen = openChapters(1);
    ASSERT_NE(screen, nullptr);
    tapChapter(102);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, "体力不够，是否花费50宝石完全恢复?")
        << "row 2's price, not staReNeedMoney's 80";
    EXPECT_EQ(dialogs.shown()[0].style, COMMON_INFO_DIALOG_STYLE_OK_CANCEL);
    EXPECT_TRUE(requests->requests().empty());
    ASSERT_TRUE(dialogs.press(0, 1));
    frames(1);
    const auto* refill = sent("HeroAction.recoverHeroSta");
    ASSERT_NE(refill, nullptr);
    EXPECT_FALSE(refill->arguments) << "no argument array";
    EXPECT_TRUE(refill->showWaiting);
    ticks(2);
    auto* host = dynamic_cast<orn::Player*>(GameData::getInstance()->hostPlayer);
    ASSERT_NE(host, nullptr);
    // The player starts with 1000, and 1000 less the price of 50 leaves 950, so the price shown is
    // the price charged.
    EXPECT_EQ(host->money, 950);
    EXPECT_EQ(host->getMainPlayerHero()->stamine(), 20);
    expectUseSuccessLeadsToTheFight({1, 102});
}

TEST_F(Chapters, CancellingTheRefillSendsNothingAndAShortageCallsNothing) {
    setStamina(2);
    openChapters(1);
    tapChapter(102);
    ASSERT_TRUE(dialogs.press(0, 0));
    frames(1);
    EXPECT_TRUE(requests->requests().empty());
    // 10 is below the price of 50, yet the request is still sent. The shortage shows in what does
    // not follow: the money stays as it was, no success message comes up and no fight starts.
    player()->money = 10;
    tapChapter(102);
    ASSERT_TRUE(dialogs.press(0, 1));
    ticks(2);
    ASSERT_NE(sent("HeroAction.recoverHeroSta"), nullptr);
    EXPECT_EQ(player()->money, 10);
    const auto texts = dialogs.texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "使用成功"), 0);
    EXPECT_EQ(sent("FightAction.fightStart"), nullptr);
}

TEST_F(Chapters, WithoutItemRowTwoTheFallbackIsShownAndTheRefillRefused) {
    setStamina(2);
    auto* items = dynamic_cast<engine::Dictionary*>(
        GameData::getInstance()->configRegistry->objectForKey("ItemConfig"));
    ASSERT_NE(items, nullptr);
    // Rows are keyed by their id as text. Without row 2 the offer falls back to the price of 80,
    // but accepting it must take no money: the player keeps the full 1000.
    items->removeObjectForKey("2");
    openChapters(1);
    tapChapter(102);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, "体力不够，是否花费80宝石完全恢复?");
    ASSERT_TRUE(dialogs.press(0, 1));
    ticks(2);
    EXPECT_EQ(player()->money, 1000);
    EXPECT_FALSE(toasts().empty()) << "the refusal is a toast";
}

TEST_F(Chapters, DuringALessonAChapterStartsWithoutStamina) {
    // A stamina of 0 would bring up the refill offer outside a lesson. The reset puts the tutorial
    // back into a lesson, which the ASSERT confirms before the tap relies on it.
    setStamina(0);
    TutoHelper::getInstance()->reset();
    ASSERT_TRUE(TutoHelper::getInstance()->isInTuto());
    openChapters(1);
    tapChapter(102);
    EXPECT_TRUE(dialogs.shown().empty());
    ASSERT_NE(sent("FightAction.fightStart"), nullptr);
}

// --- the fight choice ---------------------------------------------------------------------------------

TEST_F(Chapters, APlayableChapterStartsAManualFightAtOnce) {
    // 102 has not been cleared, so no choice is offered and the request goes out with the tap
    // itself.
    openChapters(1);
    tapChapter(102);
    const auto* start = sent("FightAction.fightStart");
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(intsOf(*start), (std::vector<int>{1, 102}));
    EXPECT_TRUE(start->showWaiting);
    // Gives the reply time to arrive; the observer set in SetUp then has its outcome on record.
    ticks(2);
    EXPECT_NE(std::find(replies.begin(), replies.end(), "FightAction.fightStart success"), replies.end())
        << "the emulation answered";
}

TEST_F(Chapters, AClearedChapterAsksAutoOrManual) {
    ChapterViewController* screen = openChapters(1);
    tapChapter(101);
    EXPECT_EQ(sent("FightAction.fightStart"), nullptr);
    AutoFightSelectDialog* dialog = autoDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getParent(), screen);
    EXPECT_EQ(dialog->getTouchPriority(), -302000);
    EXPECT_EQ(dialog->getZOrder(), 1000);
    // Starts recording when the dialog is already open, so just the press on its button is heard.
    testing_support::SoundRecorder sounds;
    ASSERT_TRUE(testing_support::tapMenuItem(dialog, AutoFightSelectDialog::kManualTag, touches));
    frames(1);
    EXPECT_TRUE(sounds.effects().empty()) << "the dialog plays no sound";
    EXPECT_EQ(autoDialog(), nullptr);
    ASSERT_NE(sent("FightAction.fightStart"), nullptr);
    EXPECT_EQ(intsOf(*sent("FightAction.fightStart")), (std::vector<int>{1, 101}));
}

TEST_F(Chapters, AutoSendsTheAutomaticFightAndItsFailureIsAToast) {
    openChapters(1);
    tapChapter(101);
    ASSERT_NE(autoDialog(), nullptr);
    ASSERT_TRUE(testing_support::tapMenuItem(autoDialog(), AutoFightSelectDialog::kAutoTag, touches));
    frames(1);
    const auto* autoFight = sent("FightAction.autoFight");
    ASSERT_NE(autoFight, nullptr);
    EXPECT_EQ(intsOf(*autoFight), (std::vector<int>{1, 101}));
    EXPECT_EQ(sent("FightAction.fightStart"), nullptr);
    // The chapter is stored in GameData along with the request, and request kind 1 marks the
    // automatic fight. Both are checked before the ticks that bring the reply.
    ASSERT_NE(GameData::getInstance()->currentChapter, nullptr);
    EXPECT_EQ(GameData::getInstance()->currentChapter->id, 101);
    EXPECT_EQ(chapterPage()->getRequestKind(), 1);
    // No answer is injected here, so the automatic fight fails, and the failure appears as a
    // toast.
    ticks(2);
    EXPECT_FALSE(toasts().empty());
    // Close: nothing.
    requests->clear();
    tapChapter(101);
    ASSERT_TRUE(testing_support::tapMenuItem(autoDialog(), AutoFightSelectDialog::kCloseTag, touches));
    frames(1);
    EXPECT_TRUE(requests->requests().empty());
}

TEST_F(Chapters, AWonAutomaticFightOpensTheResultScreenAndKeepsTheHeroBefore) {
    RecordingResult* result = nullptr;
    // The replaced factory hands the created layer to the test through result, which stays null if
    // no result screen was asked for.
    registerScreenFactory("FightResultViewController", [&result](int priority) -> engine::Layer* {
        result = RecordingResult::create(priority);
        return result;
    });
    testing_support::ReplyInjector injector(*GameData::getInstance()->dataManager);
    orn::Player* after = orn::Player::generateOtherByAmf(player()->generateASObject());
    // An amount the old player does not have, so finding it in GameData later proves that the
    // reply's player was taken over.
    after->money = 1234;
    orn::OrnASObject* object = testing_support::amf(R"({"isWin": 1, "levelUp": 1})");
    // The player travels inside the reply object as a child named "player", next to isWin and
    // levelUp.
    orn::OrnASObject* tree = after->generateASObject();
    orn::setValueKey(tree, "player");
    orn::appendAmfArgument(object, tree);
    injector.answer("FightAction.autoFight", testing_support::ReplyInjector::objectReply(object));
    // Taken before the reply replaces the player. levelUpHero must point to this very object, so
    // that the hero as it was before the fight is still at hand once the new player is in place.
    PlayerHero* before = player()->getMainPlayerHero();
    openChapters(1);
    tapChapter(101);
    testing_support::SoundRecorder sounds;
    ASSERT_TRUE(testing_support::tapMenuItem(autoDialog(), AutoFightSelectDialog::kAutoTag, touches));
    ticks(2);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->getTouchPriority(), -1200000);
    EXPECT_EQ(result->getZOrder(), 1200000);
    EXPECT_EQ(result->getParent(), mainScene());
    EXPECT_EQ(result->calls, 1);
    EXPECT_EQ(result->won, 1);
    ASSERT_TRUE(result->filled);
    EXPECT_EQ(result->filled->valueForKey("isWin")->getIntValue(), 1);
    EXPECT_EQ(GameData::getInstance()->levelUpHero, before);
    EXPECT_EQ(dynamic_cast<orn::Player*>(GameData::getInstance()->hostPlayer)->money, 1234);
    const auto effects = sounds.effects();
    EXPECT_NE(std::find(effects.begin(), effects.end(), "sounds/win.mp3"), effects.end());
}

TEST_F(Chapters, ALostAutomaticFightPlaysTheLossWithoutALevelUpHero) {
    RecordingResult* result = nullptr;
    registerScreenFactory("FightResultViewController", [&result](int priority) -> engine::Layer* {
        result = RecordingResult::create(priority);
        return result;
    });
    testing_support::ReplyInjector injector(*GameData::getInstance()->dataManager);
    // The reply has neither isWin nor levelUp. A missing isWin counts as a loss, so the result is
    // filled with 0, the losing sound plays and no earlier hero is kept.
    orn::OrnASObject* object = orn::OrnASObject::objectWithoutClassName(1);
    orn::OrnASObject* tree = player()->generateASObject();
    orn::setValueKey(tree, "player");
    orn::appendAmfArgument(object, tree);
    injector.answer("FightAction.autoFight", testing_support::ReplyInjector::objectReply(object));
    openChapters(1);
    tapChapter(101);
    testing_support::SoundRecorder sounds;
    ASSERT_TRUE(testing_support::tapMenuItem(autoDialog(), AutoFightSelectDialog::kAutoTag, touches));
    ticks(2);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->won, 0);
    EXPECT_EQ(GameData::getInstance()->levelUpHero, nullptr);
    const auto effects = sounds.effects();
    EXPECT_NE(std::find(effects.begin(), effects.end(), "sounds/lose.mp3"), effects.end());
}

// --- a configuration reload while the screen is open -------------------------------------------------

TEST_F(Chapters, AfterAReloadTheFightTakesTheChaptersPlaceInTheNewList) {
    ChapterViewController* screen = openChapters(1);
    ASSERT_NE(screen, nullptr);
    // The reload comes while the screen is open, and the screen keeps its old list. In the new one
    // 102 is written first, so a fight chosen by the old index could pick the wrong chapter; the
    // id has to be looked up instead.
    useRegistry(R"({"SystemConfig": [{"gid": 1, "staRPS": 60, "needBackKey": 1}],
      "GrowthSimConfig": [{"gid": 1, "values": [1.0]}],
      "PlayerHeroConfig": [{"gid": 1, "hcid": 11, "stamina": 20, "staminaGR": 1}],
      "AreaConfig": [{"gid": 1, "x": 40, "y": 60, "colors": [200, 0, 0], "preIds": [0], "showInMap": 1,
        "chapters": [{"gid": 102, "x": [160, 160], "y": [300, 344], "needSta": 6},
                     {"gid": 101, "x": [60, 60], "y": [300, 344], "needSta": 5}]}]})");
    // 101 is cleared: through the Manual choice.
    tapChapter(101);
    ASSERT_NE(autoDialog(), nullptr);
    ASSERT_TRUE(testing_support::tapMenuItem(autoDialog(), AutoFightSelectDialog::kManualTag, touches));
    frames(1);
    const auto* start = sent("FightAction.fightStart");
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(intsOf(*start), (std::vector<int>{1, 101}))
        << "not the chapter at the old index of the new list";

    // The sample chapter has no enemies, so the battle does not start; its message is closed.
    ticks(2);
    while (!dialogs.shown().empty()) ASSERT_TRUE(dialogs.press(0, 1));
    frames(1);

    // A chapter gone from the new list starts nothing.
    useRegistry(R"({"SystemConfig": [{"gid": 1, "staRPS": 60}],
      "GrowthSimConfig": [{"gid": 1, "values": [1.0]}],
      "PlayerHeroConfig": [{"gid": 1, "hcid": 11, "stamina": 20, "staminaGR": 1}],
      "AreaConfig": [{"gid": 1, "x": 40, "y": 60, "colors": [200, 0, 0], "preIds": [0], "showInMap": 1,
        "chapters": [{"gid": 105, "x": [60, 60], "y": [300, 344], "needSta": 5}]}]})");
    // Removes the first fight's request, which would otherwise be found by the check for no
    // fightStart.
    requests->clear();
    // The tap still finds 101, because the screen draws and searches its old list, and the Auto or
    // Manual dialog still opens. The loss of the chapter is noticed when the fight is about to
    // start.
    tapChapter(101);
    ASSERT_NE(autoDialog(), nullptr);
    ASSERT_TRUE(testing_support::tapMenuItem(autoDialog(), AutoFightSelectDialog::kManualTag, touches));
    frames(1);
    EXPECT_EQ(sent("FightAction.fightStart"), nullptr);
    EXPECT_TRUE(logs().mentions("chapter 101 is gone"));
}

// --- tutorial and leaving -------------------------------------------------------------------------------

TEST_F(Chapters, TheTutorialsSecondFightStartsTheFirstChapter) {
    // With nothing cleared, 101 is playable, so the fight starts without the Auto or Manual
    // question.
    player()->fMiss = "";
    openChapters(1);
    // The notification replaces the touch: no chapter is tapped, and the screen picks the first
    // one of the area by itself.
    engine::NotificationCenter::getInstance().postNotification("TUTO_START_SECOND_FIGHT_1");
    frames(1);
    ASSERT_NE(sent("FightAction.fightStart"), nullptr);
    EXPECT_EQ(intsOf(*sent("FightAction.fightStart")), (std::vector<int>{1, 101}));
}

TEST_F(Chapters, TheCloseButtonPlaysItsSoundAndLeaves) {
    ChapterViewController* screen = openChapters(1);
    ASSERT_NE(screen, nullptr);
    // Leaving takes the screen off its parent, so this reference keeps it alive for the getParent
    // check at the end.
    engine::Retained<ChapterViewController> keep(screen);
    testing_support::SoundRecorder sounds;
    std::vector<engine::MenuItemImage*> items = testing_support::findAllByType<engine::MenuItemImage>(screen);
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.front()->getPosition(), engine::Point(268, 460));
    // The middle of the button in its own coordinates, converted to the scene's, where touches are
    // given.
    const engine::Point centre = items.front()->convertToWorldSpace(
        engine::Point(items.front()->getContentSize().width / 2, items.front()->getContentSize().height / 2));
    touches.tap(centre);
    // Twenty frames let the way back to the map finish before the parent and the map are checked.
    frames(20);
    EXPECT_EQ(sounds.effects(), (std::vector<std::string>{"sounds/close.wav"}));
    EXPECT_EQ(screen->getParent(), nullptr);
    EXPECT_TRUE(isShown(mapPage()));
}

// --- screenshots -------------------------------------------------------------------------------------

TEST_F(Chapters, TheScreenshotShowsThePlayableAndClearedIconsAndTheDialog) {
    openChapters(1);
    // Lets the opened page be drawn before the picture is taken.
    frames(2);
    engine::Retained<engine::Image> shot = screenshot("chapters.png");
    ASSERT_TRUE(shot);
    // Both icons' swords at their points; the seal around the cleared one only.
    EXPECT_TRUE(near(pixelAt(shot.get(), 60, 300), kIconSwords));
    EXPECT_TRUE(near(pixelAt(shot.get(), 160, 300), kIconSwords));
    EXPECT_TRUE(near(pixelAt(shot.get(), 60, 306), kClearedSeal));
    EXPECT_TRUE(near(pixelAt(shot.get(), 62, 306), kClearedSeal));
    EXPECT_FALSE(near(pixelAt(shot.get(), 160, 306), kClearedSeal));
    EXPECT_TRUE(near(pixelAt(shot.get(), 160, 306), kAreaPicture));
    // The locked chapter's spot shows the area picture.
    EXPECT_TRUE(near(pixelAt(shot.get(), 260, 300), kAreaPicture));
    // A point away from the icons, as a control for the area picture's colour.
    EXPECT_TRUE(near(pixelAt(shot.get(), 30, 100), kAreaPicture));

    tapChapter(101);
    ASSERT_NE(autoDialog(), nullptr);
    frames(2);
    engine::Retained<engine::Image> dialogShot = screenshot("auto_fight.png");
    ASSERT_TRUE(dialogShot);
    // The dialog's background at the centre's sides, dimmed ground outside it.
    EXPECT_TRUE(near(pixelAt(dialogShot.get(), 60, 240), kDialogCommon));
    EXPECT_TRUE(near(pixelAt(dialogShot.get(), 250, 180), kDialogCommon));
    const Rgb dimmed = pixelAt(dialogShot.get(), 30, 450);
    // The three channels together must be more than 60 darker than the area picture, so a slight
    // difference in colour does not pass for dimming.
    EXPECT_LT(dimmed.r + dimmed.g + dimmed.b, kAreaPicture.r + kAreaPicture.g + kAreaPicture.b - 60);
}

}  // namespace
}  // namespace adventure_test
