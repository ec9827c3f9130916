/*
 * Pins down what a node promises about ownership, child order, scheduling, drawing and
 * coordinates. Probe, a node with hooks in its update and draw callbacks, lets a test change the
 * tree at the very moment the engine is walking it, while counters and a shared list of names show
 * what was called and what was freed. The ownership tests drain the autorelease pool before they
 * remove a node, so that the tree and the engine are its remaining owners and a destruction count
 * means something. The coordinate tests need no running scene; they compare converted points with
 * values worked out by hand.
 */
#include "engine/scene/Node.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Scheduler.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/SceneQuery.h"

namespace {

using engine::Layer;
using engine::LayerColor;
using engine::Node;
using engine::Point;
using engine::Rect;
using engine::Retained;
using engine::Scene;
using engine::Size;

// A node that runs test hooks from its callbacks, records its draws and counts its destruction.
class Probe : public Node {
public:
    // The first reference belongs to the autorelease pool. The counter and the list are borrowed,
    // may be null and must outlive the probe.
    static Probe* make(std::string name, int* destroyed = nullptr,
                       std::vector<std::string>* drawn = nullptr) {
        auto* probe = new Probe();
        probe->init();
        probe->name = std::move(name);
        probe->destroyed = destroyed;
        probe->drawn = drawn;
        probe->autorelease();
        return probe;
    }
    ~Probe() override {
        if (destroyed) ++*destroyed;
    }
    void update(float) override {
        ++updates;
        if (onUpdate) onUpdate(this);
        // If both counters are equal, each update that started also came to its end.
        ++updatesFinished;  // written after the hook: ASan catches a node freed by its own hook
    }
    void tick(float) { ++ticks; }
    // The name is recorded before the hook runs, so a node that removes itself while drawing is
    // still listed as drawn.
    void draw() override {
        if (drawn) drawn->push_back(name);
        if (onDraw) onDraw(this);
        name += "";  // touches the node after the hook, as above
    }

    std::string name;
    int* destroyed = nullptr;
    std::vector<std::string>* drawn = nullptr;
    int updates = 0;
    int updatesFinished = 0;
    int ticks = 0;
    std::function<void(Probe*)> onUpdate;
    std::function<void(Probe*)> onDraw;
};

const auto kTick = schedule_selector(Probe::tick);

using NodeTest = testing_support::EngineFixture;

TEST_F(NodeTest, ReferenceCountsFollowTheOwners) {
    int destroyed = 0;
    Probe* node = Probe::make("n", &destroyed);
    // The one reference is the pool's. The scene adds a second, the drain takes the first away,
    // and the removal drops the last, which destroys the node at once.
    EXPECT_EQ(node->retainCount(), 1u);
    scene()->addChild(node);
    EXPECT_EQ(node->retainCount(), 2u);
    drainPool();
    EXPECT_EQ(node->retainCount(), 1u);
    node->removeFromParent();
    EXPECT_EQ(destroyed, 1);
}

TEST_F(NodeTest, NodeRemovingItselfInItsOwnUpdateFinishesTheCall) {
    int destroyed = 0;
    Probe* node = Probe::make("n", &destroyed);
    scene()->addChild(node);
    node->scheduleUpdate();
    node->onUpdate = [&](Probe* self) {
        self->removeFromParent();
        // The node has already left its parent and the pool, so something must hold it until its
        // update returns.
        EXPECT_EQ(destroyed, 0);
    };
    // Without this the pool would keep the node alive and the check inside the hook would prove
    // nothing.
    drainPool();
    step();
    EXPECT_EQ(destroyed, 1);  // the scheduler let go once the call had returned
    step(3);                  // and never calls it again
}

TEST_F(NodeTest, ChildrenOrderByZThenArrivalAndReorderCountsAsArrival) {
    Node* parent = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    Node* d = Node::create();
    parent->addChild(a, 100);
    parent->addChild(b, 0);
    parent->addChild(c, 100);
    parent->addChild(d, -1);
    // By z: d at -1, b at 0, then a and c at 100, where a comes first because it was added first.
    EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{d, b, a, c}));
    parent->reorderChild(a, 100);  // same z, newer arrival: after c
    EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{d, b, c, a}));
    // Setting z on the child has to move it within its parent's list as well.
    b->setZOrder(100000000);  // the topmost child
    EXPECT_EQ(parent->getChildren().back(), b);
    EXPECT_EQ(b->getZOrder(), 100000000);
}

