// The real overlay on a running scene with GL: the touch filter by hot type, the dimming read back
// from the screen, the hands of the lessons' steps, the talk box, the skip button and the lesson-end
// dialog with its stored settings.
#include "screens/front/tutorial/TutoLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/NotificationCenter.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"
#include "screens/front/tutorial/SelectTutoView.h"
#include "tests/screens/front/tutorial/OverlayFixture.h"
#include "tests/support/ScreenShot.h"
#include "ui/movieclip/QFXMovieClipInstance.h"
#include "ui/movieclip/QFXMovieClipStage.h"

namespace {

using testing_support::NotificationRecorder;
using testing_support::Rgb;
using testing_support::ScreenShot;
using tutorial_test::OverlayTest;

// A hot rectangle of 80 by 60 points centred on (140, 230). The expected hole edges in the dimming
// tests and the two tap points below are derived from these numbers, so they have to change
// together.
const engine::Rect kHot(100, 200, 80, 60);
// The exact centre of kHot: 100 + 80 / 2 and 200 + 60 / 2.
const engine::Point kInside(140, 230);
// Left of and below kHot, well clear of its edges, so a border rule cannot change the outcome.
const engine::Point kOutside(40, 60);

// --- the touch filter ---------------------------------------------------------------------------

struct FilterCase {
    // One row of the filter's truth table. Moving the lesson on and letting the touch fall through
    // are separate outcomes, since a hot type can do either, both or neither.
    int hotType;
    bool inside;
    bool advances;
    // True when the catcher lying under the overlay also gets the touch, meaning the overlay did
    // not swallow it.
    bool reachesBelow;
};

// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the same
// namespace as the struct. Without it a failing case would be reported as raw bytes.
void PrintTo(const FilterCase& c, std::ostream* out) {
    *out << "hot " << c.hotType << (c.inside ? " inside" : " outside");
}

class TouchFilter : public OverlayTest, public ::testing::WithParamInterface<FilterCase> {};

// Starts a lesson at step 1, lays a step of the given hot type over it and taps once. An advancing
// tap has to show up twice: as step index 2 and as exactly one post of the step's own click
// notification.
TEST_P(TouchFilter, TheHotTypeDecidesWhatATapDoes) {
    const FilterCase& c = GetParam();
    director()->showRewardTuto();
    ASSERT_EQ(director()->stepIndex, 1);
    show(kHot, c.hotType, 5000, "totuDialogConfig:content:71", "TUTO_TEST_CLICK");
    // Created after show(), so only posts caused by the tap are counted.
    NotificationRecorder clicks({"TUTO_TEST_CLICK"});
    // The catcher's count is compared as a difference, so touches from the setup cannot spoil the
    // result.
    const int before = catcher->began;

    touches.tap(c.inside ? kInside : kOutside);

    EXPECT_EQ(director()->stepIndex, c.advances ? 2 : 1);
    EXPECT_EQ(clicks.count("TUTO_TEST_CLICK"), c.advances ? 1u : 0u);
    EXPECT_EQ(catcher->began - before, c.reachesBelow ? 1 : 0);
    // Types 4 and 10 both let every tap through without advancing. What tells them apart is the
    // display: 4 keeps the overlay and its talk box on screen, 10 hides the overlay altogether.
    if (c.hotType == 4) {
        EXPECT_TRUE(overlay->isVisible());
        EXPECT_TRUE(testing_support::isShown(overlay->getTalkBackground())) << "the talk box stays";
    }
    if (c.hotType == 10) {
        EXPECT_FALSE(overlay->isVisible());
    }
}

// Each hot type is tapped inside and outside kHot. Type 0 advances inside and passes that tap on,
// type 1 advances inside but swallows it, and both block taps outside. Types 2 and 3 advance from
// anywhere and swallow the tap. Types 4 and 10 never advance and pass everything.
INSTANTIATE_TEST_SUITE_P(ByHotType, TouchFilter,
                         ::testing::Values(FilterCase{0, true, true, true}, FilterCase{0, false, false, false},
                                           FilterCase{1, true, true, false}, FilterCase{1, false, false, false},
                                           FilterCase{2, true, true, false}, FilterCase{2, false, true, false},
                                           FilterCase{3, true, true, false}, FilterCase{3, false, true, false},
                                           FilterCase{4, true, false, true}, FilterCase{4, false, false, true},
                                           FilterCase{10, true, false, true}, FilterCase{10, false, false, true}));

// Type 2 would swallow this tap and advance, so the catcher's count of 1 and the unchanged step
// index show that the clean-up really switched the filter off. A hot type of -1 stands for no
// active step.
TEST_F(OverlayTest, AfterTheCleanUpEveryTouchPasses) {
    director()->showRewardTuto();
    show(kHot, 2);
    overlay->cleanTutoStatus();
    EXPECT_EQ(overlay->getHotType(), -1);
    touches.tap(kInside);
    EXPECT_EQ(catcher->began, 1);
    EXPECT_EQ(director()->stepIndex, 1);
}

// --- the dimming, read back ---------------------------------------------------------------------

const Rgb kWhite{255, 255, 255};
// Each channel comes out as 255 * (1 - 150 / 255) = 105. If the overlay's alpha changes, this
// value has to follow.
const Rgb kDimmed{105, 105, 105};  // white under black at alpha 150

// A point in screen coordinates and whether the overlay should darken it there.
struct Probe {
    float x, y;
    bool dimmed;
};

// Checks each probe against one of two colours only, so the scene behind the overlay has to be
// plain white. Probes should keep a few points away from an edge, where blending could give a
// value between the two.
void expectProbes(const ScreenShot& shot, const std::vector<Probe>& probes) {
    for (const Probe& p : probes)
        EXPECT_TRUE(testing_support::nearColour(shot.at(p.x, p.y), p.dimmed ? kDimmed : kWhite))
            << "(" << p.x << ", " << p.y << ") should be " << (p.dimmed ? "dimmed" : "clear") << ", is "
            << shot.at(p.x, p.y).r << "," << shot.at(p.x, p.y).g << "," << shot.at(p.x, p.y).b;
}

// The hole is one point larger than the hot rectangle on each side: half of 80 plus 1 is 41, half
// of 60 plus 1 is 31. The probes sit two points inside and three points outside the edges, which
// pins the hole's size without testing the blended border itself.
TEST_F(OverlayTest, ARectangleStepLeavesExactlyItsHoleClear) {
    show(kHot, 0);
    ScreenShot shot("tuto_dim_rect.png");
    ASSERT_TRUE(shot.ok());
    // hw = 41, hh = 31 around the centre (140, 230): the hole spans 99..181 by 199..261.
    expectProbes(shot, {{140, 230, false},
                        {101, 201, false},
                        {179, 259, false},
                        {96, 230, true},
                        {184, 230, true},
                        {140, 196, true},
                        {140, 264, true},
                        {20, 20, true},
                        {300, 460, true}});
    // The counted area is larger than the hole, so a hole that grew would be noticed as well. The
    // expected count is 82 * 62 * 4 = 20336 pixels, and the tolerance of 1152 equals a band two
    // pixels deep along the whole outline.
    const int clear = shot.countNear(engine::Rect(90, 190, 100, 80), kWhite);
    EXPECT_NEAR(clear, 82 * 62 * 4, 82 * 4 * 2 + 62 * 4 * 2) << "pixels of the hole (2 x 2 per point)";
}

// With no height given, the width sets the circle: the radius is 60 / 2 + 1 = 31, and the centre
// lies half a width above the rectangle's origin, at (130 + 30, 339 + 30) = (160, 369).
TEST_F(OverlayTest, AZeroHeightRectangleIsCutAsACircle) {
    TutoConfig* step = lessonStep(TutoLessonKind::Fight, 21);
    ASSERT_NE(step, nullptr);
    // The probes below are worked out from this rectangle, so a change in the lesson data stops
    // the test here and not in a confusing set of colour mismatches.
    ASSERT_EQ(step->hotRect, engine::Rect(130, 339, 60, 0));
    show(*step, 500);
    ScreenShot shot("tuto_dim_circle.png");
    ASSERT_TRUE(shot.ok());
    // Radius 31 around (160, 369).
    expectProbes(shot, {{160, 369, false},
                        {188, 369, false},
                        {160, 341, false},
                        {140, 389, false},
                        {194, 369, true},
                        {160, 403, true},
                        {160, 335, true},
                        {185, 394, true},
                        {160, 339, false}});
}

struct WholeCase {
    int hotType;
    bool dimmed;
};

void PrintTo(const WholeCase& c, std::ostream* out) {
    *out << "hot " << c.hotType;
}

class WholeScreen : public OverlayTest, public ::testing::WithParamInterface<WholeCase> {};

// A rectangle of zero width and height cuts no hole at all, so the whole screen has a single state
// and the hot type picks it: 2 and 3 dim it, 4 leaves it untouched. The probes include points
// close to the screen's edges to catch a dimming layer that falls short.
TEST_P(WholeScreen, AZeroRectangleDimsAllOrNothing) {
    show(engine::Rect(0, 0, 0, 0), GetParam().hotType);
    ScreenShot shot("tuto_dim_whole.png");
    ASSERT_TRUE(shot.ok());
    const bool d = GetParam().dimmed;
    expectProbes(shot, {{1, 1, d}, {160, 240, d}, {0.5f, 479, d}, {200, 100, d}, {10, 470, d}});
}

INSTANTIATE_TEST_SUITE_P(ByHotType, WholeScreen,
                         ::testing::Values(WholeCase{2, true}, WholeCase{3, true}, WholeCase{4, false}));

// --- hands --------------------------------------------------------------------------------------

struct HandCase {
    TutoLessonKind lesson;
    int step;
    // Selects the taller screen for the fixture. The first two cases show its effect: the same
    // Adventure step puts its hand at y 265 on the normal screen and 68 points higher, at 333, on
    // the tall one.
    bool tall;
    const char* clip;
    float x, y;
    // A mirrored hand is recognised by a negative scale on that axis, so only the sign is compared
    // and not the size.
    bool flipX, flipY;
};

void PrintTo(const HandCase& c, std::ostream* out) {
    *out << "lesson " << static_cast<int>(c.lesson) << " step " << c.step << (c.tall ? " tall" : "");
}

class HandTest : public OverlayTest, public ::testing::WithParamInterface<HandCase> {
protected:
    // The screen's height has to be known when the fixture is built, before the test body runs.
    // GoogleTest sets the parameter before it constructs the fixture, so GetParam() is valid here.
    HandTest() : OverlayTest(GetParam().tall) {}
};

// Takes the step from the real lesson data, so both the step's settings and the placement code are
// covered. A deliberate move of a hand in the lessons needs new numbers in the cases below.
TEST_P(HandTest, TheHandSitsWhereItsTypeSays) {
    const HandCase& c = GetParam();
    TutoConfig* step = lessonStep(c.lesson, c.step);
    ASSERT_NE(step, nullptr);
    show(*step, 2000);
    QFXMovieClipInstance* hand = overlay->getHandClip();
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(hand->getName(), c.clip);
    EXPECT_EQ(hand->getPosition(), engine::Point(c.x, c.y));
    EXPECT_EQ(hand->getScaleX() < 0, c.flipX);
    EXPECT_EQ(hand->getScaleY() < 0, c.flipY);
    // A repeat of -1 is the setting for an endless loop, as the hand keeps moving until the step
    // changes.
    EXPECT_EQ(hand->getRepeat(), -1);
    // The clip stage may hold only the hand, plus the next-talk marker if this step has one. A
    // higher count would mean a clip was added without the old one being removed.
    EXPECT_EQ(overlay->getClipStage()->getMovieClipInstances().size(),
              static_cast<std::size_t>(overlay->getNextTalkClip() ? 2 : 1));

    // The following step has no hand, and the overlay must then report null and not keep a pointer
    // to the earlier clip.
    show(engine::Rect(0, 0, 0, 0), 3);
    EXPECT_EQ(overlay->getHandClip(), nullptr) << "a step without a hand removes the last one";
}

INSTANTIATE_TEST_SUITE_P(
    Lessons, HandTest,
    ::testing::Values(HandCase{TutoLessonKind::Adventure, 1, false, "tutoPoint", 172, 265, false, false},
                      HandCase{TutoLessonKind::Adventure, 1, true, "tutoPoint", 172, 333, false, false},
                      HandCase{TutoLessonKind::Combine, 8, false, "tutoPoint1", 242, 306, false, false},
                      HandCase{TutoLessonKind::Fight, 14, false, "tutoPoint", 54, 367, false, true},
                      HandCase{TutoLessonKind::Combine, 9, true, "tutoPoint1", 184, 335.5f, true, false}));

// --- the talk box -------------------------------------------------------------------------------

TEST_F(OverlayTest, AnEmptyTextShowsNoBoxNameOrAvatar) {
    overlay->showTuto("totuDialogConfig:content:71", "TOTU_WENDY", engine::Point(0, 120), kHot, 3, 0,
                      "tutoAva1.png", 1, "", "", 0, 0);
    // The first call has to put the avatar on screen, otherwise the hidden state checked after the
    // second call would prove nothing.
    ASSERT_TRUE(testing_support::isShown(overlay->getAvatar()));
    overlay->showTuto("", "TOTU_WENDY", engine::Point(0, 120), kHot, 3, 0, "tutoAva1.png", 1, "", "", 0, 0);
    EXPECT_FALSE(overlay->getAvatar()->isVisible());
    EXPECT_FALSE(overlay->getTalkBackground()->isVisible());
    EXPECT_FALSE(overlay->getNameLabel()->isVisible());
    EXPECT_FALSE(overlay->getTextLabel()->isVisible());
    // Hot type 3 still creates its marker clip when there is no text, but leaves it disabled.
    // Callers can therefore not take a non-null marker as a sign that it is showing.
    ASSERT_NE(overlay->getNextTalkClip(), nullptr);
    EXPECT_FALSE(overlay->getNextTalkClip()->isEnable());
}

// The box hangs down from the talk point, so positions are measured from its top edge at y 120:
// the name is 10 points below it, the text 25 points below. With head type 1 the avatar takes the
// left side and the labels begin after its width.
TEST_F(OverlayTest, TheHeadTypePlacesTheAvatarAndTheLabels) {
    const engine::Point talk(0, 120);
    overlay->showTuto("totuDialogConfig:content:71", "TOTU_WENDY", talk, kHot, 2, 0, "tutoAva1.png", 1, "", "", 0, 0);
    engine::Sprite* avatar = overlay->getAvatar();
    ASSERT_NE(avatar, nullptr);
    const float w = avatar->getContentSize().width, h = avatar->getContentSize().height;
    const float H = overlay->getTalkBackground()->getContentSize().height;
    ASSERT_GT(w, 0);
    EXPECT_TRUE(avatar->isVisible());
    // The avatar's lower edge rests on the box's lower edge, at 120 - H, and its left edge touches
    // the screen's left side. Half its size is added because the position refers to its centre.
    EXPECT_EQ(avatar->getPosition(), engine::Point(w / 2, 120 - H + h / 2));
    EXPECT_EQ(overlay->getNameLabel()->getPosition(), engine::Point(w + 10, 110));
    EXPECT_EQ(overlay->getTextLabel()->getPosition(), engine::Point(w + 6, 95));
    // The text gives up exactly the avatar's width. An avatar 80 points wide would leave 310 - 80
    // - 2 = 228; without an avatar the same sum gives the 308 expected further down.
    EXPECT_EQ(overlay->getTextLabel()->getDimensions().width, 310 - w - 2);
    EXPECT_EQ(overlay->getNameLabel()->getString(), "Wendy:");
    EXPECT_EQ(overlay->getTextLabel()->getString(), "Lesson talk 71: follow the hand.");
    EXPECT_EQ(overlay->getTextLabel()->getColor(), engine::Color3B(108, 67, 22));

    // The second call runs on the same overlay, so the old layout has to be fully replaced. The
    // earlier avatar pointer is still used below because the sprite is kept and only gets another
    // texture, even while hidden.
    overlay->showTuto("totuDialogConfig:content:71", "TOTU_OLD_MAN", talk, kHot, 2, 0, "tutoAva2.png", 10, "", "",
                      0, 0);
    EXPECT_FALSE(avatar->isVisible()) << "head type 10 shows no avatar";
    EXPECT_EQ(overlay->getNameLabel()->getPosition(), engine::Point(10, 110));
    EXPECT_EQ(overlay->getTextLabel()->getPosition(), engine::Point(10, 95));
    EXPECT_EQ(overlay->getTextLabel()->getDimensions().width, 308);
    EXPECT_EQ(overlay->getNameLabel()->getString(), "Elder:");
    EXPECT_TRUE(testing_support::showsTexture(avatar, "ui/tutorial/tutoAva2.png")) << "the texture is swapped";
}

TEST_F(OverlayTest, TheNextMarkerShowsForHotThreeOnly) {
    // The order matters: 2 comes first to see that no marker exists at the start, and 4 and 1 come
    // after 3 to see that the marker is taken away again.
    for (int hot : {2, 3, 4, 1}) {
        overlay->showTuto("totuDialogConfig:content:71", "TOTU_WENDY", engine::Point(0, 120), kHot, hot, 0,
                          "tutoAva1.png", 1, "", "", 0, 0);
        QFXMovieClipInstance* marker = overlay->getNextTalkClip();
        EXPECT_EQ(marker != nullptr, hot == 3) << "hot " << hot;
        if (marker) {
            EXPECT_EQ(marker->getName(), "hasNextTalk");
            EXPECT_EQ(marker->getRepeat(), -1);
        }
    }
}

// Some stages add their own pictures, which are found by tag. Stage 420 brings two, stage 430 has
// to remove both, and stage 3499 uses the first tag again for a different picture.
TEST_F(OverlayTest, StagePicturesLastOneStep) {
    show(engine::Rect(0, 0, 0, 0), 3, 420);
    ASSERT_NE(overlay->getChildByTag(TutoLayer::kStagePictureFirst), nullptr);
    ASSERT_NE(overlay->getChildByTag(TutoLayer::kStagePictureSecond), nullptr);
    EXPECT_TRUE(testing_support::showsTexture(
        dynamic_cast<engine::Sprite*>(overlay->getChildByTag(TutoLayer::kStagePictureFirst)), "ui/common/att_ke_2.png"));
    EXPECT_EQ(overlay->getChildByTag(TutoLayer::kStagePictureSecond)->getPosition(), engine::Point(160, 210));
    show(engine::Rect(0, 0, 0, 0), 3, 430);
    EXPECT_EQ(overlay->getChildByTag(TutoLayer::kStagePictureFirst), nullptr);
    EXPECT_EQ(overlay->getChildByTag(TutoLayer::kStagePictureSecond), nullptr);

    show(engine::Rect(0, 0, 0, 0), 3, 3499);
    engine::Node* equip = overlay->getChildByTag(TutoLayer::kStagePictureFirst);
    ASSERT_NE(equip, nullptr);
    EXPECT_EQ(equip->getPosition(), engine::Point(150, 116));
    // The product of content size and scale is the size on screen. Checking that and not the scale
    // keeps the test valid if the texture gets other dimensions, as the picture is always fitted
    // to 130 by 43.
    EXPECT_FLOAT_EQ(equip->getContentSize().width * equip->getScaleX(), 130);
    EXPECT_FLOAT_EQ(equip->getContentSize().height * equip->getScaleY(), 43);
}

// --- the skip button ----------------------------------------------------------------------------

struct SkipCase {
    int stage;
    // True when a real player is set aside while another one plays the lesson, which is how a
    // replay differs from a new player's first run.
    bool parked;
    int hotType;
    bool shown;
};

void PrintTo(const SkipCase& c, std::ostream* out) {
    *out << "stage " << c.stage << (c.parked ? " parked" : "") << " hot " << c.hotType;
}

class SkipRule : public OverlayTest, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(SkipRule, TheStageDecidesTheSkipButton) {
    const SkipCase& c = GetParam();
    // Parking comes before show(), so the step is laid out with this state already in place.
    if (c.parked) game()->setParkedPlayer(hostRealPlayer());
    show(kHot, c.hotType, c.stage);
    EXPECT_EQ(testing_support::isShown(overlay->getSkipButton()), c.shown);
    // Clears the pointer again so the parked player does not outlast the check.
    game()->setParkedPlayer(nullptr);
}

// Stage 1500 offers the button only in a replay, while its neighbours 999 and 2000 offer it to a
// new player too. From 7000 on it stays away even in a replay. Stage 3000 is hidden here because
// of hot type 10, which hides the whole overlay.
INSTANTIATE_TEST_SUITE_P(
    ByStage, SkipRule,
    ::testing::Values(SkipCase{240, false, 2, true}, SkipCase{999, false, 2, true}, SkipCase{1500, false, 2, false},
                      SkipCase{1500, true, 2, true}, SkipCase{2000, false, 2, true}, SkipCase{6999, false, 4, true},
                      SkipCase{3000, false, 10, false}, SkipCase{7000, false, 2, false},
                      SkipCase{7000, true, 2, false}, SkipCase{9998, false, 3, false}));

// An anchor of (1, 0) at (320, 0) places the button's own bottom right corner on the screen's.
// Scaling to 0.8 then shrinks it towards that corner and leaves no gap at the edges.
TEST_F(OverlayTest, TheSkipButtonSitsInTheBottomRightCorner) {
    engine::MenuItemImage* skip = overlay->getSkipButton();
    ASSERT_NE(skip, nullptr);
    EXPECT_EQ(skip->getTag(), TutoLayer::kSkipTag);
    EXPECT_EQ(skip->getAnchorPoint(), engine::Point(1, 0));
    EXPECT_EQ(skip->getPosition(), engine::Point(320, 0));
    EXPECT_FLOAT_EQ(skip->getScale(), 0.8f);
    auto* menu = dynamic_cast<engine::Layer*>(skip->getParent());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getZOrder(), TutoLayer::kSkipZOrder);
    // The menu has its own touch priority, 128 below the overlay's. It needs a separate place in
    // the touch order because the overlay's filter can swallow taps anywhere on the screen.
    EXPECT_EQ(testing_support::touchStateOf(menu).priority, kOverlayPriority - 128);
}

