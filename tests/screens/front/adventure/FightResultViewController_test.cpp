/*
 * Opens the fight result screen from a JSON reply and a won flag, lets time run with frames or
 * ticks, then checks labels, clips, pixels, recorded posts and sounds against what that reply
 * should produce. The screen's clips hang on a separate animation layer, so teardown is checked
 * there as well as on the screen itself. Language, tutorial stage, icon loader and the pending
 * level-up flag outlive a single screen, so tests set them before opening and put back those that
 * would disturb later ones. Loops that open several screens take one down and run a frame before
 * opening the next.
 */
#include "screens/front/adventure/FightResultViewController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/GameData.h"
#include "app/ScreenFactory.h"
#include "data/AreaConfig.h"
#include "data/Equipment.h"
#include "data/EquipmentConfig.h"
#include "data/ItemConfig.h"
#include "engine/base/Array.h"
#include "engine/base/Dictionary.h"
#include "engine/base/Random.h"
#include "engine/base/Value.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/core/TouchHolds.h"
#include "engine/platform/NotificationCenter.h"
#include "net/amf/OrnASObject.h"
#include "screens/front/tutorial/TutoHelper.h"
#include "tests/screens/front/adventure/AdventureFixture.h"
#include "tests/screens/front/adventure/ResultFixture.h"
#include "tests/support/JsonConfig.h"
#include "tests/support/SceneQuery.h"
#include "tests/support/ScreenFixture.h"
#include "tests/support/ScreenRecorders.h"
#include "tests/support/WidgetActions.h"
#include "ui/kit/AnimationLayer.h"
#include "ui/movieclip/QFXMovieClipInstance.h"
#include "ui/movieclip/QFXMovieClipStage.h"
#include "ui/particles/PPContext.h"
#include "ui/particles/PPGroup.h"
#include "ui/particles/PPNode.h"
#include "util/CustomerRandom.h"
#include "util/I18nManager.h"

