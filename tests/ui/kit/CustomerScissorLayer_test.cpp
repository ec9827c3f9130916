/*
 * Checks a scrolling list that is clipped to a rectangle: how its rows stack, how far it can be
 * dragged, when it takes touches and which pixels it paints. The helpers push a list onto the page
 * container, make rows of given heights and read their positions back in child order. The layout
 * and touch checks need only the scene tree, while the drawing check turns on GL and reads back a
 * frame.
 */
#include "ui/kit/CustomerScissorLayer.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/Layer.h"
#include "tests/support/GlContext.h"
#include "tests/support/ScreenFixture.h"
#include "tests/support/TouchInjector.h"

namespace {

class CustomerScissorLayerTest : public testing_support::ScreenFixture {
protected:
    CustomerScissorLayer* list(float clipHeight) {
        CustomerScissorLayer* chat = CustomerScissorLayer::create(-301000);
        chat->setScissorSize(engine::Size(300, clipHeight));
        pages()->pushNormalLayer(chat, false);
        return chat;
    }
    static engine::Array* nodes(const std::vector<float>& heights) {
        engine::Array* out = engine::Array::create();
        for (float h : heights) {
            engine::Node* line = engine::Node::create();
            line->setContentSize(engine::Size(200, h));
            out->addObject(line);
        }
        return out;
    }
    static std::vector<float> ys(CustomerScissorLayer* chat) {
        std::vector<float> out;
        for (engine::Node* child : chat->getContent()->getChildren()) out.push_back(child->getPositionY());
        return out;
    }
    void drag(float dy) { touches.drag(engine::Point(100, 100), engine::Point(100, 100 + dy), 1); }
};

class DrawnScissorLayerTest : public CustomerScissorLayerTest {
protected:
    // Set in the constructor because GoogleTest calls SetUp only after construction, so the option
    // is in place by then.
    DrawnScissorLayerTest() { options_.withGl = true; }
};

}  // namespace

TEST_F(CustomerScissorLayerTest, AShortListHangsFromTheTopEdgeAndDoesNotScroll) {
    CustomerScissorLayer* chat = list(200);
    chat->addChildList(nodes({20, 30}));
    EXPECT_EQ(chat->getContentHeight(), 50);
    // The rows total 50 and hang from the top edge at 200, so the first starts at 200 - 50 = 150
    // and the second at 150 + 20 = 170.
    EXPECT_EQ(ys(chat), (std::vector<float>{150, 170})) << "node 0 lowest, the last one at the top";
    for (engine::Node* child : chat->getContent()->getChildren()) EXPECT_FLOAT_EQ(child->getPositionX(), 5);
    drag(-40);
    EXPECT_FLOAT_EQ(chat->getContent()->getPositionY(), 0);
}

TEST_F(CustomerScissorLayerTest, ATallListStacksUpFromTheBottomAndRefusesDragsPastItsEnds) {
    CustomerScissorLayer* chat = list(200);
    chat->addChildList(nodes({100.5f, 100.5f, 100.5f}));
    // The running sum goes from 100.5 to 100, 200.5 to 200 and 300.5 to 300. Truncating only the
    // final total would give 301.
    EXPECT_EQ(chat->getContentHeight(), 300) << "each partial sum truncated";
    EXPECT_EQ(ys(chat), (std::vector<float>{0, 100, 200}));
    // Content of 300 in a clip of 200 can travel 100, so its y stays between -100 and 0. From -50,
    // a drag of -60 would reach -110 and one of 60 would reach 10; neither is shortened to fit.
    drag(-50);
    EXPECT_FLOAT_EQ(chat->getContent()->getPositionY(), -50);
    drag(-60);
    EXPECT_FLOAT_EQ(chat->getContent()->getPositionY(), -50) << "past the top: refused whole";
    drag(60);
    EXPECT_FLOAT_EQ(chat->getContent()->getPositionY(), -50) << "past the bottom: refused whole";
    drag(50);
    EXPECT_FLOAT_EQ(chat->getContent()->getPositionY(), 0);

    chat->appendChild(nodes({40})->at<engine::Node>(0));
    EXPECT_EQ(chat->getContentHeight(), 340);
    // The new row takes the bottom at 0 and lifts the others by its height of 40. It is last in
    // child order, so its y comes last here.
    EXPECT_EQ(ys(chat), (std::vector<float>{40, 140, 240, 0}));
    chat->addChildList(nullptr);
    EXPECT_EQ(chat->getContent()->getChildrenCount(), 0u);
    EXPECT_EQ(chat->getContentHeight(), 0);
}

TEST_F(CustomerScissorLayerTest, AHiddenListClaimsNoTouchSoTheScreenBelowGetsIt) {
    testing_support::TouchCatcher* below = testing_support::TouchCatcher::create();
    scene()->addChild(below);
    CustomerScissorLayer* chat = list(200);
    EXPECT_EQ(tap(engine::Point(10, 10)).taker(), static_cast<engine::TouchDelegate*>(chat)) << "no hit test";
    chat->setVisible(false);
    TouchResult result = tap(engine::Point(10, 10));
    EXPECT_EQ(result.taker(), static_cast<engine::TouchDelegate*>(below)) << result.describe();
    chat->setVisible(true);
    // The list itself is visible again; hiding the container above it is enough to stop it
    // claiming touches.
    pages()->setVisible(false);
    EXPECT_EQ(tap(engine::Point(10, 10)).taker(), static_cast<engine::TouchDelegate*>(below));
}

TEST_F(DrawnScissorLayerTest, TheContentIsDrawnOnlyInsideTheClipAtTheLayersPosition) {
    CustomerScissorLayer* chat = list(50);
    chat->setScissorSize(engine::Size(100, 50));
    chat->setPosition(20, 30);
    engine::Array* lines = engine::Array::create();
    // Much larger than the clip, so that red would show above and to the right of it if the clip
    // did not hold.
    lines->addObject(engine::LayerColor::create(engine::Color4B(255, 0, 0, 255), 320, 480));
    chat->addChildList(lines);
    testing_support::clearFramebuffer({0, 0, 0, 255});
    step();
    testing_support::PixelGrid frame = testing_support::readFramebuffer();
    // Frame pixels are twice the design points, rows from the top of the 960-pixel frame.
    auto pixel = [&](float x, float y) {
        return frame.at(static_cast<int>(x * 2), 960 - static_cast<int>(y * 2) - 1);
    };
    // The clip spans x 20 to 120 and y 30 to 80. The point (60, 50) lies inside, 130 is past the
    // right edge, 90 is above the top and 10 is short of the left edge.
    EXPECT_EQ(pixel(60, 50), (testing_support::Rgba{255, 0, 0, 255})) << "inside the clip";
    EXPECT_EQ(pixel(130, 50).r, 0) << "right of the clip";
    EXPECT_EQ(pixel(60, 90).r, 0) << "above the clip";
    EXPECT_EQ(pixel(10, 50).r, 0) << "left of the clip";
}
