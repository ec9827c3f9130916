/*
 * Exercises how a layer comes to receive touches and back keys, and how a colour layer shows its
 * colour to other code. ClaimingLayer is the probe: it claims the touches offered to it and
 * appends its name to a log that several layers can share, so a test reads the order of delivery
 * from that log. The dispatchers know a layer only while it is both enabled and part of the
 * running scene, so the input tests enable a layer, add it to the fixture's scene and then feed
 * the touch dispatcher directly or through a TouchInjector.
 */
#include "engine/scene/Layer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GLView.h"
#include "engine/core/KeypadDispatcher.h"
#include "engine/core/Touch.h"
#include "engine/core/TouchDispatcher.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TouchInjector.h"

namespace {

using engine::Layer;
using engine::LayerColor;
using engine::Point;
using engine::Size;

// Claims every touch and records where it arrived; counts back keys.
class ClaimingLayer : public Layer {
public:
    // The layer comes back autoreleased: unless a scene or a Retained holder takes a reference, it
    // dies with the pool. The log and the counter are borrowed and must outlive it.
    static ClaimingLayer* make(std::vector<std::string>* log, std::string name, int* destroyed = nullptr) {
        auto* layer = new ClaimingLayer();
        layer->init();
        layer->log = log;
        layer->name = std::move(name);
        layer->destroyed = destroyed;
        layer->autorelease();
        return layer;
    }
    ~ClaimingLayer() override {
        if (destroyed) ++*destroyed;
    }
    // Returning true makes this layer the owner of the touch, which is why the matching end
    // arrives in ccTouchEnded.
    bool ccTouchBegan(engine::Touch* touch, engine::Event*) override {
        began = touch->getLocation();
        if (log) log->push_back(name);
        return true;
    }
    void ccTouchEnded(engine::Touch*, engine::Event*) override { ++ended; }
    void keyBackClicked() override { ++backKeys; }

