/*
 * Checks what the chapter screen does once a fight's result has been closed over it: the clear and
 * unlock animations, the drop toasts and the return to a celebrating map. The tests mark chapters
 * as cleared on the shared player, close a result screen by a touch and step frames or ticks to
 * see which icons stand and whether touches are held. Whether a chapter is marked before or after
 * the screen opens matters, because the end of an area is judged against the stars it had at
 * opening. The last test takes the real path instead, from the Auto choice through an injected
 * reply to the result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/GameData.h"
#include "data/AreaConfig.h"
#include "data/Player.h"
#include "engine/base/Array.h"
#include "engine/base/Dictionary.h"
#include "engine/base/Value.h"
#include "engine/scene/Label.h"
#include "net/amf/OrnASObject.h"
#include "screens/front/adventure/AreaViewController.h"
#include "ui/kit/CustomerScrollView.h"
#include "screens/front/adventure/AutoFightSelectDialog.h"
#include "screens/front/adventure/ChapterViewController.h"
#include "screens/front/adventure/FightResultViewController.h"
#include "tests/screens/front/adventure/ResultFixture.h"
#include "tests/support/JsonConfig.h"
#include "tests/support/ReplyInjector.h"
#include "tests/support/SceneQuery.h"
#include "tests/support/ScreenRecorders.h"
#include "tests/support/WidgetActions.h"
#include "ui/kit/AnimationLayer.h"
#include "ui/movieclip/QFXMovieClipInstance.h"
#include "ui/movieclip/QFXMovieClipStage.h"

namespace adventure_test {
namespace {

const char* const kIconPackage = "animation/tools/battleicon";

// The chapter screen of area 1 (chapters 101, 102, 103 at x 60, 160, 260) and the result screen
// closed over it by a touch, as after a fight.
class ChapterClear : public ResultFixture {
protected:
    // Empties the clear list, so each test decides which chapters are cleared. After a fatal
    // failure in the base set-up the method returns before it touches the player.
    void SetUp() override {
        ResultFixture::SetUp();
        if (HasFatalFailure()) return;
        player()->fMiss = "";
    }

    // The player as the fight's reply left it: the chapter cleared with its stars.
    void clearChapter(int id, int stars) {
        // The list is comma separated and the first id takes no comma: 101 and then 102 give
        // "101,102". The stars are stored under the id written as text.
        player()->fMiss = player()->fMiss.empty() ? std::to_string(id) : player()->fMiss + "," + std::to_string(id);
        player()->battleStars->setObject(engine::Integer::create(stars), std::to_string(id));
    }

    // Stands for a finished fight: opens the result for this reply, closes it with a touch and
    // checks that GameData holds no result screen any more. A failed ASSERT in here ends the
    // helper, not the calling test.
    void closeResult(const std::string& reply, int won, int chapterId) {
        FightResultViewController* screen = openResult(reply, won, chapterId);
        ASSERT_NE(screen, nullptr);
        frames(2);
        tap(160, 200);
        frames(1);
        ASSERT_EQ(GameData::getInstance()->fightResultScreen, nullptr);
    }

    // Gives the icons that are not dead, and an empty list when the page, its icon layer or the
    // stage is absent, so callers need no null checks of their own.
    std::vector<QFXMovieClipInstance*> icons() const {
        std::vector<QFXMovieClipInstance*> out;
        ChapterViewController* screen = chapterPage();
        AnimationLayer* layer = screen ? screen->getIconLayer() : nullptr;
        QFXMovieClipStage* stage = layer ? layer->stageFor(kIconPackage) : nullptr;
        if (!stage) return out;
        for (QFXMovieClipInstance* instance : stage->getMovieClipInstances())
            if (!instance->isDead()) out.push_back(instance);
        return out;
    }
    // The exact float comparison works because the chapters stand at whole numbers. Null means
    // that no live icon is there, which the tests use as proof that a chapter has not been
    // unlocked.
    QFXMovieClipInstance* iconAt(float x) const {
        for (QFXMovieClipInstance* icon : icons())
            if (icon->getPosition().x == x) return icon;
        return nullptr;
    }
    std::vector<std::string> toastTexts() const {
        std::vector<std::string> out;
        for (const auto& toast : messages.toasts) out.push_back(toast.text);
        return out;
    }
};

TEST_F(ChapterClear, AFirstClearPlaysTheClearThenUnlocksTheNextUnderAHold) {
    ChapterViewController* screen = openChapters(1);
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->getStaminaLabels()->count(), 1u) << "only 101 is open";
    // Marked after the opening, so the screen still shows 101 as open and learns of the clear when
    // the result closes.
    clearChapter(101, 2);
    closeResult(R"({"fightTimes": 0, "gainExp": 3})", 1, 101);

    QFXMovieClipInstance* cleared = iconAt(60);
    ASSERT_NE(cleared, nullptr);
    EXPECT_EQ(cleared->getRepeat(), 0) << "played once";
    // The clip is already running when it is read, so a range replaces an exact frame.
    EXPECT_GE(cleared->getCurrentFrame(), 27);
    EXPECT_LT(cleared->getCurrentFrame(), 40);
    EXPECT_TRUE(cleared->isLayerHidden(3)) << "two stars: layers 3 to 7 hidden";
    EXPECT_FALSE(cleared->isLayerHidden(2));
    EXPECT_EQ(iconAt(160), nullptr) << "the next one waits for the unlock";
    EXPECT_EQ(screen->getSelectedIndex(), 0);
    EXPECT_TRUE(touchesHeld());
    // This is the icon point of 102, where a tap would otherwise ask for a fight.
    tap(160, 300);
    frames(1);
    EXPECT_EQ(requests->requests().size(), 0u) << "taps are held off";

    // Nine ticks leave the unlock still ahead and two more bring it, so it falls on the tenth or
    // eleventh tick after the close.
    ticks(9);
    EXPECT_EQ(iconAt(160), nullptr);
    ticks(2);
    QFXMovieClipInstance* unlocked = iconAt(160);
    ASSERT_NE(unlocked, nullptr);
    EXPECT_EQ(unlocked->getRepeat(), -1);
    EXPECT_LT(unlocked->getCurrentFrame(), 12) << "from frame 1";
    // With layers 0 to 7 hidden this is the look of a playable chapter; the two-star icon above
    // keeps layer 2 in view.
    for (int layer = 0; layer <= 7; ++layer) EXPECT_TRUE(unlocked->isLayerHidden(layer)) << layer;
    ASSERT_EQ(screen->getStaminaLabels()->count(), 2u);
    auto* label = dynamic_cast<engine::LabelTTF*>(screen->getStaminaLabels()->objectAtIndex(1));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "STA: 6");
    EXPECT_TRUE(touchesHeld());

    // The hold covers the unlock as well as the clear. It is still on after four more ticks and
    // gone after another three, and the selection is reset with it.
    ticks(4);
    EXPECT_TRUE(touchesHeld()) << "7/12 s after the unlock began";
    ticks(3);
    EXPECT_FALSE(touchesHeld());
    EXPECT_EQ(screen->getSelectedIndex(), -1);
    EXPECT_EQ(screen->getClearHold(), 0u);
    EXPECT_EQ(GameData::getInstance()->newlyClearedAreaId, 0) << "the area is not full yet";
}

// A clear needs a win and a fightTimes of 0 together. The replay wins with a count of 1 and the
// loss has a count of 0 without a win, so each case breaks one condition.
TEST_F(ChapterClear, AReplayOrALossOnlyRefreshesTheIcons) {
    struct Case {
        const char* what;
        int won;
        int fightTimes;
    };
    for (const Case& c : {Case{"a replay", 1, 1}, Case{"a loss", 0, 0}}) {
        SCOPED_TRACE(c.what);
        clearChapter(101, 2);
        ChapterViewController* screen = openChapters(1);
        ASSERT_NE(screen, nullptr);
        closeResult("{\"fightTimes\": " + std::to_string(c.fightTimes) + "}", c.won, 101);
        const auto shown = icons();
        ASSERT_EQ(shown.size(), 2u) << "101 cleared and 102 playable";
        for (QFXMovieClipInstance* icon : shown) EXPECT_EQ(icon->getRepeat(), -1);
        EXPECT_FALSE(touchesHeld());
        // Twenty ticks outlast the 18 in which the first test sees the clear and unlock through,
        // so a sequence that started late would show here.
        ticks(20);
        EXPECT_FALSE(touchesHeld());
        EXPECT_EQ(icons().size(), 2u);
        // Both cases share one fixture, so the screen is left and the player put back; otherwise
        // the second pass would build the list "101,101".
        screen->backBtnPress();
        frames(20);
        player()->fMiss = "";
        player()->battleStars->removeAllObjects();
    }
}

// Of the drops, item 2 and equipment 11001 are announced. Item 3 has a count of 0, while 999 and
// 77 have no row. The item's text carries its count, the equipment's does not, and items come
// first.
TEST_F(ChapterClear, TheDropsAreToastedOnlyForRowsThatExistAndCountsAboveZero) {
    ChapterViewController* screen = openChapters(1);
    ASSERT_NE(screen, nullptr);
    clearChapter(101, 1);
    closeResult(R"({"dialogGetItemMap": {"2": 2, "3": 0, "999": 1}, "dialogGetEquipArray": ["11001", "77"]})", 1,
                101);
    EXPECT_EQ(toastTexts(), (std::vector<std::string>{"恭喜您获得2个" + itemName(2), "恭喜您获得" + equipmentName(11001)}));
    for (const auto& toast : messages.toasts) EXPECT_EQ(toast.flag, 0);

    // A chapter the screen does not hold stops before the toasts.
    messages.clear();
    // Lets the first clear run out before another result is closed over the same screen.
    ticks(20);
    closeResult(R"({"dialogGetItemMap": {"2": 2}})", 1, 999);
    EXPECT_TRUE(messages.toasts.empty());
    EXPECT_TRUE(logs().mentions("the fought chapter 0 is not in area 1"));
}

TEST_F(ChapterClear, TheFirstFullClearOfTheLastChapterReturnsToTheCelebratingMap) {
    struct Case {
        const char* what;
        bool starredAtOpen;  // every chapter already had a star when the screen opened
        int fightTimes;
        bool celebrates;
    };
    // The second and third rows each differ from the celebrating one in a single condition: the
    // fight count, or the stars at opening.
    const Case cases[] = {
        {"first full clear", false, 0, true},
        {"a replay", false, 1, false},
        {"fully starred at opening", true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player()->fMiss = "";
        player()->battleStars->removeAllObjects();
        clearChapter(101, 1);
        clearChapter(102, 2);
        // Either way 103 is cleared by the time the result closes; what differs is whether the
        // screen saw its star when it opened.
        if (c.starredAtOpen) clearChapter(103, 1);
        mainScene()->tabBarChange(1);
        frames(1);
        ChapterViewController* screen = openChapters(1);
        ASSERT_NE(screen, nullptr);
        if (!c.starredAtOpen) clearChapter(103, 3);
        // Created after the opening, so it counts just the sounds from the result's close onwards.
        testing_support::SoundRecorder sounds;
        closeResult("{\"fightTimes\": " + std::to_string(c.fightTimes) + "}", 1, 103);
        ticks(20);
        EXPECT_FALSE(touchesHeld());
        const auto effects = sounds.effects();
        const bool closeSound = std::count(effects.begin(), effects.end(), "sounds/close.wav") == 2;
        EXPECT_EQ(closeSound, c.celebrates) << "the result's close, then the chapter screen's";
        if (c.celebrates) {
            EXPECT_EQ(chapterPage(), nullptr) << "the map was built anew";
            AreaViewController* map = mapPage();
            ASSERT_NE(map, nullptr);
            EXPECT_EQ(mainScene()->getCurrentTab(), 1);
            ASSERT_NE(map->getMapIconStage(), nullptr) << "it celebrates";
            EXPECT_EQ(GameData::getInstance()->newlyClearedAreaId, 0) << "once";
            // Scrolled away, the celebration never comes back.
            map->getMapScroll()->setContentOffset(engine::Point(-10, -100));
            // Calling the appearance hook by hand gives a flag that was wrongly kept its chance to
            // start the celebration again.
            map->cViewDidAppear();
            EXPECT_EQ(map->getMapIconStage(), nullptr) << "never twice";
        } else {
            EXPECT_EQ(chapterPage(), screen);
            AreaViewController* map = mapPage();
            ASSERT_NE(map, nullptr);
            EXPECT_EQ(map->getMapIconStage(), nullptr);
            // The screen stayed open in this branch, so it is left before the next pass opens
            // another.
            screen->backBtnPress();
            frames(20);
        }
    }
}

TEST_F(ChapterClear, LeavingDuringTheClearLeavesTouchesOn) {
    ChapterViewController* screen = openChapters(1);
    ASSERT_NE(screen, nullptr);
    clearChapter(101, 3);
    closeResult(R"({"fightTimes": 0})", 1, 101);
    // Without a hold at this point the checks after leaving would prove nothing.
    ASSERT_TRUE(touchesHeld());
    screen->backBtnPress();
    frames(20);
    EXPECT_FALSE(touchesHeld());
    // Runs past the moment at which the unlock and the release would have come.
    ticks(20);
    EXPECT_FALSE(touchesHeld()) << "no schedule of the gone screen runs";
    EXPECT_NE(mapPage(), nullptr);
    // x is 116, ten points into the tab with index 2 when tabs are 53 wide.
    tap(53 * 2 + 10, 30);
    frames(1);
    EXPECT_EQ(mainScene()->getCurrentTab(), 2) << "the tab bar has the touch";
}

TEST_F(ChapterClear, AnAutomaticFightsReplyOpensTheRealResultWhoseCloseRefreshesTheChapters) {
    clearChapter(101, 2);
    testing_support::ReplyInjector injector(*GameData::getInstance()->dataManager);
    orn::OrnASObject* object = testing_support::amf(R"({"isWin": 1, "fightTimes": 1, "gainGold": 30, "gainExp": 4})");
    // The reply carries the player as a child under the key "player". It is packed after 101 was
    // marked, so the clear is in the tree.
    orn::OrnASObject* tree = player()->generateASObject();
    orn::setValueKey(tree, "player");
    orn::appendAmfArgument(object, tree);
    injector.answer("FightAction.autoFight", testing_support::ReplyInjector::objectReply(object));
    ChapterViewController* screen = openChapters(1);
    ASSERT_NE(screen, nullptr);
    tap(60, 300);
    frames(1);
    auto* dialog = testing_support::findByType<AutoFightSelectDialog>(screen);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(testing_support::tapMenuItem(dialog, AutoFightSelectDialog::kAutoTag, touches));
    ticks(2);
    auto* result = dynamic_cast<FightResultViewController*>(GameData::getInstance()->fightResultScreen);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->getGainGold(), 30);
    EXPECT_EQ(labelAt(result, engine::Point(152, 287)), "+30");
    // Set up after the result opened and before the touch, so the single post it holds comes from
    // the close. Its fightTimes of 1 makes this a replay, hence two icons and no hold.
    Outcomes outcomes;
    frames(2);
    tap(160, 200);
    frames(1);
    ASSERT_EQ(outcomes.posts.size(), 1u);
    EXPECT_EQ(intOf(outcomes.posts[0].get(), "chapterId"), 101);
    EXPECT_EQ(intOf(outcomes.posts[0].get(), "fightTimes"), 1);
    EXPECT_EQ(icons().size(), 2u);
    EXPECT_FALSE(touchesHeld());
}

}  // namespace
}  // namespace adventure_test