// Goes through the dialog twice in one replay. Cancel must leave the stage and the parked player
// as they were; confirming must end the lesson, give the real player back as host, empty the
// parked slot and open the lessons list.
TEST_F(OverlayTest, SkipConfirmedInAReplayEndsOnTheLessonsList) {
    orn::Player* real = hostRealPlayer();
    director()->showPVPFight();
    // A replay parks the real player and lets a different one act as host. Both are checked first,
    // since the restored host at the end means nothing unless the swap took place.
    ASSERT_EQ(game()->parkedPlayer, real);
    ASSERT_NE(game()->getHostPlayer(), real);
    step(1);
    ASSERT_TRUE(testing_support::isShown(overlay->getSkipButton()));
    NotificationRecorder home({"SHOW_HOME_VIEW"});

    ASSERT_TRUE(tapItem(overlay, TutoLayer::kSkipTag));
    std::vector<testing_support::DialogRecorder::Shown> shown = dialogs.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].style, 2);
    EXPECT_EQ(shown[0].text, "是否跳过新手教程");
    ASSERT_TRUE(dialogs.press(0, 0));  // Cancel
    // Time passes before the checks so that a delayed effect of Cancel would be noticed as well.
    step(30);
    EXPECT_EQ(director()->stage, 3000);
    EXPECT_EQ(game()->parkedPlayer, real);

    ASSERT_TRUE(tapItem(overlay, TutoLayer::kSkipTag));
    ASSERT_TRUE(dialogs.press(0, 1));
    step(30);
    EXPECT_EQ(director()->stage, TutoHelper::kFinishedStep);
    EXPECT_EQ(game()->getHostPlayer(), real);
    EXPECT_EQ(game()->parkedPlayer, nullptr);
    EXPECT_GE(home.count("SHOW_HOME_VIEW"), 1u);
    EXPECT_FALSE(overlay->isVisible());
    SelectTutoView* list = nullptr;
    // The list has no tag to look for, so it is found by its type among the window layer's
    // children.
    for (engine::Node* child : windowLayer()->getChildren())
        if (auto* view = dynamic_cast<SelectTutoView*>(child)) list = view;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getType(), 1);
    EXPECT_EQ(list->getZOrder(), 1000);
    EXPECT_EQ(testing_support::touchStateOf(list).priority, -801000);
    // Touch dispatch has to be on again once the change of view is over, or the player would face
    // a list that reacts to nothing.
    EXPECT_TRUE(testing_support::touchDispatchOn());
}