namespace adventure_test {
namespace {

using testing_support::readLabel;

// TEST_F builds its fixture without arguments, which is why the screen height is a defaulted
// constructor parameter here and why the tall variant needs a class of its own.
class Results : public ResultFixture {
protected:
    explicit Results(bool tall = false) : ResultFixture(tall) {}
};

class TallResults : public Results {
protected:
    TallResults() : Results(true) {}
};

// --- a loss, a win, the banner ---------------------------------------------------------------------

TEST_F(Results, ALossShowsOnlyTheLossBannerItsGainsAndTheInvitationWithRowTwo) {
    // The reply deliberately carries three stars, one equipment and money. On a win these would
    // give stars and two drops, so their absence below is due to the won flag being 0 and not to
    // missing data.
    FightResultViewController* screen =
        openResult(R"({"gainExp": 12, "gainGold": 34, "chapterStars": 3, "gains": {"0": [501]}, "gainMoney": 5})", 0);
    ASSERT_NE(screen, nullptr);
    frames(30);
    QFXMovieClipInstance* banner = clip("result");
    ASSERT_NE(banner, nullptr);
    // Layer 1 of the result clip is the loss banner; a win draws layer 0 instead. Comparing the
    // whole list also proves that the two are not drawn together.
    EXPECT_EQ(drawnLayers(banner), (std::vector<int>{1}));
    EXPECT_EQ(banner->getPosition(), engine::Point(160, 395));
    EXPECT_EQ(clip("star"), nullptr);
    EXPECT_EQ(clip("item.1"), nullptr) << "a loss shows no drop";
    EXPECT_TRUE(screen->getDropIcons().empty());
    EXPECT_EQ(screen->getPyroNodes(), nullptr);
    // Labels are looked up by position, so this fails if the text is wrong and also if experience
    // and gold swap rows.
    EXPECT_EQ(labelAt(screen, engine::Point(152, 312)), "+12");
    EXPECT_EQ(labelAt(screen, engine::Point(152, 287)), "+34");
    engine::Node* invite = screen->getChildByTag(FightResultViewController::kBannerTag);
    ASSERT_NE(invite, nullptr);
    EXPECT_EQ(invite->getPosition(), engine::Point(160, 60));
    EXPECT_NE(testing_support::findLabelWithText(screen, "Share the loss"), nullptr);
    EXPECT_EQ(testing_support::findLabelWithText(screen, "Share the win"), nullptr);
}

TEST_F(TallResults, OnTheTallScreenTheScreenAndItsClipsStand44PointsHigher) {
    FightResultViewController* screen = openResult(R"({"gainExp": 1})", 0);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getPosition(), engine::Point(0, 44));
    ASSERT_NE(clip("result"), nullptr);
    // A clip's own position contains the 44 points: 395 + 44 = 439. It does not inherit them from
    // the screen, so code that adds or moves a clip has to apply the offset itself.
    EXPECT_EQ(clip("result")->getPosition(), engine::Point(160, 439));
    ASSERT_NE(clip("result.desc"), nullptr);
    EXPECT_EQ(clip("result.desc")->getPosition(), engine::Point(160, 249));
}

TEST_F(Results, TheInvitationNeedsTheSwitchALowLevelAndTheFinishedTutorial) {
    struct Case {
        const char* what;
        int facebookEnable;
        // Level 10 still gets the invitation and level 11 does not, so the limit is inclusive.
        int heroLevel;
        bool tutoFinish;
        // The second registry row supplies just the label text. Without it the banner still
        // appears, which is why banner and label are expected separately.
        bool rowTwo;
        bool banner;
        bool label;
    };
    const Case cases[] = {
        {"all met", 1, 10, true, true, true, true},
        {"switched off", 0, 1, true, true, false, false},
        {"above freeReliveLevel", 1, 11, true, true, false, false},
        {"tutorial not finished", 1, 1, false, true, false, false},
        {"no row 2: the banner without its label", 1, 1, true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Registry, hero level and tutorial flag have to be in place before openResult, because
        // the invitation is checked straight after the opening with no frame in between.
        useResultRegistry(c.facebookEnable, c.rowTwo);
        hero()->level = c.heroLevel;
        player()->tutoFinish = c.tutoFinish;
        FightResultViewController* screen = openResult(R"({"gainExp": 1})", 0);
        ASSERT_NE(screen, nullptr);
        engine::Node* invite = screen->getChildByTag(FightResultViewController::kBannerTag);
        EXPECT_EQ(invite != nullptr, c.banner);
        EXPECT_EQ(testing_support::findLabelWithText(screen, "Share the loss") != nullptr, c.label);
        screen->removeFromView();
        frames(1);
    }
}

TEST_F(Results, AWinShowsItsStarsByTheReplyAndNoneForZeroExperience) {
    struct Case {
        const char* reply;
        // Layer 0 is drawn in all four cases, plus one layer for each star. The count is held
        // between 1 and 3: a missing or null chapterStars gives {0, 1}, 2 gives {0, 1, 2}, and 5
        // is cut to {0, 1, 2, 3}.
        std::vector<int> starLayers;
        // Zero, null and missing gains are all shown as "无"; a positive amount gets a plus sign.
        const char* exp;
        const char* gold;
    };
    const Case cases[] = {
        {R"({"gainExp": 0, "gainGold": 7})", {0, 1}, "无", "+7"},
        {R"({"chapterStars": 2, "gainExp": 3})", {0, 1, 2}, "+3", "无"},
        {R"({"chapterStars": 5, "gainExp": 3, "gainGold": 1})", {0, 1, 2, 3}, "+3", "+1"},
        {R"({"chapterStars": null, "gainExp": null})", {0, 1}, "无", "无"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        FightResultViewController* screen = openResult(c.reply, 1);
        ASSERT_NE(screen, nullptr);
        ASSERT_NE(clip("result"), nullptr);
        EXPECT_EQ(drawnLayers(clip("result")), (std::vector<int>{0}));
        QFXMovieClipInstance* stars = clip("star");
        ASSERT_NE(stars, nullptr);
        EXPECT_EQ(drawnLayers(stars), c.starLayers);
        EXPECT_EQ(stars->getPosition(), engine::Point(230, 335));
        EXPECT_EQ(labelAt(screen, engine::Point(152, 312)), c.exp);
        EXPECT_EQ(labelAt(screen, engine::Point(152, 287)), c.gold);
        // Searches the whole screen, so a zero gain written as "+0" is caught even if it stands at
        // a place other than the two checked above.
        EXPECT_EQ(testing_support::findLabelWithText(screen, "+0"), nullptr);
        // Clips are fetched by name, so those of this case must be gone before the next screen
        // creates clips under the same names.
        screen->removeFromView();
        frames(1);
    }
}

// --- the firework ----------------------------------------------------------------------------------

TEST_F(Results, SixFireworkNodesAreLinkedGroupedAndPlacedAnewEveryTwoSecondsFromTheClock) {
    FightResultViewController* screen = openResult(R"({"chapterStars": 3})", 1);
    ASSERT_NE(screen, nullptr);
    engine::Array* nodes = screen->getPyroNodes();
    ASSERT_NE(nodes, nullptr);
    ASSERT_EQ(nodes->count(), 6u);
    // The order matters: it is the order of the chain and of the random placements. "win-00" comes
    // last, at index 5, and is the one node drawn at half scale.
    const char* const files[] = {"win-01", "win-02", "win-03", "win-04", "win-05", "win-00"};
    std::vector<PPLib::PPNode*> pyro;
    for (std::size_t i = 0; i < 6; ++i) {
        auto* node = dynamic_cast<PPLib::PPNode*>(nodes->objectAtIndex(i));
        ASSERT_NE(node, nullptr);
        pyro.push_back(node);
        EXPECT_EQ(node->getParent(), screen);
        EXPECT_EQ(node->getZOrder(), 100);
        auto* file = dynamic_cast<PPLib::PPFileImpl*>(node->getFile());
        ASSERT_NE(file, nullptr);
        EXPECT_NE(file->getKey().find(files[i]), std::string::npos) << i << " " << file->getKey();
        EXPECT_FLOAT_EQ(node->getScale(), i == 5 ? 0.5f : 1.0f) << i;
    }
    // Only the first is started by the group; it starts the others down the chain.
    PPLib::PPGroup* group = screen->getPyroGroup();
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->getStartSet().size(), 1u);
    EXPECT_EQ(group->getStartSet()[0], static_cast<PPLib::PPNodeProtocol*>(pyro[0]));
    EXPECT_EQ(group->getOtherSet().size(), 5u);
    frames(2);
    EXPECT_TRUE(pyro[0]->isStart());
    frames(60);
    // A node passes if it is running now or has a start stamp, so one that started and has already
    // finished within these frames counts too.
    for (std::size_t i = 0; i < 6; ++i) EXPECT_TRUE(pyro[i]->isStart() || pyro[i]->getStartStamp() > 0) << i;

    // Placement: the screen's generator seeded with int(now / 1000), one (x, y) per node each time.
    CustomerRandom replay;
    // Seeding a second generator like the screen's own reproduces its positions, provided both
    // make the same draws in the same order.
    replay.seed = seedUsed_;
    // Replay is captured by reference and moves on by twelve draws per call, two for each of six
    // nodes. Calls must therefore match the screen's placements one to one; an extra or missing
    // call shifts every later expectation.
    auto expectPlaced = [&](const char* when) {
        for (std::size_t i = 0; i < 6; ++i) {
            // X and y are drawn in separate statements because C++ leaves the evaluation order of
            // function arguments open. Drawing both inside the Point constructor could swap them.
            const int x = replay.rand_int(50, 300);
            const int y = replay.rand_int(80, 450);
            EXPECT_EQ(pyro[i]->getPosition(), engine::Point(x, y)) << when << " node " << i;
        }
    };
    // The first placement happened at the opening; frames since moved nothing before 2 s.
    expectPlaced("at once");
    // Runs just past the two-second mark, so exactly one further placement is due and the next
    // twelve draws of the replay must match it.
    ticks(21);
    expectPlaced("after 2 s");
}

TEST_F(Results, TheCaptionIsOneOfTheLanguagesLayersOverSeededDraws) {
    struct Case {
        int language;
        int won;
        // Maps the first shared random draw after seeding to the exact layers the caption clip
        // should draw.
        std::function<std::vector<int>(long)> expected;
    };
    // In language 0 a win picks one of layers 2 to 8 and a loss picks 9 or 10. A draw of 12, for
    // example, gives 2 + 12 % 7 = 7 on a win and 9 + 12 % 2 = 9 on a loss.
    const Case cases[] = {
        {0, 1, [](long d) { return std::vector<int>{2 + static_cast<int>(d % 7)}; }},
        {0, 0, [](long d) { return std::vector<int>{9 + static_cast<int>(d % 2)}; }},
        {1, 1, [](long d) {
             // In language 1 a win draws layer 0 beneath the caption, and layer 7 is replaced by
             // layer 2. A draw of 12 has remainder 5 and gives {0, 2}; a draw of 10 has remainder
             // 3 and gives {0, 5}. A loss ignores the draw and shows {1, 9}.
             const int r = static_cast<int>(d % 7);
             return std::vector<int>{0, r == 5 ? 2 : r + 2};
         }},
        {1, 0, [](long) { return std::vector<int>{1, 9}; }},
    };
    for (const Case& c : cases) {
        orn::I18nManager::instance()->setCurLanguage(c.language);
        ASSERT_EQ(orn::I18nManager::instance()->getCurLanguage(), c.language);
        std::set<int> seen;
        for (uint64_t seed = 1; seed <= 24; ++seed) {
            SCOPED_TRACE(testing::Message() << "language " << c.language << " won " << c.won << " seed " << seed);
            // The generator is seeded, read once to learn the coming draw, then seeded again so
            // that the screen gets the same value. This holds as long as the caption takes the
            // first shared draw of the opening; a new draw placed before it would break the
            // expectation.
            engine::Random::shared().seed(seed);
            const long draw = rilo_lrand48();
            engine::Random::shared().seed(seed);
            FightResultViewController* screen = openResult(R"({"gainExp": 1})", c.won);
            ASSERT_NE(screen, nullptr);
            QFXMovieClipInstance* desc = clip("result.desc");
            ASSERT_NE(desc, nullptr);
            const std::vector<int> layers = drawnLayers(desc);
            EXPECT_EQ(layers, c.expected(draw));
            if (c.language != 0) {
                EXPECT_EQ(std::count(layers.begin(), layers.end(), 7), 0);
            }
            if (c.language == 0 && c.won) {
                EXPECT_EQ(std::count(layers.begin(), layers.end(), 0), 0);
            }
            for (int layer : layers) seen.insert(layer);
            screen->removeFromView();
            frames(1);
        }
        // Checks the seeds and not the mapping: if the 24 draws fell on a few remainders, the
        // comparisons above would leave most captions untested.
        if (c.language == 0 && c.won) {
            EXPECT_GE(seen.size(), 4u) << "the draws spread over the captions";
        }
        // Layer 0 is in this set as well, so four entries mean at least three different captions.
        if (c.language == 1 && c.won) {
            EXPECT_EQ(seen.count(7), 0u);
            EXPECT_GE(seen.size(), 4u) << "layer 0 and several captions";
        }
    }
    // The language is held by a shared manager and the loop ends on 1, so later tests would open
    // their screens in the wrong language without this.
    orn::I18nManager::instance()->setCurLanguage(0);
}

// --- drops -----------------------------------------------------------------------------------------

TEST_F(Results, MoneyAndFourEquipmentShowThreeDropsReskinnedAndCaptioned) {
    // Money comes first, then the equipment in the order of the reply. The icon list keeps five
    // entries although three are shown, and 504 repeats the icon of 501 without being merged with
    // it.
    FightResultViewController* screen =
        openResult(R"({"gainMoney": 30, "gains": {"0": [501, 502, 999, 503, 504]}})", 1);
    ASSERT_NE(screen, nullptr);
    // gid 999 is not the player's: skipped.
    EXPECT_EQ(screen->getDropIcons(),
              (std::vector<std::string>{"ui/dayReward/dayReward_money.png", "var/equipment/11001_icon.png",
                                        "var/equipment/12001_icon.png", "var/equipment/13001_icon.png",
                                        "var/equipment/11001_icon.png"}));
    frames(2);
    EXPECT_FALSE(screen->isDropsPending());
    const std::string first = equipmentName(11001), second = equipmentName(12001);
    // The three places lie at x = 110, 173 and 238. Money is captioned with its amount, equipment
    // with its configured name.
    expectCaptionAt(screen, "X30", engine::Point(110, 92));
    expectCaptionAt(screen, first, engine::Point(173, 92));
    expectCaptionAt(screen, second, engine::Point(238, 92));
    EXPECT_EQ(testing_support::findLabelWithText(screen, equipmentName(13001)), nullptr) << "only three";
    for (const char* name : {"item.1", "item.2", "item.3"}) {
        QFXMovieClipInstance* item = clip(name);
        ASSERT_NE(item, nullptr) << name;
        // The three clips share one position, so the spacing between the drops comes from the
        // clips' content. Captions are placed separately and have to follow it.
        EXPECT_EQ(item->getPosition(), engine::Point(80, 165)) << name;
    }
    // The re-skin wrote the icons' colours into the targets' places of the package's texture.
    engine::Retained<engine::Image> shot = screenshot("result_drops");
    ASSERT_TRUE(shot);
    EXPECT_PRED2(near, pixelAt(shot.get(), 110, 125), kMoneyIcon) << "the gem drop's icon";
    EXPECT_PRED2(near, pixelAt(shot.get(), 173, 125), kEquip11001Icon) << "the first equipment's icon";
    EXPECT_PRED2(near, pixelAt(shot.get(), 238, 125), kEquip12001Icon) << "the second equipment's icon";
}

TEST_F(Results, ClosingBeforeTheLastIconAnswerCancelsTheWaitingAndShowsNoDrop) {
    // Holds the icon answers back so that the test decides when one arrives, before or after the
    // screen closes.
    std::vector<std::function<void()>> answers;
    FightResultViewController::setIconLoader(
        [&answers](const std::vector<std::string>& names, const FightResultViewController::IconCallback& done,
                   engine::Object* owner) {
            // The copy stored in the queued answer keeps the owner alive after the screen has been
            // removed, so the late callback still has an object to work on.
            engine::Retained<engine::Object> keep(owner);
            for (std::size_t i = 0; i < names.size(); ++i)
                answers.push_back([done, i, n = names.size(), keep]() {
                    // Passes the answer's index and the total. With two icons these are 0 of 2 and
                    // 1 of 2, which lets the screen recognise the last one.
                    done({}, static_cast<int>(i), static_cast<int>(n), 0);
                });
        });
    testing_support::NotificationRecorder posts({"NOTIFIC_WAITING", "NOTIFIC_CANCEL_WAITING"});
    FightResultViewController* screen = openResult(R"({"gainMoney": 3, "gains": {"0": [501]}})", 1);
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->isDropsPending());
    EXPECT_EQ(posts.count("NOTIFIC_WAITING"), 1u);
    // Two icons are requested, one for the money and one for equipment 501.
    ASSERT_EQ(answers.size(), 2u);
    answers[0]();
    EXPECT_EQ(posts.count("NOTIFIC_CANCEL_WAITING"), 0u) << "not before the last";
    // The waiting view lies over the screen meanwhile: the screen's own close (a lesson step's).
    screen->removeFromView();
    frames(1);
    EXPECT_EQ(GameData::getInstance()->fightResultScreen, nullptr);
    // The last answer comes after the closing. It must still cancel the waiting view, which would
    // otherwise stay up, but must not put drop clips on a layer that has been cleared.
    answers[1]();
    frames(1);
    EXPECT_EQ(posts.count("NOTIFIC_CANCEL_WAITING"), 1u);
    EXPECT_EQ(clip("item.1"), nullptr);
    EXPECT_TRUE(animationLayer()->getChildren().empty());
    // Releases the references the queued answers hold on their owner.
    answers.clear();
    // The loader is set on the class, not on one screen, and refers to the local answers vector,
    // so it must be replaced before this function returns.
    FightResultViewController::setIconLoader(nullptr);
}

TEST_F(Results, ADropWhoseIconIsMissingLeavesItsPlaceEmpty) {
    // Item 5 has a row but no icon file: the resource centre answers error 1.
    FightResultViewController* screen = openResult(R"({"gains": {"2": [5, 2]}})", 1);
    ASSERT_NE(screen, nullptr);
    frames(2);
    // Both names stay in the list; a failed icon affects what is drawn, not what is recorded.
    EXPECT_EQ(screen->getDropIcons(), (std::vector<std::string>{"var/item/5_icon.png", "var/item/2_icon.png"}));
    EXPECT_EQ(clip("item.1"), nullptr) << "place 1 stays empty";
    EXPECT_NE(clip("item.2"), nullptr);
    EXPECT_EQ(testing_support::findLabelWithText(screen, itemName(5)), nullptr);
    // The second drop stays at x = 173 and does not move up to the free place at 110.
    expectCaptionAt(screen, itemName(2), engine::Point(173, 92));
}

// --- closing ---------------------------------------------------------------------------------------

TEST_F(Results, EveryWayOfClosingPostsTheOutcomeAndTakesEverythingDown) {
    struct Case {
        const char* what;
        std::function<void(FightResultViewController*)> close;
        // Marks the case that needs a running tutorial: once the tutorial is finished, the same
        // notification leaves the screen open.
        bool lesson;
    };
    const Case cases[] = {
        {"a touch outside the banner", [this](FightResultViewController*) { tap(160, 300); }, false},
        {"the close button",
         [this](FightResultViewController* s) { ASSERT_TRUE(testing_support::tapMenuItem(s, FightResultViewController::kCloseTag, touches)); }, false},
        {"the back key",
         [this](FightResultViewController*) {
             touches.backKey();
             ticks(2);
         },
         false},
        {"the lesson's step",
         [](FightResultViewController*) {
             engine::NotificationCenter::getInstance().postNotification("TUTO_CLOSE_FIGHT_RESULT");
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.lesson) TutoHelper::getInstance()->reset();
        FightResultViewController* screen = openResult(
            R"({"fightTimes": 1, "gainExp": 1, "dialogGetItemMap": {"2": 2}, "dialogGetEquipArray": ["11001"]})", 1);
        ASSERT_NE(screen, nullptr);
        frames(2);
        // Without something on the layer now, finding it empty after the close would prove
        // nothing.
        ASSERT_FALSE(animationLayer()->getChildren().empty());
        // Closing takes the screen out of its parent, which may drop the last reference. This one
        // keeps it valid for the parent and scheduler checks below.
        engine::Retained<FightResultViewController> keep(screen);
        // Both recorders start after the opening, so they catch just the sound and the post caused
        // by closing.
        testing_support::SoundRecorder sounds;
        Outcomes outcomes;
        c.close(screen);
        frames(1);
        EXPECT_EQ(sounds.effects(), std::vector<std::string>{"sounds/close.wav"});
        EXPECT_TRUE(animationLayer()->getChildren().empty());
        EXPECT_EQ(screen->getParent(), nullptr);
        EXPECT_EQ(GameData::getInstance()->fightResultScreen, nullptr);
        ASSERT_EQ(outcomes.posts.size(), 1u);
        engine::Dictionary* info = outcomes.posts[0].get();
        // Win repeats the flag given to openResult, and neither it nor chapterId is in the reply.
        // The fight count and the two lists are carried over from the reply.
        EXPECT_EQ(intOf(info, "win"), 1);
        EXPECT_EQ(intOf(info, "fightTimes"), 1);
        EXPECT_EQ(intOf(info, "chapterId"), 102);
        auto* items = info->get<engine::Dictionary>("dialogGetItemMap");
        ASSERT_NE(items, nullptr);
        EXPECT_EQ(intOf(items, "2"), 2);
        auto* equips = info->get<engine::Array>("dialogGetEquipArray");
        ASSERT_NE(equips, nullptr);
        ASSERT_EQ(equips->count(), 1u);
        EXPECT_STREQ(static_cast<engine::String*>(equips->objectAtIndex(0))->getCString(), "11001");
        // The firework stopped moving with the screen.
        EXPECT_EQ(engine::Director::getInstance()->getScheduler()->isScheduled(
                      schedule_selector(FightResultViewController::updatePyro), screen),
                  false);
    }
}

TEST_F(Results, ATouchOnTheBannerKeepsTheScreenAndEmptyListsAreLeftOut) {
    FightResultViewController* screen = openResult(R"({"gainExp": 1})", 0);
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->getChildByTag(FightResultViewController::kBannerTag), nullptr);
    Outcomes outcomes;
    // This is the centre of the invitation banner. The later touch at y = 200 lies outside it and
    // closes the screen.
    tap(160, 60);
    frames(1);
    EXPECT_EQ(GameData::getInstance()->fightResultScreen, screen);
    EXPECT_TRUE(outcomes.posts.empty());
    tap(160, 200);
    frames(1);
    ASSERT_EQ(outcomes.posts.size(), 1u);
    engine::Dictionary* info = outcomes.posts[0].get();
    EXPECT_EQ(intOf(info, "win"), 0);
    // A reply without these lists gives an outcome without the keys, not with empty containers, so
    // a receiver has to check for a key before using it.
    EXPECT_FALSE(info->hasKey("dialogGetItemMap"));
    EXPECT_FALSE(info->hasKey("dialogGetEquipArray"));
}

TEST_F(Results, InALessonTheStepClosesItAndTheOnceOnlyLessonMovesOn) {
    struct Case {
        const char* what;
        int stage;
        int stepsShown;  // by the opening
        bool closedByTheStep;
    };
    // With the tutorial finished the notification is ignored. At stage 500 it closes the screen
    // and the opening leaves the step index alone; at stage 7000 the opening itself already moves
    // the index from 0 to 1.
    const Case cases[] = {
        {"no lesson", TutoHelper::kFinishedStep, 0, false},
        {"a lesson", 500, 0, true},
        {"the once-only lesson", 7000, 1, true},
    };
    TutoHelper* tutorial = TutoHelper::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tutorial->initTutoLayer();
        // The tutorial object is shared between cases, so stage and step index are set anew for
        // each one; otherwise the step shown at stage 7000 could carry over.
        tutorial->stage = c.stage;
        tutorial->stepIndex = 0;
        FightResultViewController* screen = openResult(R"({"gainExp": 1})", 1);
        ASSERT_NE(screen, nullptr);
        // Read before the notification is posted, so it counts just the steps taken by the
        // opening.
        EXPECT_EQ(tutorial->stepIndex, c.stepsShown);
        engine::NotificationCenter::getInstance().postNotification("TUTO_CLOSE_FIGHT_RESULT");
        frames(1);
        EXPECT_EQ(GameData::getInstance()->fightResultScreen == nullptr, c.closedByTheStep);
        // The screen is not retained here, so its pointer may be used only while GameData still
        // refers to it. That is so in the case without a lesson, where the notification did not
        // close it.
        if (GameData::getInstance()->fightResultScreen) screen->removeFromView();
        frames(1);
    }
    tutorial->stage = TutoHelper::kFinishedStep;
}