TEST_F(NodeTest, TagsFindAndRemoveChildren) {
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child, 0, 7);
    EXPECT_EQ(parent->getChildByTag(7), child);
    EXPECT_EQ(parent->getChildByTag(8), nullptr);
    parent->removeChildByTag(8);  // absent: a warning, nothing removed
    EXPECT_EQ(parent->getChildrenCount(), 1u);
    EXPECT_TRUE(logs().mentions("no child with tag 8"));
    parent->removeChildByTag(7);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

TEST_F(NodeTest, AddingAChildThatHasAParentIsRefused) {
    Node* first = Node::create();
    Node* second = Node::create();
    Node* child = Node::create();
    first->addChild(child);
    // The child is not moved to the new parent: it stays where it is until it is removed there.
    second->addChild(child);
    EXPECT_EQ(child->getParent(), first);
    EXPECT_EQ(second->getChildrenCount(), 0u);
    // A node cannot become its own child. The count of 1 below is the child added earlier.
    first->addChild(first);
    EXPECT_EQ(first->getChildrenCount(), 1u);
}

TEST_F(NodeTest, RunningStateFollowsTheScene) {
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    // Having a parent is not enough; the node runs only once the tree above it reaches the running
    // scene.
    EXPECT_FALSE(child->isRunning());
    scene()->addChild(parent);
    EXPECT_TRUE(parent->isRunning());
    EXPECT_TRUE(child->isRunning());
    // Leaving the scene stops the running state of the whole subtree even when no cleanup is asked
    // for.
    parent->removeFromParentAndCleanup(false);
    EXPECT_FALSE(child->isRunning());
}

TEST_F(NodeTest, SelectorsOfANodeOutsideTheSceneWaitUntilItEnters) {
    Retained<Probe> node(Probe::make("n"));
    // An interval of 0 means once a frame.
    node->schedule(kTick, 0.0f);
    step(2);
    EXPECT_EQ(node->ticks, 0);
    scene()->addChild(node.get());
    step(2);
    // Two ticks for the two frames since entering: the frames spent outside are not made up for,
    // which would give four.
    EXPECT_EQ(node->ticks, 2);
}

TEST_F(NodeTest, RemovalWithCleanupStopsTheSelectorsOfTheWholeSubtree) {
    int destroyed = 0;
    Probe* parent = Probe::make("parent", &destroyed);
    Probe* grandchild = Probe::make("grandchild", &destroyed);
    // A plain node without selectors stands between the probes, so the cleanup has to pass through
    // it to reach the grandchild.
    Node* child = Node::create();
    parent->addChild(child);
    child->addChild(grandchild);
    scene()->addChild(parent);
    parent->schedule(kTick, 0.0f);
    grandchild->scheduleUpdate();
    grandchild->schedule(kTick, 0.1f);
    // Leaves the tree and the scheduler as owners, so the removal below can free the nodes at
    // once.
    drainPool();
    step();
    EXPECT_EQ(grandchild->updates, 1);

    parent->removeFromParent();
    EXPECT_EQ(destroyed, 2);  // nothing kept them: the scheduler released its hold
    EXPECT_EQ(director()->getScheduler()->scheduledSelectorCount(), 0u);
    EXPECT_EQ(objectsCreatedSinceSetUp(), 0);  // the plain child in between went too
    // A selector left behind would now call into freed nodes, so these frames must pass quietly.
    step(10);
}

TEST_F(NodeTest, RemovalWithoutCleanupPausesAndReAddingResumes) {
    Retained<Probe> node(Probe::make("n"));
    scene()->addChild(node.get());
    node->schedule(kTick, 0.0f);
    step();
    // False keeps the selector but pauses it. It ticks again after the node is added back, with no
    // new call to schedule: 1 before, 0 during the three frames outside, 1 after.
    node->removeFromParentAndCleanup(false);
    step(3);
    EXPECT_EQ(node->ticks, 1);
    scene()->addChild(node.get());
    step();
    EXPECT_EQ(node->ticks, 2);
}

TEST_F(NodeTest, PauseAndResumeSchedulerAndActions) {
    Retained<Probe> node(Probe::make("n"));
    scene()->addChild(node.get());
    node->scheduleUpdate();
    step();
    node->pauseSchedulerAndActions();
    step(2);
    // Still 1 after two more frames, although the node never left the scene: pausing works apart
    // from being in the tree.
    EXPECT_EQ(node->updates, 1);
    node->resumeSchedulerAndActions();
    step();
    EXPECT_EQ(node->updates, 2);
}