// With no parked player there is nobody to go back to. Skipping therefore clears the host player
// and posts the request for the hero choice, where the replay opened the lessons list.
TEST_F(OverlayTest, SkipConfirmedByANewPlayerLeavesForTheHeroChoice) {
    director()->showTutoFight();
    orn::Player* sandbox = director()->createPlayerTuto();
    // Makes the sandbox player the host without parking anyone, which is the state that marks a
    // first run.
    game()->setHostPlayer(sandbox);
    ASSERT_EQ(game()->parkedPlayer, nullptr);
    NotificationRecorder posts({"TUTO_ENTER_SELECT_HERO"});
    ASSERT_TRUE(tapItem(overlay, TutoLayer::kSkipTag));
    ASSERT_TRUE(dialogs.press(0, 1));
    step(30);
    EXPECT_EQ(posts.count("TUTO_ENTER_SELECT_HERO"), 1u);
    EXPECT_EQ(game()->getHostPlayer(), nullptr);
    EXPECT_EQ(director()->stage, TutoHelper::kFinishedStep);
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_TRUE(testing_support::touchDispatchOn());
}

// --- the lesson-end dialog ----------------------------------------------------------------------

struct EndCase {
    int stage;
    const char* text;
    // The setting is the key that has to be stored as 1 when this lesson ends.
    const char* setting;  // null: none
    const char* next;     // null: nothing after "SHOW_HOME_VIEW"
};

