/*
 * Exercises the tree of show nodes that plays a battle's animations in order. A node is started
 * once and then polled with isFinish until it answers 1. The polls do the work: they start the
 * next child of a sequence, begin a child whose delay has run out, and let go of a leaf that stays
 * silent for more than ten seconds. The tests advance the clock by hand, so delays can be checked
 * to within a few frames. Recording fighters, skill views and a panel list the calls they receive,
 * and the cases compare those lists with the expected ones.
 */
#include "battle/HeroShowAction.h"

#include <gtest/gtest.h>

#include "battle/BallViewController.h"
#include "battle/HeroViewController.h"
#include "battle/HpValueObject.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/FighterFixture.h"

using testing_support::FighterFixture;
using testing_support::RecordingSkillView;

namespace {

// The tables are loaded before the fight is set up from the two records. Nothing here runs a frame
// loop, so a tree moves on only when a case polls it.
class ShowTreeTest : public FighterFixture {
protected:
    void SetUp() override {
        FighterFixture::SetUp();
        loadTables();
        fight(record(0), record(1));
    }

    // Polls once a frame until the node reports done; the seconds that took, or -1 past the bound.
    double playUntilDone(HeroShowAction* node, double bound = 30.0) {
        const double frame = 1.0 / 60.0;
        double elapsed = 0.0;
        // Polls before it advances, so a node that is already done takes 0 s. The result is
        // therefore a whole number of frames.
        while (node->isFinish() != 1) {
            if (elapsed > bound) return -1.0;
            clock().advance(frame);
            elapsed += frame;
        }
        return elapsed;
    }