TEST_F(NodeTest, VisitDrawsBelowZeroFirstThenSelfThenTheRestAndSkipsHiddenSubtrees) {
    std::vector<std::string> drawn;
    Probe* root = Probe::make("root", nullptr, &drawn);
    Probe* behind = Probe::make("behind", nullptr, &drawn);
    Probe* front = Probe::make("front", nullptr, &drawn);
    Probe* hidden = Probe::make("hidden", nullptr, &drawn);
    // This node is visible by its own flag and is skipped only because its parent is hidden.
    hidden->addChild(Probe::make("under-hidden", nullptr, &drawn));
    hidden->setVisible(false);
    // Front is added before behind, so the expected order can come only from z.
    root->addChild(front, 1);
    root->addChild(behind, -1);
    root->addChild(hidden, 2);
    scene()->addChild(root);
    step();
    EXPECT_EQ(drawn, (std::vector<std::string>{"behind", "root", "front"}));
}

// Removal during a visit: the removed node is owned by its parent alone, so visiting it after its
// removal would be a use after free under ASan.
TEST_F(NodeTest, SiblingRemovedInDrawIsNotVisited) {
    std::vector<std::string> drawn;
    int destroyed = 0;
    Probe* killer = Probe::make("killer", nullptr, &drawn);
    Probe* victim = Probe::make("victim", &destroyed, &drawn);
    scene()->addChild(killer, 0);
    // The higher z puts the victim after the killer in the walk, so it is removed just before its
    // turn.
    scene()->addChild(victim, 1);
    killer->onDraw = [&](Probe*) {
        if (victim) victim->removeFromParent();
        // Cleared because the pointer dangles once the node is freed; a further draw then finds
        // nothing to remove.
        victim = nullptr;
    };
    drainPool();
    step();
    EXPECT_EQ(drawn, (std::vector<std::string>{"killer"}));
    EXPECT_EQ(destroyed, 1);  // freed once the visit let go of it
}

TEST_F(NodeTest, NodeRemovingItselfInDrawFinishesAndItsChildrenAreNotVisited) {
    std::vector<std::string> drawn;
    int destroyed = 0;
    Probe* parent = Probe::make("parent", &destroyed, &drawn);
    // At z 1 the child would draw after its parent, and the parent is gone from the scene by then.
    parent->addChild(Probe::make("child", &destroyed, &drawn), 1);
    parent->onDraw = [](Probe* self) { self->removeFromParent(); };
    scene()->addChild(parent);
    drainPool();
    step();
    EXPECT_EQ(drawn, (std::vector<std::string>{"parent"}));
    // The removed parent was the child's only owner, so both go together.
    EXPECT_EQ(destroyed, 2);
}

TEST_F(NodeTest, GrandchildRemovingItsGrandparentEndsThatSubtreesWalk) {
    std::vector<std::string> drawn;
    int destroyed = 0;
    Node* grandparent = Node::create();
    Node* parent = Node::create();
    Probe* first = Probe::make("first", &destroyed, &drawn);
    Probe* second = Probe::make("second", &destroyed, &drawn);
    grandparent->addChild(parent);
    parent->addChild(first);
    parent->addChild(second);
    // The removal happens two levels above the node being drawn. The second probe keeps its direct
    // parent, so looking only at that link would not be enough to end the walk.
    first->onDraw = [grandparent](Probe*) { grandparent->removeFromParent(); };
    scene()->addChild(grandparent);
    drainPool();
    step();
    EXPECT_EQ(drawn, (std::vector<std::string>{"first"}));
    // Only the probes count themselves; the two plain nodes are not part of this number.
    EXPECT_EQ(destroyed, 2);
}

TEST_F(NodeTest, ParentClearedDuringItsChildsDrawStopsTheWalk) {
    std::vector<std::string> drawn;
    int destroyed = 0;
    Node* holder = Node::create();
    Probe* first = Probe::make("first", &destroyed, &drawn);
    holder->addChild(first);
    for (int i = 0; i < 3; ++i) holder->addChild(Probe::make("other", &destroyed, &drawn));
    // Takes away the drawing child along with its three siblings, so the walk loses both its
    // current entry and the ones to come.
    first->onDraw = [holder](Probe*) { holder->removeAllChildren(); };
    scene()->addChild(holder);
    drainPool();
    step();
    EXPECT_EQ(drawn, (std::vector<std::string>{"first"}));
    // The drawn probe plus the three others.
    EXPECT_EQ(destroyed, 4);
}