void PrintTo(const EndCase& c, std::ostream* out) {
    *out << "stage " << c.stage;
}

class LessonEnd : public OverlayTest, public ::testing::WithParamInterface<EndCase> {
protected:
    // A missing key reads as 0, so "never stored" and "stored as 0" look the same here. The
    // expectations only need to tell 1 from everything else.
    static int stored(const char* key) { return engine::UserDefault::getInstance().getIntegerForKey(key, 0); }
    static constexpr const char* kKeys[] = {"TUTO_TECH_KEY_1", "TUTO_TECH_KEY_2", "TUTO_TECH_KEY_3",
                                            "TUTO_TECH_KEY_4"};
};

// Sets the stage directly instead of playing the lesson through, then posts the notification that
// opens the dialog. Text, stored setting and destination all follow from the stage number.
TEST_P(LessonEnd, TheStagePicksTextSettingAndDestination) {
    const EndCase& c = GetParam();
    hostRealPlayer();
    director()->stage = c.stage;
    const std::vector<std::string> names = {"SHOW_HOME_VIEW", "SHOW_AREA_VIEW", "SHOW_HOME_PK_VIEW",
                                            "SHOW_HOME_COMBINE_VIEW", "SHOW_HOME_SYSTIPS_VIEW"};
    // Listens for every possible destination and not just the expected one, so a post to a wrong
    // or additional view breaks the order check at the end.
    NotificationRecorder posts(names);
    engine::NotificationCenter::getInstance().postNotification("TUTO_POP_CONTINUE_DIALOG");
    std::vector<testing_support::DialogRecorder::Shown> shown = dialogs.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].style, 4);
    EXPECT_EQ(shown[0].text, c.text);
    // All four keys are read so that a lesson marking another lesson's key is caught. This happens
    // before any button is pressed: the setting is stored when the dialog opens, whichever answer
    // follows.
    for (const char* key : kKeys) EXPECT_EQ(stored(key), c.setting && std::string(key) == c.setting ? 1 : 0) << key;
    if (c.setting) {
        // Drops the instance held in memory, so the next read has to come from the stored file. A
        // value that was set but never flushed would read as 0.
        engine::UserDefault::resetInstance();
        EXPECT_EQ(stored(c.setting), 1) << "flushed to the file";
    }

    ASSERT_TRUE(dialogs.press(0, 1));
    step(30);
    std::vector<std::string> order;
    for (const auto& post : posts.posts()) order.push_back(post.name);
    // The home view is requested first in every case and the lesson's destination second. The
    // order is compared too, because the second view is opened on top of a home view that has to
    // be there.
    std::vector<std::string> expected = {"SHOW_HOME_VIEW"};
    if (c.next) expected.push_back(c.next);
    EXPECT_EQ(order, expected);
    EXPECT_EQ(director()->stage, TutoHelper::kFinishedStep);
}