// --- the level-up ----------------------------------------------------------------------------------

TEST_F(Results, TheLevelUpHoldsTouchesUntilItsTipWhichOpensTheUnlockedFeature) {
    struct Case {
        const char* tip;
        int heroLevel;
        std::vector<std::string> dialog;  // empty: none
        const char* notification;         // posted when the dialog closes; "" none
        const char* event;                // the analytics event; "" none
    };
    // The three "New things" rows differ only in level: 10 leads to the PK view, 15 to the guild
    // view and 2 to neither, so for that text the level decides. Analytics events are expected at
    // levels 2 and 5. The last row expects no dialog but still one level-up view.
    const Case cases[] = {
        {"公会已开放，加入公会后，每天签到就能得公会荣誉！", 3, {"公会已开放，加入公会后，每天签到就能得公会荣誉！"},
         "SHOW_GUILD_VIEW_AFTER_LEVELUP", ""},
        {"PK塔已开放！已完成的关卡可以使用自动战斗啦！", 5, {"PK塔已开放！已完成的关卡可以使用自动战斗啦！"},
         "SHOW_PK_VIEW_AFTER_LEVELUP", "ClearLevel5"},
        {"New things", 10, {"New things"}, "SHOW_PK_VIEW_AFTER_LEVELUP", ""},
        {"New things", 15, {"New things"}, "SHOW_GUILD_VIEW_AFTER_LEVELUP", ""},
        {"New things", 2, {"New things"}, "", "ClearLevel2"},
        {"", 4, {}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tip << " at level " << c.heroLevel);
        hero()->level = c.heroLevel;
        // Dialogs, view count and host calls add up across cases and are compared as whole lists,
        // so they are cleared first. This has to precede the opening, which already logs the
        // analytics event.
        messages.clear();
        levelUpViews = 0;
        host->clearCalls();
        // The tip is pasted into the JSON unescaped, so a new case must not contain quotes or
        // backslashes.
        const std::string reply =
            std::string(R"({"levelUp": 1, "gainExp": 9, "levelUpTips": ")") + c.tip + R"("})";
        FightResultViewController* screen = openResult(reply, 1);
        ASSERT_NE(screen, nullptr);
        EXPECT_TRUE(FightResultViewController::levelUpPending);
        EXPECT_TRUE(touchesHeld());
        EXPECT_NE(clip("levelup"), nullptr);
        EXPECT_EQ(loggedEvents(), c.event[0] ? std::vector<std::string>{c.event} : std::vector<std::string>{});
        frames(30);
        // The hold has to outlast the opening: the dialog and the level-up view come only once the
        // clip's round has ended.
        EXPECT_TRUE(touchesHeld()) << "still animating";
        EXPECT_EQ(levelUpViews, 0);
        // The clip's round ends after its delay and its 24 frames at 24 a second.
        frames(100);
        EXPECT_FALSE(FightResultViewController::levelUpPending);
        EXPECT_FALSE(touchesHeld());
        EXPECT_EQ(levelUpViews, 1);
        std::vector<std::string> texts;
        std::vector<std::string> names;
        for (const auto& d : messages.dialogs) {
            texts.push_back(d.text);
            names.push_back(d.notificationName);
        }
        EXPECT_EQ(texts, c.dialog);
        if (!c.dialog.empty()) {
            EXPECT_EQ(names, std::vector<std::string>{c.notification});
        }
        screen->removeFromView();
        frames(1);
    }
}

TEST_F(Results, TheUnlockTipsNotificationLeavesForHomeWithoutTheOutcome) {
    struct Case {
        const char* notification;
        const char* home;
    };
    for (const Case& c : {Case{"SHOW_PK_VIEW_AFTER_LEVELUP", "SHOW_HOME_PK_VIEW"},
                          Case{"SHOW_GUILD_VIEW_AFTER_LEVELUP", "SHOW_HOME_GUILD_VIEW"}}) {
        SCOPED_TRACE(c.notification);
        // Starts away from tab 0, so that finding tab 0 selected afterwards proves the screen
        // switched to it.
        mainScene()->tabBarChange(1);
        frames(1);
        FightResultViewController* screen = openResult(R"({"levelUp": 1, "levelUpTips": "x"})", 1);
        ASSERT_NE(screen, nullptr);
        Outcomes outcomes;
        testing_support::NotificationRecorder home({c.home});
        testing_support::SoundRecorder sounds;
        // Posted by hand while the level-up is still running. The exit therefore also has to
        // release the touch hold and clear the pending flag, which the end of the animation would
        // otherwise do.
        engine::NotificationCenter::getInstance().postNotification(c.notification);
        frames(1);
        EXPECT_EQ(GameData::getInstance()->fightResultScreen, nullptr);
        EXPECT_TRUE(outcomes.posts.empty());
        EXPECT_EQ(mainScene()->getCurrentTab(), 0);
        EXPECT_EQ(home.count(c.home), 1u);
        EXPECT_EQ(sounds.effects(), std::vector<std::string>{"sounds/close.wav"});
        EXPECT_FALSE(touchesHeld());
        EXPECT_FALSE(FightResultViewController::levelUpPending);
        if (std::string(c.home) == "SHOW_HOME_GUILD_VIEW") {
            engine::Node* page = currentPage();
            ASSERT_NE(page, nullptr);
            // The text of a type name depends on the compiler and may be mangled, so the class
            // name is searched for within it and not compared whole.
            EXPECT_NE(std::string(typeid(*page).name()).find("GuildViewController"), std::string::npos)
                << "the home town pushed the guild list";
        }
    }
    EXPECT_TRUE(logs().mentions("showSelectPVPTypeView")) << "the home town opened the PvP choice";
}

TEST_F(Results, TouchesComeBackAfterTheBackKeyDuringTheLevelUpAndAfterAClipThatNeverEnds) {
    // Starts on a tab other than 3, so the later touch on the tab bar causes a visible change.
    mainScene()->tabBarChange(4);
    frames(1);
    FightResultViewController* screen = openResult(R"({"levelUp": 1, "levelUpTips": "x"})", 1);
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(touchesHeld());
    // The back key works although touches are held, and closing this way must release the hold at
    // once. A hold left behind would block the whole application, as the touch on the tab bar
    // below would show.
    touches.backKey();
    ticks(2);
    EXPECT_EQ(GameData::getInstance()->fightResultScreen, nullptr);
    EXPECT_FALSE(touchesHeld());
    EXPECT_FALSE(FightResultViewController::levelUpPending);
    tap(160, 30);
    frames(1);
    EXPECT_EQ(mainScene()->getCurrentTab(), 3) << "the tab bar has the touch";

    // A level-up clip that never reaches its round's end: the fallback gives touches back.
    screen = openResult(R"({"levelUp": 1, "levelUpTips": "x"})", 1);
    ASSERT_NE(screen, nullptr);
    QFXMovieClipInstance* levelUp = clip("levelup");
    ASSERT_NE(levelUp, nullptr);
    // Stops the clip's progress, so the end of its round, which normally releases the touches,
    // does not arrive.
    levelUp->setAccelerate(0);
    // The two waits bracket the fallback: touches are still held after 45 ticks and free after 55.
    // A longer clip or margin would need new numbers here.
    ticks(45);
    EXPECT_TRUE(touchesHeld()) << "within the clip's time and the margin";
    ticks(10);
    EXPECT_FALSE(touchesHeld());
    // The log entry shows that the fallback released the touches and not a regular end of the
    // clip.
    EXPECT_TRUE(logs().mentions("fight result: level-up animation"));
    tap(53, 30);
    frames(1);
    EXPECT_EQ(GameData::getInstance()->fightResultScreen, nullptr) << "the touch reached the screen";
}

// --- drawn -----------------------------------------------------------------------------------------

TEST_F(Results, AWinAndALossAreDrawnWithTheirBannersStarsAndPanel) {
    struct Case {
        int won;
        Rgb banner;
    };
    for (const Case& c : {Case{1, kWinBanner}, Case{0, kLossBanner}}) {
        SCOPED_TRACE(c.won);
        // Both cases use the same reply with three stars, so the differences in the picture come
        // from the won flag alone.
        FightResultViewController* screen = openResult(R"({"chapterStars": 3, "gainExp": 5})", c.won);
        ASSERT_NE(screen, nullptr);
        frames(60);
        engine::Retained<engine::Image> shot = screenshot(c.won ? "result_win" : "result_loss");
        ASSERT_TRUE(shot);
        EXPECT_TRUE(near(pixelAt(shot.get(), 100, 395), c.banner));
        EXPECT_PRED2(near, pixelAt(shot.get(), 200, 150), kPanel) << "the panel";
        EXPECT_PRED2(near, pixelAt(shot.get(), 50, 45), kInviteBanner) << "the invitation banner";
        if (c.won) {
            EXPECT_PRED2(near, pixelAt(shot.get(), 260, 335), kStar) << "the third star";
        } else {
            // On a loss the place of the third star shows the bare panel, although the reply
            // grants three stars.
            EXPECT_PRED2(near, pixelAt(shot.get(), 260, 335), kPanel) << "no star";
        }
        screen->removeFromView();
        frames(1);
    }
}

}  // namespace
}  // namespace adventure_test