TEST_F(NodeTest, ChildAddedDuringDrawIsVisitedFromTheNextFrame) {
    std::vector<std::string> drawn;
    Probe* parent = Probe::make("parent", nullptr, &drawn);
    parent->onDraw = [&](Probe* self) {
        // The check keeps it to one child; without it the second frame would add another.
        if (self->getChildrenCount() == 0) self->addChild(Probe::make("late", nullptr, &drawn), 1);
    };
    scene()->addChild(parent);
    step();
    EXPECT_EQ(drawn, (std::vector<std::string>{"parent"}));
    step();
    // The list grows over both frames: parent from the first, then parent and late from the
    // second.
    EXPECT_EQ(drawn, (std::vector<std::string>{"parent", "parent", "late"}));
}

TEST_F(NodeTest, OnExitRemovingASiblingDuringRemoveAllChildrenIsSafe) {
    int destroyed = 0;
    Node* holder = Node::create();
    scene()->addChild(holder);
    Probe* a = Probe::make("a", &destroyed);
    Probe* b = Probe::make("b", &destroyed);
    holder->addChild(a);
    holder->addChild(b);
    // The hook keeps a plain pointer to b, so it may run only while b lives. That is why no
    // further frame follows before a is removed.
    a->onUpdate = [b](Probe*) { b->removeFromParent(); };
    a->scheduleUpdate();
    step();  // a removes b from its update: b is gone before the clear below
    drainPool();
    EXPECT_EQ(destroyed, 1);
    // One probe is left to free; b must not be visited or released a second time.
    holder->removeAllChildren();
    EXPECT_EQ(destroyed, 2);
}

struct DefaultsCase {
    const char* name;
    // A factory and not a node, because the cases are built before the fixture has set up the
    // engine.
    std::function<Node*()> make;
    Point anchor;
    bool ignoresAnchor;
    Size contentSize;
};

// GoogleTest finds this by its name and prints the case name in messages in place of raw bytes.
void PrintTo(const DefaultsCase& c, std::ostream* os) {
    *os << c.name;
}

class NodeDefaultsTest : public testing_support::EngineFixture,
                         public ::testing::WithParamInterface<DefaultsCase> {};

TEST_P(NodeDefaultsTest, AnchorsAndSizes) {
    const DefaultsCase& c = GetParam();
    Node* node = c.make();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getAnchorPoint(), c.anchor);
    EXPECT_EQ(node->isIgnoreAnchorPointForPosition(), c.ignoresAnchor);
    EXPECT_EQ(node->getContentSize(), c.contentSize);
    EXPECT_EQ(node->getPosition(), Point(0, 0));
    EXPECT_EQ(node->getScaleX(), 1.0f);
    EXPECT_EQ(node->getRotation(), 0.0f);
    EXPECT_TRUE(node->isVisible());
    EXPECT_EQ(node->getTag(), Node::kInvalidTag);
    // Whatever the anchor, layers and scenes sit with their lower-left corner at their position.
    node->setPosition(10, 20);
    // With its anchor at the centre, a 320 x 480 layer would otherwise have its corner at (10 -
    // 160, 20 - 240) = (-150, -220).
    EXPECT_EQ(node->boundingBox().origin, Point(10, 20));
}

// The last argument turns each case name into part of the test name, so the names must be unique
// and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Kinds, NodeDefaultsTest,
    ::testing::Values(
        DefaultsCase{"node", [] { return static_cast<Node*>(Node::create()); }, {0, 0}, false, {0, 0}},
        DefaultsCase{
            "scene", [] { return static_cast<Node*>(Scene::create()); }, {0.5f, 0.5f}, true, {320, 480}},
        DefaultsCase{
            "layer", [] { return static_cast<Node*>(Layer::create()); }, {0.5f, 0.5f}, true, {320, 480}},
        DefaultsCase{"layer_color",
                     [] { return static_cast<Node*>(LayerColor::create(engine::Color4B(0, 0, 0, 127))); },
                     {0.5f, 0.5f},
                     true,
                     {320, 480}}),
    [](const ::testing::TestParamInfo<DefaultsCase>& info) { return std::string(info.param.name); });

// The tolerance is needed because the sine and cosine of a right angle or half turn are not exact
// in floating point.
void expectNear(Point actual, Point expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4);
    EXPECT_NEAR(actual.y, expected.y, 1e-4);
}