    std::vector<std::string>* log = nullptr;
    std::string name;
    int* destroyed = nullptr;
    Point began{-1, -1};
    int backKeys = 0;
    int ended = 0;
};

class LayerTest : public testing_support::EngineFixture {
protected:
    engine::TouchDispatcher* touches() const { return director()->getTouchDispatcher(); }
    engine::KeypadDispatcher* keypad() const { return director()->getKeypadDispatcher(); }
    std::vector<std::string> claims;
};

TEST_F(LayerTest, TouchAtTheTallFrameCentreArrivesAtTheDesignCentre) {
    // The scales are 720 / 320 = 2.25 across and 1280 / 480 = 2.667 down, so (360, 640) becomes
    // (160, 240). With a uniform 2.25 and bars of 100 the result is the same, (640 - 100) / 2.25 =
    // 240, and so it is with y flipped.
    director()->getOpenGLView()->setFrameSize(720, 1280);
    director()->getOpenGLView()->setDesignResolutionSize(320, 480);
    ClaimingLayer* layer = ClaimingLayer::make(&claims, "layer");
    layer->setTouchEnabled(true);
    scene()->addChild(layer);
    touches()->touchesBegan({{1, Point(360, 640)}});
    touches()->touchesEnded({{1, Point(360, 640)}});
    EXPECT_NEAR(layer->began.x, 160, 1e-3);
    EXPECT_NEAR(layer->began.y, 240, 1e-3);
}

TEST_F(LayerTest, TouchConvertsIntoANodesSpace) {
    engine::Node* node = engine::Node::create();
    node->setPosition(100, 200);
    node->setScale(2.0f);
    scene()->addChild(node);
    engine::Retained<engine::Touch> touch(new engine::Touch());
    // The holder has its own reference, so the one from new is given up here.
    touch->release();
    // The second point is the one converted: (110 - 100) / 2 = 5 and (220 - 200) / 2 = 10.
    touch->setTouchInfo(1, Point(0, 0), Point(110, 220), 0.0);
    EXPECT_EQ(node->convertTouchToNodeSpace(touch.get()), Point(5, 10));
    // A centred anchor moves the node's corner to (90, 190), so the touch is at (10, 15) from the
    // corner and, less the anchor's (5, 5), at (5, 10) from the anchor.
    node->setContentSize(Size(10, 10));
    node->setAnchorPoint(Point(0.5f, 0.5f));
    EXPECT_EQ(node->convertTouchToNodeSpaceAR(touch.get()), Point(5, 10));
}

TEST_F(LayerTest, RegistersOnlyWhileInTheRunningScene) {
    int destroyed = 0;
    ClaimingLayer* layer = ClaimingLayer::make(&claims, "layer", &destroyed);
    layer->setTouchEnabled(true);
    layer->setKeypadEnabled(true);
    // Enabling outside the scene only stores the wish; the registration follows on entering.
    EXPECT_EQ(touches()->delegateCount(), 0u);
    EXPECT_EQ(keypad()->delegateCount(), 0u);

    scene()->addChild(layer);
    EXPECT_TRUE(touches()->hasDelegate(layer));
    EXPECT_TRUE(keypad()->hasDelegate(layer));

    layer->setTouchEnabled(false);
    EXPECT_FALSE(touches()->hasDelegate(layer));
    layer->setTouchEnabled(true);
    EXPECT_TRUE(touches()->hasDelegate(layer));

    // Drops the pool's reference so that the scene is the owner; otherwise the layer would outlive
    // its removal and the count below would stay 0.
    drainPool();
    layer->removeFromParent();
    step();  // dispatchers let go of removed delegates by the end of the frame at the latest
    EXPECT_EQ(touches()->delegateCount(), 0u);
    EXPECT_EQ(keypad()->delegateCount(), 0u);
    EXPECT_EQ(destroyed, 1);
}

TEST_F(LayerTest, ChangingThePriorityReRegistersAtOnce) {
    ClaimingLayer* first = ClaimingLayer::make(&claims, "first");
    ClaimingLayer* second = ClaimingLayer::make(&claims, "second");
    first->setTouchEnabled(true);
    second->setTouchEnabled(true);
    scene()->addChild(first);
    scene()->addChild(second);
    testing_support::TouchInjector injector;
    // The first claim swallows the tap, so each tap adds one name to the log, not two.
    injector.tap(Point(10, 10));
    second->setTouchPriority(-10);
    EXPECT_EQ(second->getTouchPriority(), -10);
    injector.tap(Point(10, 10));
    // Equal priorities go in registration order; after the change the lower value goes first.
    EXPECT_EQ(claims, (std::vector<std::string>{"first", "second"}));
}

TEST_F(LayerTest, PriorityChangeKeepsTheClaimOnATouchInProgress) {
    ClaimingLayer* layer = ClaimingLayer::make(&claims, "layer");
    layer->setTouchEnabled(true);
    scene()->addChild(layer);
    testing_support::TouchInjector injector;
    int id = injector.begin(Point(10, 10));
    // Re-registering in the middle of a touch must carry the claim over, or the end below would
    // reach nobody. It must not leave a second entry either, hence the count of 1.
    layer->setTouchPriority(-500);
    injector.end(id);
    EXPECT_EQ(layer->ended, 1);
    EXPECT_EQ(touches()->delegateCount(), 1u);
}

TEST_F(LayerTest, BackKeyReachesEnabledLayersOfTheRunningScene) {
    ClaimingLayer* layer = ClaimingLayer::make(&claims, "layer");
    ClaimingLayer* outside = ClaimingLayer::make(&claims, "outside");
    // No scene owns this layer, so the holder keeps it alive for the last check.
    engine::Retained<ClaimingLayer> keepOutside(outside);
    layer->setKeypadEnabled(true);
    outside->setKeypadEnabled(true);  // never added to the scene
    scene()->addChild(layer);
    testing_support::TouchInjector().backKey();
    EXPECT_EQ(layer->backKeys, 1);
    EXPECT_EQ(outside->backKeys, 0);
}

TEST_F(LayerTest, ColourLayerExposesItsColourAndOpacityToActions) {
    LayerColor* layer = LayerColor::create(engine::Color4B(10, 20, 30, 127), 100, 50);
    EXPECT_EQ(layer->getContentSize(), Size(100, 50));
    // Going through Node forces a lookup at run time, as for code that holds just a Node pointer.
    auto* rgba = dynamic_cast<engine::RGBAProtocol*>(static_cast<engine::Node*>(layer));
    ASSERT_NE(rgba, nullptr);
    EXPECT_EQ(rgba->getOpacity(), 127);
    EXPECT_EQ(rgba->getColor(), engine::Color3B(10, 20, 30));
    // Opacity and colour are set apart, and neither setter may overwrite the other's part of the
    // four-channel colour.
    rgba->setOpacity(0);
    rgba->setColor(engine::Color3B(1, 2, 3));
    EXPECT_EQ(layer->getColor4B(), engine::Color4B(1, 2, 3, 0));
    layer->changeWidth(320);
    layer->changeHeight(960);
    EXPECT_EQ(layer->getContentSize(), Size(320, 960));
    EXPECT_EQ(dynamic_cast<engine::RGBAProtocol*>(static_cast<engine::Node*>(Layer::create())), nullptr);
}

}  // namespace
