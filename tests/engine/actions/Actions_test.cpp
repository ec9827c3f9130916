/*
 * Runs actions on nodes frame by frame and checks positions, callbacks, running counts and object
 * lifetimes. runAction hands an action to the director's ActionManager, and each step of the
 * fixture advances the running ones by a sixtieth of a second, so 0.25 s takes 15 steps. Several
 * tests turn on ownership: create() leaves a temporary reference in a pool, and drainPool() drops
 * it so that only the tree, the manager, an action or a Retained keeps the node alive. Where
 * drainPool() stands relative to addChild and runAction therefore matters.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/ActionManager.h"
#include "engine/scene/ActionInstant.h"
#include "engine/scene/ActionInterval.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

class ActionsTest : public testing_support::EngineFixture {
protected:
    // The scene becomes the node's owner, so the raw pointer stays valid after the pool is
    // drained, until the node is removed.
    Node* addNode() {
        Node* node = Node::create();
        scene()->addChild(node);
        return node;
    }
    ActionManager* manager() const { return director()->getActionManager(); }
};

// Counts its destruction, so tests can tell when the last owner let go.
class CountedNode : public Node {
public:
    // Shared by all instances and kept between tests, so a test that reads it sets it to 0 first.
    static int destroyed;
    ENGINE_CREATE_FUNC(CountedNode)
    ~CountedNode() override { ++destroyed; }
    void onCall() { ++calls; }
    // Remembers the node passed in, which is the one running the action and not necessarily this
    // object.
    void onCallN(Node* node) {
        lastNode = node;
        ++calls;
    }
    int calls = 0;
    Node* lastNode = nullptr;
};
int CountedNode::destroyed = 0;

TEST_F(ActionsTest, MoveThenCallLandsExactlyInStep15AndCallsOnceWithTheNode) {
    Node* node = addNode();
    std::vector<Node*> calls;
    // The move lasts 0.25 * 60 = 15 steps. The call has no duration of its own, so it falls in the
    // same step in which the move ends.
    node->runAction(Sequence::create(MoveTo::create(0.25f, Point(30, 40)),
                                     CallFuncN::create([&](Node* n) { calls.push_back(n); })));
    step(14);
    EXPECT_NE(node->getPosition(), Point(30, 40));
    EXPECT_TRUE(calls.empty());
    step(1);
    // Compared exactly: the last step must put the node on the target itself, not on a sum of
    // small increments.
    EXPECT_EQ(node->getPosition(), Point(30, 40));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], node);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    // More steps must not fire the call again once the sequence is finished.
    step(30);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(ActionsTest, RemovingTheNodeWithCleanupInStep10MeansTheCallNeverRuns) {
    CountedNode::destroyed = 0;
    CountedNode* node = CountedNode::create();
    scene()->addChild(node);
    int calls = 0;
    node->runAction(
        Sequence::create(MoveTo::create(0.25f, Point(30, 40)), CallFuncN::create([&](Node*) { ++calls; })));
    step(9);
    // Step 10 would be the next of 15, so the move is unfinished. Clean-up takes the node's
    // actions out of the manager at once, which the total of 0 confirms before another step runs.
    node->removeFromParentAndCleanup(true);
    EXPECT_EQ(manager()->totalRunningActions(), 0u);
    step(30);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(CountedNode::destroyed, 1);  // neither the tree nor the manager holds it any more
}

// The node's only owner is its parent; a callback of its own sequence removes it with clean-up.
// The rest of the sequence must not run, and the node must outlive the call that removed it.
TEST_F(ActionsTest, SequenceStoppedByItsOwnCallbackRunsNothingAfterIt) {
    CountedNode::destroyed = 0;
    CountedNode* node = CountedNode::create();
    scene()->addChild(node);
    // Drops the reference left by create(). Without this the pool could keep the node alive and
    // hide a node that is freed too early during its callback.
    drainPool();
    int after = 0;
    node->runAction(Sequence::create(DelayTime::create(10 / 60.0f), CallFuncN::create([&](Node* n) {
                                         n->removeFromParentAndCleanup(true);
                                         n->setPosition(Point(1, 1));  // still alive here
                                     }),
                                     CallFunc::create([&] { ++after; }), MoveBy::create(1, Point(5, 5))));
    // The delay ends in step 10 and the callback runs in that step. The next call has no duration,
    // so it would run in the same step too if the sequence did not notice that it was stopped.
    step(10);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(CountedNode::destroyed, 1);
    EXPECT_EQ(manager()->totalRunningActions(), 0u);
    step(5);
    EXPECT_EQ(after, 0);
}

// A's callback removes B during the pass: B's actions must not be stepped afterwards, even though
// B comes later in the same pass.
TEST_F(ActionsTest, NodeRemovedByAnotherNodesCallbackIsNotSteppedAfterwards) {
    CountedNode::destroyed = 0;
    Node* a = addNode();
    CountedNode* b = CountedNode::create();
    scene()->addChild(b);
    drainPool();
    int bCalls = 0;
    // This action is started first, so a comes before b in the pass. The call on b would fire in
    // the very first step, which makes bCalls == 0 proof that b was skipped within that same pass.
    a->runAction(CallFunc::create([&] { b->removeFromParentAndCleanup(true); }));
    b->runAction(CallFunc::create([&] { ++bCalls; }));
    b->runAction(MoveBy::create(1, Point(10, 0)));
    step(3);
    EXPECT_EQ(bCalls, 0);
    EXPECT_EQ(CountedNode::destroyed, 1);
}

TEST_F(ActionsTest, ScalePulseForeverIsBackAtScaleOneEveryTwoSeconds) {
    Node* node = addNode();
    ScaleBy* shrink = ScaleBy::create(1.0f, 0.5f);
    // The reverse of a scale by 0.5 is a scale by 2, so a round goes from 1 to 0.5 and back in 120
    // steps.
    node->runAction(RepeatForever::create(Sequence::create(shrink, shrink->reverse())));
    step(60);
    EXPECT_FLOAT_EQ(node->getScaleX(), 0.5f);
    step(60);
    EXPECT_FLOAT_EQ(node->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(node->getScaleY(), 1.0f);
    step(600);  // five more rounds: no drift
    EXPECT_FLOAT_EQ(node->getScaleX(), 1.0f);
    // A repeat without end never finishes by itself, so it still counts as running after 720
    // steps.
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
}

// One row of the table below: prepare sets the start state before the action begins, make builds a
// fresh action, and the two checks run after 15 and 30 steps. The node is a LayerColor so that the
// fades have an opacity to work on.
struct EndCase {
    const char* name;
    std::function<void(LayerColor*)> prepare;
    std::function<FiniteTimeAction*()> make;  // every action lasts 0.5 s
    std::function<void(LayerColor*)> checkMiddle;
    std::function<void(LayerColor*)> checkEnd;
};

// Every action lasts 0.5 s: half-way after 15 steps, on its exact end value after 30.
TEST_F(ActionsTest, EachActionIsHalfWayAtHalfTimeAndEndsExactlyOnItsEndValue) {
    // Middle values are the start plus half the change and allow a small tolerance, while end
    // values are compared exactly. RotateBy 400 from 30 passes 230 and ends on 430, so the angle
    // is not wrapped. Opacity is a whole number, hence the tolerance of 1: fading in from 0 is at
    // 127.5 half-way.
    const std::vector<EndCase> cases = {
        {"MoveBy", [](LayerColor* n) { n->setPosition(Point(10, 10)); },
         [] { return MoveBy::create(0.5f, Point(0.3f, -7.1f)); },
         [](LayerColor* n) { EXPECT_NEAR(n->getPositionY(), 10 - 3.55f, 1e-3); },
         [](LayerColor* n) { EXPECT_EQ(n->getPosition(), Point(10, 10) + Point(0.3f, -7.1f)); }},
        {"ScaleTo", [](LayerColor*) {}, [] { return ScaleTo::create(0.5f, 3.0f, -1.0f); },
         [](LayerColor* n) { EXPECT_NEAR(n->getScaleX(), 2.0f, 1e-4); },
         [](LayerColor* n) {
             EXPECT_EQ(n->getScaleX(), 3.0f);
             EXPECT_EQ(n->getScaleY(), -1.0f);
         }},
        {"ScaleBy", [](LayerColor* n) { n->setScale(0.7f); }, [] { return ScaleBy::create(0.5f, 0.3f); },
         [](LayerColor* n) { EXPECT_NEAR(n->getScaleX(), 0.7f * 0.65f, 1e-4); },
         [](LayerColor* n) { EXPECT_EQ(n->getScaleX(), 0.7f * 0.3f); }},
        {"RotateTo the short way", [](LayerColor* n) { n->setRotation(350); },
         [] { return RotateTo::create(0.5f, 10); },
         [](LayerColor* n) { EXPECT_NEAR(n->getRotation(), 0.0f, 1e-3); },  // turns +20 through 0
         [](LayerColor* n) { EXPECT_EQ(n->getRotation(), 10.0f); }},
        {"RotateTo x and y (tile turn)", [](LayerColor*) {}, [] { return RotateTo::create(0.5f, 0, -180); },
         [](LayerColor* n) {
             // A turn of exactly 180 has no shorter way, and it keeps the sign it was given:
             // half-way is -90, not 90. The x axis must stay untouched.
             EXPECT_NEAR(n->getRotationY(), -90.0f, 1e-3);
             EXPECT_EQ(n->getRotationX(), 0.0f);
         },
         [](LayerColor* n) {
             EXPECT_EQ(n->getRotationX(), 0.0f);
             EXPECT_EQ(n->getRotationY(), -180.0f);
         }},
        {"RotateBy", [](LayerColor* n) { n->setRotation(30); }, [] { return RotateBy::create(0.5f, 400); },
         [](LayerColor* n) { EXPECT_NEAR(n->getRotation(), 230.0f, 1e-3); },
         [](LayerColor* n) { EXPECT_EQ(n->getRotation(), 430.0f); }},
        {"BezierTo", [](LayerColor* n) { n->setPosition(Point(0, 0)); },
         [] {
             // The points are the first control point, the second control point and the end. The
             // start is the node's own position.
             return BezierTo::create(0.5f, BezierConfig{Point(0, 0), Point(26, 50), Point(52, 0)});
         },
         // (1/8)*0 + (3/8)*0 + (3/8)*(26, 50) + (1/8)*(52, 0)
         [](LayerColor* n) {
             EXPECT_NEAR(n->getPositionX(), 16.25f, 1e-3);
             EXPECT_NEAR(n->getPositionY(), 18.75f, 1e-3);
         },
         [](LayerColor* n) { EXPECT_EQ(n->getPosition(), Point(52, 0)); }},
        {"BezierBy", [](LayerColor* n) { n->setPosition(Point(100, 100)); },
         [] {
             // Here the points are offsets from the start at (100, 100): the middle is 100 + 16.25
             // and the end is 100 + 52.
             return BezierBy::create(0.5f, BezierConfig{Point(0, 0), Point(26, 50), Point(52, 0)});
         },
         [](LayerColor* n) { EXPECT_NEAR(n->getPositionX(), 116.25f, 1e-3); },
         [](LayerColor* n) { EXPECT_EQ(n->getPosition(), Point(152, 100)); }},
        {"FadeTo", [](LayerColor* n) { n->setOpacity(255); }, [] { return FadeTo::create(0.5f, 55); },
         [](LayerColor* n) { EXPECT_NEAR(n->getOpacity(), 155, 1); },
         [](LayerColor* n) { EXPECT_EQ(n->getOpacity(), 55); }},
        {"FadeOut", [](LayerColor* n) { n->setOpacity(200); }, [] { return FadeOut::create(0.5f); },
         [](LayerColor* n) { EXPECT_NEAR(n->getOpacity(), 100, 1); },
         [](LayerColor* n) { EXPECT_EQ(n->getOpacity(), 0); }},
        {"FadeIn", [](LayerColor* n) { n->setOpacity(0); }, [] { return FadeIn::create(0.5f); },
         [](LayerColor* n) { EXPECT_NEAR(n->getOpacity(), 127, 1); },
         [](LayerColor* n) { EXPECT_EQ(n->getOpacity(), 255); }},
        {"Hide after a delay", [](LayerColor*) {},
         [] { return Sequence::create(DelayTime::create(0.5f), Hide::create()); },
         [](LayerColor* n) { EXPECT_TRUE(n->isVisible()); },
         [](LayerColor* n) { EXPECT_FALSE(n->isVisible()); }},
    };
    for (const EndCase& c : cases) {
        // Adds the case name to a failure message, since the checks sit in lambdas shared by one
        // loop.
        SCOPED_TRACE(c.name);
        LayerColor* node = LayerColor::create(Color4B(0, 0, 0, 255));
        scene()->addChild(node);
        c.prepare(node);
        node->runAction(c.make());
        step(15);
        c.checkMiddle(node);
        // Brings the total to 29 steps. The action must still be running, so that ending one step
        // early fails as well as ending late.
        step(14);
        EXPECT_EQ(node->numberOfRunningActions(), 1u);
        step(1);
        c.checkEnd(node);
        EXPECT_EQ(node->numberOfRunningActions(), 0u);
        // Takes the node out of the scene so that the cases do not pile up there.
        node->removeFromParent();
    }
}

TEST_F(ActionsTest, FadeOnANodeWithoutOpacityIsHarmless) {
    Node* node = addNode();
    // A plain Node has no opacity to fade. The action logs that, still runs through its 6 steps
    // and then leaves the manager.
    node->runAction(FadeOut::create(0.1f));
    step(10);
    EXPECT_TRUE(logs().mentions("no opacity"));
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, RepeatSpawnAndSequenceShareTheTimingRule) {
    Node* node = addNode();
    int calls = 0;
    // 3 x 0.1 s, each round ending in a call: the third call comes in step 18 with the node on 30.
    node->runAction(Repeat::create(
        Sequence::create(MoveBy::create(0.1f, Point(10, 0)), CallFunc::create([&] { ++calls; })), 3));
    // Runs beside it: a move of 0.1 s and a scale of 0.2 s, the spawn ending with the longer one.
    Node* other = addNode();
    // The spawn counts as one running action. After step 6 its move is done but the scale is not,
    // so the count stays at 1 until step 12.
    other->runAction(Spawn::create(MoveTo::create(0.1f, Point(5, 5)), ScaleTo::create(0.2f, 2.0f)));
    step(6);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node->getPositionX(), 10.0f);
    EXPECT_EQ(other->getPosition(), Point(5, 5));
    EXPECT_EQ(other->numberOfRunningActions(), 1u);
    step(6);
    EXPECT_EQ(other->getScaleX(), 2.0f);
    EXPECT_EQ(other->numberOfRunningActions(), 0u);
    // This is step 17. The third round ends in step 18, so the call count must still be 2.
    step(5);
    EXPECT_EQ(calls, 2);
    step(1);
    EXPECT_EQ(calls, 3);
    EXPECT_FLOAT_EQ(node->getPositionX(), 30.0f);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, ReversesUndoTheirAction) {
    Node* node = addNode();
    node->setPosition(Point(5, 5));
    // Three parts of 6 steps each make 18 steps forward and 18 back. On the way x goes from 5 to
    // 25 and the scale from 1 to 4, and the reverse has to bring both back.
    FiniteTimeAction* go = Sequence::create(MoveBy::create(0.1f, Point(20, 0)), ScaleBy::create(0.1f, 4.0f),
                                            RotateBy::create(0.1f, 90));
    node->runAction(Sequence::create(go, go->reverse()));
    step(18);
    EXPECT_FLOAT_EQ(node->getScaleX(), 4.0f);  // half-way: the reverse undid the rotation only
    step(18);
    EXPECT_FLOAT_EQ(node->getPositionX(), 5.0f);
    EXPECT_FLOAT_EQ(node->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(node->getRotation(), 0.0f);
    EXPECT_EQ(ScaleBy::create(1, 0.0f)->reverse(), nullptr);  // a scale by 0 cannot be undone
    // A move to a fixed point does not know where it will start, so it has no reverse and gives
    // null.
    EXPECT_EQ(MoveTo::create(1, Point(1, 1))->reverse(), nullptr);
}

TEST_F(ActionsTest, TagsFindAndStopOneActionAndANewPressReplacesTheRunningOne) {
    Node* node = addNode();
    // Tags are plain ints, and negative values work like others.
    const int kPress = -1061138430;
    Action* a = node->runAction(ScaleTo::create(0.1f, 0.8f));
    a->setTag(kPress);
    Action* other = node->runAction(MoveBy::create(1, Point(10, 0)));
    EXPECT_EQ(node->getActionByTag(kPress), a);
    EXPECT_EQ(node->numberOfRunningActions(), 2u);
    step(3);
    // The old press is stopped before the new one starts. Otherwise two scales would write to the
    // node in the same frames, and the tag would match two actions.
    node->stopActionByTag(kPress);
    Action* b = node->runAction(ScaleTo::create(0.1f, 1.0f));
    b->setTag(kPress);
    EXPECT_EQ(node->getActionByTag(kPress), b);
    // The new scale gets its full 6 steps, whatever scale the stopped one had reached after 3.
    step(6);
    EXPECT_EQ(node->getScaleX(), 1.0f);
    // The move lasts 60 steps and has used 9, so it is still running and can be stopped through
    // its pointer.
    node->stopAction(other);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    EXPECT_EQ(node->getActionByTag(kPress), nullptr);
}

TEST_F(ActionsTest, PausedTargetsWaitAndNodesOutsideTheTreeRun) {
    Node* inTree = addNode();
    inTree->runAction(MoveBy::create(0.5f, Point(30, 0)));
    // Retained is an owner outside the tree. The manager steps the node's actions even though it
    // has no parent.
    Retained<Node> outside(Node::create());  // never added, like a movie-clip instance
    outside->runAction(MoveBy::create(0.5f, Point(0, 30)));
    step(6);
    // After 6 of 30 steps the node is at x = 6. The pause affects this target alone: the other
    // node completes its move during the next 30 steps.
    inTree->pauseSchedulerAndActions();
    float held = inTree->getPositionX();
    step(30);
    EXPECT_EQ(inTree->getPositionX(), held);
    EXPECT_EQ(outside->getPositionY(), 30.0f);
    inTree->resumeSchedulerAndActions();
    // The 24 steps are the rest of the move, 30 - 6, so paused frames do not count towards its
    // duration.
    step(24);
    EXPECT_EQ(inTree->getPositionX(), 30.0f);
}

TEST_F(ActionsTest, ActionsAddedDuringThePassStartNextFrame) {
    Node* node = addNode();
    node->runAction(
        CallFuncN::create([](Node* n) { n->runAction(MoveBy::create(2 / 60.0f, Point(10, 0))); }));
    // The call finishes in this step and adds the move, which must not advance yet: x stays 0 and
    // the move is the one action counted.
    step(1);
    EXPECT_EQ(node->getPositionX(), 0.0f);
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
    // The move lasts 2/60 s and needs two full steps after the one that created it.
    step(2);
    EXPECT_EQ(node->getPositionX(), 10.0f);
}

TEST_F(ActionsTest, ARunningActionIsNotStartedTwice) {
    Node* a = addNode();
    Node* b = addNode();
    // An action holds one target and its own progress, so it cannot serve two nodes at once. The
    // second runAction is refused with a log line and leaves the first target in place.
    Action* move = MoveBy::create(1, Point(10, 0));
    a->runAction(move);
    b->runAction(move);
    EXPECT_TRUE(logs().mentions("already running"));
    EXPECT_EQ(b->numberOfRunningActions(), 0u);
    EXPECT_EQ(move->getTarget(), a);
    EXPECT_EQ(Sequence::create(std::vector<FiniteTimeAction*>{}), nullptr);
    // A null part makes the whole sequence null instead of quietly leaving that part out.
    EXPECT_EQ(Sequence::create(MoveBy::create(1, Point()), nullptr), nullptr);
}

// The selector forms keep their target alive: here the action is its only owner.
TEST_F(ActionsTest, SelectorCallsReachTheirTargetWhichTheActionKeepsAlive) {
    CountedNode::destroyed = 0;
    Node* node = addNode();
    CountedNode* target = CountedNode::create();
    node->runAction(Sequence::create(DelayTime::create(0.1f),
                                     CallFunc::create(target, callfunc_selector(CountedNode::onCall)),
                                     CallFuncN::create(target, callfuncN_selector(CountedNode::onCallN))));
    // A second owner for the test, so that the counters can still be read after the finished
    // action has let go of the target.
    Retained<CountedNode> watch(target);
    drainPool();
    // The delay takes 6 steps and both calls follow in the last of them, so calls is 2. The node
    // passed on is the one running the action, not the target.
    step(6);
    EXPECT_EQ(target->calls, 2);
    EXPECT_EQ(target->lastNode, node);
    EXPECT_EQ(CountedNode::destroyed, 0);
    // Gives up the test's own hold. If the finished action were still kept somewhere, the target
    // would survive the drain.
    watch.reset();
    drainPool();
    EXPECT_EQ(CountedNode::destroyed, 1);  // released with the finished action
}

// A node owned by nobody but the action manager stops its own actions inside its callback.
TEST_F(ActionsTest, NodeOwnedOnlyByTheManagerSurvivesStoppingItsActionsInItsCallback) {
    CountedNode::destroyed = 0;
    CountedNode* node = CountedNode::create();
    // The node never joins the tree; from here on the manager holds it as the target of a running
    // action.
    node->runAction(CallFuncN::create([](Node* n) {
        n->stopAllActions();
        n->setTag(7);  // must still be alive
    }));
    // Must come after runAction: drained earlier, the pool would have dropped the node's last
    // reference and destroyed it.
    drainPool();
    EXPECT_EQ(CountedNode::destroyed, 0);
    // stopAllActions removes the manager's hold in the middle of the callback, so the node has to
    // be kept until the call returns and is then destroyed within this same step.
    step(1);
    EXPECT_EQ(CountedNode::destroyed, 1);
    EXPECT_EQ(manager()->totalRunningActions(), 0u);
}

}  // namespace