TEST_F(NodeTest, SpacesConvertThroughPositionAnchorScaleAndRotation) {
    Node* parent = Node::create();
    parent->setPosition(100, 50);
    Node* child = Node::create();
    child->setContentSize(Size(20, 10));
    child->setAnchorPoint(Point(0.5f, 0.5f));
    child->setPosition(10, 0);
    parent->addChild(child);

    // Anchored at its centre: its local (10, 5) is its position in the parent.
    expectNear(child->convertToWorldSpace(Point(10, 5)), Point(110, 50));
    expectNear(child->convertToNodeSpace(Point(110, 50)), Point(10, 5));
    // Measured from the anchor and not from the corner: (10, 5) less the anchor's (10, 5).
    expectNear(child->convertToNodeSpaceAR(Point(110, 50)), Point(0, 0));

    child->setScale(2.0f);
    // Scaling works about the anchor: the corner (20, 10) is (10, 5) away from it, doubled to (20,
    // 10), and added to the anchor's world position (110, 50).
    expectNear(child->convertToWorldSpace(Point(20, 10)), Point(130, 60));

    // Positive rotation is clockwise: the local x axis turns to point down.
    child->setScale(1.0f);
    child->setRotation(90.0f);
    // The offset (10, 0) turns into (0, -10), which takes (110, 50) to (110, 40).
    expectNear(child->convertToWorldSpaceAR(Point(10, 0)), Point(110, 40));

    // The parent's rotation adds to the child's.
    child->setRotation(0.0f);
    parent->setRotation(90.0f);
    // The child's position (10, 0) is what turns here, to (0, -10) about the parent's (100, 50).
    expectNear(child->convertToWorldSpaceAR(Point(0, 0)), Point(100, 40));
}

TEST_F(NodeTest, NegativeScaleAndHalfTurnAboutYMirror) {
    Node* node = Node::create();
    node->setContentSize(Size(20, 10));
    node->setAnchorPoint(Point(0.5f, 0.5f));
    node->setPosition(50, 50);
    node->setScaleX(-1.0f);
    // The corner is (-10, -5) from the anchor. Mirroring x gives (10, -5), hence (60, 45).
    expectNear(node->convertToWorldSpace(Point(0, 0)), Point(60, 45));
    node->setScaleX(1.0f);
    node->setRotationX(0.0f);
    // A half turn about the vertical axis multiplies x by cos(-180) = -1 and leaves y alone, so it
    // matches the negative scale. The second point shows that y is not flipped.
    node->setRotationY(-180.0f);
    expectNear(node->convertToWorldSpace(Point(0, 0)), Point(60, 45));
    expectNear(node->convertToWorldSpace(Point(0, 10)), Point(60, 55));
}

TEST_F(NodeTest, BoundingBoxIsTheContentInTheParentsSpace) {
    Node* node = Node::create();
    node->setContentSize(Size(40, 20));
    node->setAnchorPoint(Point(0.5f, 0.5f));
    node->setPosition(100, 100);
    // The centre is at (100, 100), so the corner is at (100 - 20, 100 - 10).
    EXPECT_EQ(node->boundingBox(), Rect(80, 90, 40, 20));
    node->setScale(0.5f);
    // Half the size about the same centre: 20 x 10 from (90, 95).
    EXPECT_EQ(node->boundingBox(), Rect(90, 95, 20, 10));
    node->setScale(1.0f);
    node->setRotation(90.0f);
    Rect turned = node->boundingBox();
    EXPECT_NEAR(turned.size.width, 20, 1e-4);
    EXPECT_NEAR(turned.size.height, 40, 1e-4);
    // The turned box reaches from y 80 to 120. Unturned it would end at 110 and leave this point
    // outside.
    EXPECT_TRUE(turned.containsPoint(Point(100, 119)));
}

TEST_F(NodeTest, SceneQueriesFindByTagPathAndType) {
    Node* a = Node::create();
    Layer* layer = Layer::create();
    Node* deep = Node::create();
    scene()->addChild(a, 0, 3);
    a->addChild(layer, 0, 7);
    layer->addChild(deep, 0, 9);
    // A search by tag goes down the whole tree, here three levels.
    EXPECT_EQ(testing_support::findByTag(scene(), 9), deep);
    EXPECT_EQ(testing_support::findByTagPath(scene(), {3, 7, 9}), deep);
    // Each step of a path must match a direct child, and tag 9 is not directly under tag 3.
    EXPECT_EQ(testing_support::findByTagPath(scene(), {3, 9}), nullptr);
    EXPECT_EQ(testing_support::findByType<Layer>(scene()), layer);
    // The layer counts as a node too, while the scene the search starts from does not.
    EXPECT_EQ(testing_support::findAllByType<Node>(scene()).size(), 3u);
}

TEST_F(NodeTest, SubtreeCountIncludesTheNode) {
    Node* root = Node::create();
    for (int i = 0; i < 3; ++i) {
        Node* child = Node::create();
        child->addChild(Node::create());
        root->addChild(child);
    }
    // The root, its three children and one grandchild under each: 1 + 3 + 3.
    EXPECT_EQ(root->subtreeNodeCount(), 7u);
}

}  // namespace