    // The operation follows from the value's type, a loss being kOptDesc and anything else
    // kOptAdd. The false after it leaves out the hit, so the result is a single node with its own
    // hpValue and not a combined one.
    static HeroShowAction* hpChange(HeroViewController* hero, int value, int type) {
        return HeroShowAction::addHpChangeAction(hero, HpValueObject::create(value, type), kAttrHp,
                                                 type == HpValueObject::kLoss ? kOptDesc : kOptAdd, false, 0,
                                                 1, false, 0);
    }
};

TEST_F(ShowTreeTest, DelayThenDuration) {
    HeroShowAction* pause = HeroShowAction::generateHeroAction(kShowDelay, nullptr);
    pause->value = 1.0f;
    pause->delay = 0.5f;
    pause->startAction();
    const double took = playUntilDone(pause);
    // 0.5 s of delay plus 1.0 s of duration make 1.5 s; polling once a frame can notice each of
    // the two ends a little late, hence two frames of tolerance.
    EXPECT_NEAR(took, 1.5, 2.0 / 60.0);
}

TEST_F(ShowTreeTest, EmptyInnerNodesFinishOnTheFirstPoll) {
    // The null ends the argument list, so both nodes have no children at all and must not wait for
    // one.
    for (HeroShowAction* node : {HeroShowAction::generateSequenHeroShowAction(nullptr),
                                 HeroShowAction::generateCombinHeroShowAction(nullptr)}) {
        node->startAction();
        EXPECT_EQ(node->isFinish(), 1) << node->getActionName();
    }
}

TEST_F(ShowTreeTest, WatchdogFinishesSilentLeaves) {
    RecordingSkillView* silent = RecordingSkillView::create(Skill::create());
    // The skill view still records the call but never reports back, which leaves the watchdog as
    // the only way for the node to end.
    silent->answers = false;
    HeroShowAction* release = HeroShowAction::generateHeroAction(kShowSkillIconRelease, nullptr);
    release->setSkill(silent);
    // Balls whose dissolve never reports its end.
    BallViewController* last = BallViewController::create();
    ASSERT_TRUE(last->initWithType(1, 0, 0));
    HeroShowAction* lastBall = HeroShowAction::generateHeroAction(kShowLastBallDis, player());
    lastBall->ball = last;
    BallViewController* grouped = BallViewController::create();
    ASSERT_TRUE(grouped->initWithType(2, 1, 0));
    HeroShowAction* group = HeroShowAction::generateHeroAction(kShowBallDis, player());
    group->balls.reset(engine::Array::create());
    group->balls->addObject(grouped);
    for (HeroShowAction* leaf : {release, lastBall, group}) {
        leaf->startAction();
        // Set by hand after the start, so that the leaf sees a dissolve in progress that nobody
        // will finish.
        if (leaf == lastBall) last->dissolving = true;
        if (leaf == group) grouped->dissolving = true;
        // The limit is exclusive: at exactly 10 s the leaf still waits. One frame later a poll
        // trips the watchdog but answers 0, and only the poll after that answers 1. Each leaf is
        // started inside the loop, so its ten seconds count from its own start.
        clock().advance(10.0);
        EXPECT_EQ(leaf->isFinish(), 0) << leaf->getActionName() << ": not past 10 s yet";
        clock().advance(1.0 / 60.0);
        EXPECT_EQ(leaf->isFinish(), 0) << "the watchdog's poll still answers 0";
        EXPECT_EQ(leaf->isFinish(), 1);
    }
    EXPECT_EQ(silent->calls, std::vector<std::string>({"skillIconRelease"}));
    // Giving up also clears the ball's flag, so the ball does not stay marked as dissolving.
    EXPECT_FALSE(last->dissolving);
    EXPECT_FALSE(grouped->isVisible()) << "a ball off the board is hidden after its dissolve";
}

// A child's delay counts from the moment the sequence reaches it, not from the start of the
// sequence. The poll that finds the first child done starts the second one into its delay but does
// not play it yet.
TEST_F(ShowTreeTest, SequenceStartsADelayedChildAfterItsDelay) {
    HeroShowAction* first = HeroShowAction::generateAttackAction(player(), 1);
    HeroShowAction* second = HeroShowAction::generateAttackAction(player(), 2);
    second->delay = 0.5f;
    HeroShowAction* sequence = HeroShowAction::generateSequenHeroShowAction(first, second, nullptr);
    sequence->startAction();
    EXPECT_EQ(player()->animationCalls(), std::vector<std::string>({"Attack1"}));
    EXPECT_EQ(sequence->isFinish(), 0);  // first done, second started into its delay
    clock().advance(0.4);
    EXPECT_EQ(sequence->isFinish(), 0);
    EXPECT_EQ(player()->animationCalls().size(), 1u);
    // 0.4 + 0.2 = 0.6 s is past the 0.5 s delay. This poll plays Attack2 and still answers 0; the
    // next one finds the child done and ends the sequence.
    clock().advance(0.2);
    EXPECT_EQ(sequence->isFinish(), 0);
    EXPECT_EQ(player()->animationCalls(), std::vector<std::string>({"Attack1", "Attack2"}));
    EXPECT_EQ(sequence->isFinish(), 1);
}

TEST_F(ShowTreeTest, CombinedNodeWaitsForEveryChild) {
    HeroShowAction* quick = HeroShowAction::generateAttackAction(enemy(), 3);
    HeroShowAction* slow = HeroShowAction::generateHeroAction(kShowDelay, nullptr);
    slow->value = 0.3f;
    HeroShowAction* both = HeroShowAction::generateCombinHeroShowAction(quick, slow, nullptr);
    // The question is passed on to the children: the combined node was given no fighter, yet it
    // answers for the enemy of its attack child.
    EXPECT_TRUE(both->isAttackActionByHero(enemy()));
    EXPECT_FALSE(both->isAttackActionByHero(player()));
    both->startAction();
    EXPECT_EQ(both->isFinish(), 0);
    // The children run side by side, so the slowest one sets the time: 0.3 s, with nothing added
    // for the attack.
    EXPECT_NEAR(playUntilDone(both), 0.3, 2.0 / 60.0);
}

TEST_F(ShowTreeTest, HpChangeQueries) {
    HeroShowAction* loss = hpChange(enemy(), 120, HpValueObject::kLoss);
    HeroShowAction* gain = hpChange(enemy(), 30, HpValueObject::kGain);
    HeroShowAction* other = hpChange(player(), 7, HpValueObject::kLoss);
    HeroShowAction* tree = HeroShowAction::generateSequenHeroShowAction(
        HeroShowAction::generateCombinHeroShowAction(loss, nullptr), gain, nullptr);
    // Losses count as negative and gains as positive, through nested nodes as well: -120 + 30 =
    // -90. The player's loss of 7 added below brings it to -97, since the sum does not separate
    // fighters.
    EXPECT_EQ(tree->getHpChangeValue(), -90);
    tree->addChildActionForHero(other);
    EXPECT_EQ(tree->getHpChangeValue(), -97);
    engine::Array* list = engine::Array::create();
    // The list, unlike the sum, takes only the given fighter's changes. It holds the nodes' own
    // value objects in tree order, not copies, as the pointer comparisons show.
    tree->getHpChangeList(list, enemy());
    ASSERT_EQ(list->count(), 2u);
    EXPECT_EQ(list->objectAtIndex(0), loss->hpValue.get());
    EXPECT_EQ(list->objectAtIndex(1), gain->hpValue.get());
}

TEST_F(ShowTreeTest, LossWithHitPlaysTheChangeAndTheHitTogether) {
    HeroShowAction* node = HeroShowAction::addHpChangeAction(
        enemy(), HpValueObject::create(50, HpValueObject::kLoss), kAttrHp, kOptDesc, true, 12, 2, true, 1);
    ASSERT_EQ(node->actionType, kShowCombined);
    // The delay is given in clip frames and turned into seconds by the fighter's frame rate. A
    // rate of 24 would make 12 frames 0.5 s, which the 0.51 s below just passes.
    EXPECT_FLOAT_EQ(node->delay, 12.0f / enemy()->getFrameRate());
    node->startAction();
    EXPECT_TRUE(enemy()->animationCalls().empty()) << "delayed";
    clock().advance(0.51);
    EXPECT_EQ(node->isFinish(), 0);
    // One poll after the delay starts both children, the change first and the hit second; the
    // panel is told of the hit together with its value.
    EXPECT_EQ(enemy()->animationCalls(), std::vector<std::string>({"hpChangeAni(50,1,1,1)", "beAttack(2)"}));
    EXPECT_EQ(context.panel, std::vector<std::string>({"attack(2,50)"}));
    EXPECT_GT(playUntilDone(node), 0.9) << "the change lasts 1 s";

    // A hit is asked for here as well, but the operation is a gain, so a plain node comes back
    // instead of a combined one.
    HeroShowAction* gainOnly =
        HeroShowAction::addAttributeChangeAction(player(), 1.2f, kAttrDefence, kOptAdd, true, 0);
    EXPECT_EQ(gainOnly->actionType, kShowAttributeChange) << "a gain plays no hit";
}

TEST_F(ShowTreeTest, CopyIsDeepAndUnstarted) {
    HeroShowAction* loss = hpChange(enemy(), 120, HpValueObject::kLoss);
    HeroShowAction* tree = HeroShowAction::generateSequenHeroShowAction(loss, nullptr);
    tree->startAction();
    // The poll puts the original in the middle of its run, so the checks below show that a copy
    // does not take over its progress.
    EXPECT_EQ(tree->isFinish(), 0);
    HeroShowAction* copy = tree->copyAction();
    EXPECT_EQ(copy->getParent(), nullptr);
    EXPECT_EQ(copy->sequenceIndex, -1);
    EXPECT_FALSE(copy->isFinished());
    ASSERT_EQ(copy->getChildren()->count(), 1u);
    auto* copiedLoss = copy->getChildren()->at<HeroShowAction>(0);
    EXPECT_EQ(copiedLoss->getParent(), copy);
    EXPECT_NE(copiedLoss->hpValue.get(), loss->hpValue.get());
    // Halving the copied value gives 120 * 0.5 = 60, while the original still sums to -120; a
    // shared value object would have changed both.
    copiedLoss->hpValue->setValueFactor(0.5f);
    EXPECT_EQ(copy->getHpChangeValue(), -60);
    EXPECT_EQ(tree->getHpChangeValue(), -120);
    // The fighter is the exception to the deep copy: both trees point to the same view.
    EXPECT_EQ(copiedLoss->getHero(), enemy());
}

TEST_F(ShowTreeTest, NodesOfAGoneViewFinishWithoutCallingIt) {
    engine::Retained<HeroViewController> doomed(HeroViewController::createWithHero(record(1)));
    RecordingSkillView* gone = RecordingSkillView::create(Skill::create());
    gone->retain();
    HeroShowAction* skillEnd = HeroShowAction::generateHeroAction(kShowSkillEnd, nullptr);
    skillEnd->setSkill(gone);
    // Only the root is held here; the children have to live through the drained pool by their
    // parent's reference.
    engine::Retained<HeroShowAction> tree(HeroShowAction::generateCombinHeroShowAction(
        HeroShowAction::generateAttackAction(doomed.get(), 1),
        hpChange(doomed.get(), 10, HpValueObject::kLoss), skillEnd, nullptr));
    // The fighter's view goes once this reference and the pool's are dropped, and the skill view
    // with its manual release below. Both have to be gone before the tree starts, or the case
    // would prove nothing.
    doomed.reset();
    drainPool();
    gone->release();
    tree->startAction();
    EXPECT_EQ(tree->isFinish(), 1);
}

TEST_F(ShowTreeTest, LeavesThatFinishAtOnceAndTheirCalls) {
    RecordingSkillView* skill = RecordingSkillView::create(Skill::create());
    skill->skill->configID = 2001;
    HeroShowAction* release = HeroShowAction::generateHeroAction(kShowSkillIconRelease, nullptr);
    release->setSkill(skill);
    // With this flag the release also reports to the panel, which is where skill(2001) comes from.
    release->showNumbers = true;
    HeroShowAction* summon = HeroShowAction::generateHeroAction(kShowSummon, player());
    summon->value = 3001.0f;
    const int types[] = {kShowDodge, kShowCritical, kShowCloneShow, kShowDie, kShowStatus};
    HeroShowAction* all = HeroShowAction::generateCombinHeroShowAction(release, summon, nullptr);
    // Children start in the order they were added, so the expected calls follow release, summon
    // and then this array.
    for (int type : types) all->addChildActionForHero(HeroShowAction::generateHeroAction(type, player()));
    // A null child is ignored; if it were kept, the combined node could not finish on its first
    // poll.
    all->addChildActionForHero(nullptr);
    all->startAction();
    EXPECT_EQ(all->isFinish(), 1);
    EXPECT_EQ(player()->animationCalls(),
              std::vector<std::string>({"zhaohuanHero(3001)", "shanbiAni", "baojiAni", "fenshenShow",
                                        "heroDieAni", "showSkillStatusAni"}));
    EXPECT_EQ(context.panel, std::vector<std::string>({"skill(2001)"}));
    EXPECT_EQ(all->getActionName(), "组合-");
    // The name takes 7 bytes in UTF-8: two characters of three bytes each and the hyphen.
    EXPECT_EQ(all->logActionInfo(0).substr(0, 7), "组合-");
}

}  // namespace