// Stages 1500 and 2500 share text and destination, but only 2500 stores a setting. Stage 5000 lies
// between the lesson ends and covers the fallback: no setting is stored and only the home view
// follows.
INSTANTIATE_TEST_SUITE_P(
    ByStage, LessonEnd,
    ::testing::Values(EndCase{1500, "点击Okay进入冒险模式，或者点击Back回到教学", nullptr, "SHOW_AREA_VIEW"},
                      EndCase{2500, "点击Okay进入冒险模式，或者点击Back回到教学", "TUTO_TECH_KEY_1", "SHOW_AREA_VIEW"},
                      EndCase{3500, "点击Okay进入PvP和其他玩家对战，或者点击Back回到教学", "TUTO_TECH_KEY_2",
                              "SHOW_HOME_PK_VIEW"},
                      EndCase{4500, "点击Okay进入卡牌强化，或者点击Back回到教学", "TUTO_TECH_KEY_3",
                              "SHOW_HOME_COMBINE_VIEW"},
                      EndCase{5500, "点击Okay进入NOTICE，或者点击Back回到教学", "TUTO_TECH_KEY_4",
                              "SHOW_HOME_SYSTIPS_VIEW"},
                      EndCase{5000, "", nullptr, nullptr}));

// Button 0 is Back here. It ends the replay like a skip does: the real player becomes host again
// and the lessons list opens with type 1.
TEST_F(OverlayTest, BackFromTheLessonEndOpensTheListAsAPanel) {
    orn::Player* real = hostRealPlayer();
    director()->showCombineTuto();
    ASSERT_EQ(game()->parkedPlayer, real);
    // Jumps to the stage at which the Combine lesson ends; the lesson itself was started only to
    // get the real player parked.
    director()->stage = 4500;
    engine::NotificationCenter::getInstance().postNotification("TUTO_POP_CONTINUE_DIALOG");
    ASSERT_TRUE(dialogs.press(0, 0));
    step(30);
    EXPECT_EQ(game()->getHostPlayer(), real);
    // Counts the lists instead of stopping at the first, so that opening it twice would fail.
    int lists = 0;
    for (engine::Node* child : windowLayer()->getChildren())
        if (auto* view = dynamic_cast<SelectTutoView*>(child)) {
            ++lists;
            EXPECT_EQ(view->getType(), 1);
        }
    EXPECT_EQ(lists, 1);
}

}  // namespace