namespace {

TEST_F(ShowTreeTest, ValueChangesByAttribute) {
    // A null call means that the fighter must not be called, a null panel that nothing is
    // reported. The panel shows a factor as its percentage above 1, so 1.25 becomes 25, with
    // either operation.
    const struct {
        int attribute;
        int op;
        const char* call;
        const char* panel;
    } cases[] = {
        {0, 0, "attackChangeAni(0,0,1.25)", "addAttack(25)"},
        {3, 1, "attackChangeAni(3,1,1.25)", "addAttack(25)"},
        {kAttrDefence, 0, "defenceChangeAni(0,1.25)", "addDefence(25)"},
        {kAttrBallDisTime, 1, "changeBallDisTimeAni(1.25,1)", nullptr},
        {kAttrSp, 0, "spChangeAni(1.25,0,1)", nullptr},
        {kAttrSpFactor, 0, "spFacterChange(1.25,0)", nullptr},
        {kAttrComboFactor, 1, "comboFactorChange(1.25,1)", nullptr},
        {kAttrMoveTime, 1, "moveTimeChange(1.25,1)", nullptr},
        {kAttrBeAttack, 0, "attributeBeAttackChange(1.25)", nullptr},
        {kAttrAupDupBall, 0, "aupDupBallChange(4,1)", nullptr},
        {kAttrGrayBall, 0, "changeBallToGray(1.25)", nullptr},
        {kAttrAgility, 0, "changeAGI(1.25,0)", nullptr},
        {kAttrDexterity, 1, "changeDEX(1.25,1)", nullptr},
        {kAttrTypeBall, 0, "changeTypeBall(1.25,0)", nullptr},
        {19, 1, "attributeAttackChangeAni(19,1,1.25)", nullptr},
        {22, 0, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        // A fresh view for each row keeps its call list to that row alone; the panel is shared
        // between rows and has to be cleared instead.
        engine::Retained<HeroViewController> view(HeroViewController::createWithHero(record(0)));
        context.panel.clear();
        HeroShowAction* node =
            HeroShowAction::addAttributeChangeAction(view.get(), 1.25f, c.attribute, c.op, false, 0);
        // Only the kAttrAupDupBall row passes these two on, as aupDupBallChange(4,1); in the other
        // rows they must not show up.
        node->argA = 4;
        node->argB = 1;
        node->showNumbers = true;
        node->startAction();
        EXPECT_EQ(node->duration, 1.0f) << c.attribute;
        if (c.call) {
            EXPECT_EQ(view->animationCalls(), std::vector<std::string>({c.call})) << c.attribute;
        } else {
            EXPECT_TRUE(view->animationCalls().empty()) << c.attribute;
        }
        EXPECT_EQ(context.panel, c.panel ? std::vector<std::string>({c.panel}) : std::vector<std::string>())
            << c.attribute;
    }
}

TEST_F(ShowTreeTest, BallLineNamesTheClipByTheBallsCell) {
    BallViewController* ball = BallViewController::create();
    ASSERT_TRUE(ball->initWithType(3, 2, 1));
    HeroShowAction* line = HeroShowAction::generateHeroAction(kShowBallLine, player());
    line->ball = ball;
    line->startAction();
    EXPECT_EQ(line->isFinish(), 1) << "finishes at once";
    // The clip name is worked out from the ball and does not repeat its cell as it stands: a ball
    // at 2, 1 gives tline.4.3.
    EXPECT_EQ(player()->animationCalls(), std::vector<std::string>({"showBallChangeSkillAni(tline.4.3)"}));
}

}  // namespace

// The board's own cases: a plain sequence of pauses, and a group whose ball never ends.
namespace {

class ShowActionTest : public testing_support::EngineFixture {
protected:
    // Polls once a frame; the frames it took to report 1, or -1 within `maxSeconds`.
    int framesUntilFinished(HeroShowAction* action, double maxSeconds) {
        // Advances before it polls, so the least it can return is 1. The frame count is cut down
        // to a whole number, which keeps the wait within maxSeconds.
        for (int frame = 1; frame <= static_cast<int>(maxSeconds / kFrame); ++frame) {
            clock().advance(kFrame);
            if (action->isFinish() == 1) return frame;
        }
        return -1;
    }
};

TEST_F(ShowActionTest, ASequenceRunsItsChildrenInTurn) {
    HeroShowAction* first = HeroShowAction::generateHeroAction(kShowDelay, nullptr);
    first->value = 0.2f;
    HeroShowAction* second = HeroShowAction::generateHeroAction(kShowDelay, nullptr);
    second->value = 0.3f;
    HeroShowAction* sequence = HeroShowAction::generateSequenHeroShowAction(first, second, nullptr);
    EXPECT_EQ(first->getParent(), sequence);
    sequence->startAction();
    const int frames = framesUntilFinished(sequence, 2);
    // 0.2 + 0.3 = 0.5 s. Each pause is noticed only at a poll, and handing over to the next child
    // can cost another, so three frames are allowed.
    EXPECT_NEAR(frames * kFrame, 0.5, 3 * kFrame);
    EXPECT_TRUE(first->isFinished());
    EXPECT_TRUE(second->isFinished());
}

TEST_F(ShowActionTest, ABallGroupWhoseBallNeverEndsIsLetGoAfterTenSeconds) {
    BallViewController* ball = BallViewController::create();
    ball->initWithType(2, 1, 1);
    HeroShowAction* group = HeroShowAction::generateHeroAction(kShowBallDis, nullptr);
    group->balls.reset(engine::Array::create());
    group->balls->addObject(ball);
    group->ballKind = 2;
    group->startAction();
    ball->dissolving = true;  // as if its effect never reported
    // Both calls poll the same running node, so their times add up: nothing may happen within 9.9
    // s, and the limit of 10 s then falls inside the next half second.
    EXPECT_EQ(framesUntilFinished(group, 9.9), -1);
    EXPECT_GT(framesUntilFinished(group, 0.5), 0);
    EXPECT_FALSE(ball->dissolving);
    EXPECT_FALSE(ball->isVisible()) << "under no board key: hidden as removed";
}

}  // namespace
