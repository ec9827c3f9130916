#include "engine/ui/ScrollView.h"

#include <gtest/gtest.h>

#include "engine/core/TouchDispatcher.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Layer.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/RenderFixture.h"
#include "tests/support/TouchInjector.h"
#include "tests/support/WidgetActions.h"

using namespace engine;

namespace {

class Recorder : public ScrollViewDelegate {
public:
    void scrollViewDidScroll(ScrollView* view) override {
        ++scrolled;
        if (onScroll) onScroll(view);
    }
    void scrollViewDidZoom(ScrollView*) override { ++zoomed; }
    int scrolled = 0;
    int zoomed = 0;
    std::function<void(ScrollView*)> onScroll;
};

using Catcher = testing_support::TouchCatcher;

// A 200 x 100 vertical view at (50, 100) over a 200 x 300 container, showing its top.
class ScrollViewTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        view = ScrollView::create(Size(200, 100));
        view->setContentSize(Size(200, 300));
        view->setDirection(ScrollViewDirection::Vertical);
        view->setPosition(Point(50, 100));
        view->setContentOffset(Point(0, -200));
        view->setDelegate(&recorder);
        scene()->addChild(view);
    }
    Point centre() const { return Point(150, 150); }

    ScrollView* view = nullptr;
    Recorder recorder;
    testing_support::TouchInjector touches;
};

TEST_F(ScrollViewTest, DragsByTheTouchMovementAndTellsTheDelegate) {
    EXPECT_EQ(view->minContainerOffset(), Point(0, -200));
    EXPECT_EQ(view->maxContainerOffset(), Point(0, 0));
    recorder.scrolled = 0;
    testing_support::scrollViewBy(view, Point(30, 50), touches);
    EXPECT_EQ(view->getContentOffset(), Point(0, -150));  // vertical only: x stays
    EXPECT_EQ(recorder.scrolled, 5);
    step(30);
    EXPECT_EQ(view->getContentOffset(), Point(0, -150));  // inside the limits: no bounce, no inertia
    EXPECT_EQ(view->getContainerSize(), Size(200, 300));
    EXPECT_EQ(view->getContentSize(), Size(200, 100));
}

TEST_F(ScrollViewTest, PastTheLimitBouncesBackOnReleaseOrStopsWithoutBounce) {
    testing_support::scrollViewBy(view, Point(0, 260), touches);
    EXPECT_EQ(view->getContentOffset(), Point(0, 60));
    step(1);
    EXPECT_GT(view->getContentOffset().y, 0.0f);
    EXPECT_LT(view->getContentOffset().y, 60.0f);
    step(static_cast<int>(ScrollView::kBounceDuration * 60) + 1);
    EXPECT_EQ(view->getContentOffset(), Point(0, 0));
    EXPECT_FALSE(view->isAnimating());

    view->setBounceable(false);
    view->setContentOffset(Point(0, -200));
    testing_support::scrollViewBy(view, Point(0, 260), touches);
    EXPECT_EQ(view->getContentOffset(), Point(0, 0));
    testing_support::scrollViewBy(view, Point(0, -400), touches);
    EXPECT_EQ(view->getContentOffset(), Point(0, -200));
}

TEST_F(ScrollViewTest, PinchZoomsWithinItsLimitsAboutTheFingers) {
    view->setDirection(ScrollViewDirection::Both);
    view->setMinScale(1.5f);
    view->setMaxScale(3.0f);
    view->setZoomScale(2.0f);
    EXPECT_EQ(view->getZoomScale(), 2.0f);
    recorder.zoomed = 0;
    // Fingers 100 apart, then 150, then 200.
    touches.twoFingers(Point(100, 150), Point(200, 150), Point(75, 150), Point(225, 150), 1);
    EXPECT_FLOAT_EQ(view->getZoomScale(), 3.0f);
    EXPECT_GT(recorder.zoomed, 0);
    view->setZoomScale(2.0f);
    touches.twoFingers(Point(100, 150), Point(200, 150), Point(50, 150), Point(250, 150), 2);
    EXPECT_FLOAT_EQ(view->getZoomScale(), 3.0f);

    view->setZoomScale(4.0f);
    EXPECT_EQ(view->getZoomScale(), 3.0f);
    view->setZoomScale(1.0f);
    EXPECT_EQ(view->getZoomScale(), 1.5f);
    // The offset keeps to the limits of the new scale.
    Point offset = view->getContentOffset();
    EXPECT_GE(offset.y, view->minContainerOffset().y);
    EXPECT_LE(offset.y, view->maxContainerOffset().y);
}

TEST_F(ScrollViewTest, PinchKeepsTheContentUnderTheMidpoint) {
    view->setDirection(ScrollViewDirection::Both);
    view->setContentSize(Size(400, 300));
    view->setMaxScale(2.0f);
    view->setContentOffset(Point(-50, -100));
    int a = touches.begin(Point(130, 150));
    int b = touches.begin(Point(170, 150));
    // Moving one finger out: the new midpoint is (140, 150) and the content under it stays there.
    Point pivotWorld(140, 150);
    Point contentBefore = view->getContainer()->convertToNodeSpace(pivotWorld);
    touches.move(a, Point(110, 150));
    EXPECT_FLOAT_EQ(view->getZoomScale(), 1.5f);
    Point contentAfter = view->getContainer()->convertToNodeSpace(pivotWorld);
    EXPECT_NEAR(contentAfter.x, contentBefore.x, 1e-3);
    EXPECT_NEAR(contentAfter.y, contentBefore.y, 1e-3);
    touches.end(a);
    touches.end(b);
}

TEST_F(ScrollViewTest, DegenerateSizesNeverDivideByZero) {
    view->setMaxScale(3.0f);
    // Fingers starting at one point: nothing zooms until they part, then it measures from there.
    int a = touches.begin(Point(150, 150));
    int b = touches.begin(Point(150, 150));
    touches.move(a, Point(140, 150));
    EXPECT_EQ(view->getZoomScale(), 1.0f);
    touches.move(b, Point(160, 150));
    EXPECT_FLOAT_EQ(view->getZoomScale(), 2.0f);
    touches.end(a);
    touches.end(b);
    EXPECT_TRUE(std::isfinite(view->getContentOffset().x));
    EXPECT_TRUE(std::isfinite(view->getContentOffset().y));

    // Content smaller than the view, or none at all: the top is shown and stays.
    for (Size content : {Size(100, 40), Size(0, 0)}) {
        view->setZoomScale(1.0f);
        view->setContentSize(content);
        step(20);
        EXPECT_EQ(view->minContainerOffset(), view->maxContainerOffset());
        EXPECT_EQ(view->maxContainerOffset(), Point(0, 100 - content.height));
        testing_support::scrollViewBy(view, Point(0, -70), touches);
        step(20);
        EXPECT_EQ(view->getContentOffset(), Point(0, 100 - content.height));
    }
    ScrollView* empty = ScrollView::create(Size(0, 0));
    scene()->addChild(empty);
    empty->setContentOffset(Point(5, 5));
    touches.tap(Point(0, 0));
    empty->setZoomScale(2.0f);
    EXPECT_EQ(empty->getZoomScale(), 1.0f);
}

TEST_F(ScrollViewTest, DoesNotSwallowAndClaimsOnlyTouchesInsideTheShownView) {
    Catcher* below = Catcher::create();
    below->setTouchEnabled(true);
    below->setTouchPriority(10);
    scene()->addChild(below);

    touches.tap(centre());
    EXPECT_EQ(below->began, 1);
    // Outside the view rectangle, or hidden: not claimed, nothing moves.
    int id = touches.begin(Point(150, 300));
    EXPECT_EQ(view->claimedTouchCount(), 0u);
    touches.move(id, Point(150, 350));
    touches.end(id);
    view->setVisible(false);
    testing_support::scrollViewBy(view, Point(0, 50), touches);
    EXPECT_EQ(view->getContentOffset(), Point(0, -200));
    view->setVisible(true);
    // A third finger is not taken.
    int f1 = touches.begin(Point(100, 150));
    int f2 = touches.begin(Point(120, 150));
    int f3 = touches.begin(Point(140, 150));
    EXPECT_EQ(view->claimedTouchCount(), 2u);
    for (int f : {f1, f2, f3}) touches.end(f);
    EXPECT_EQ(view->claimedTouchCount(), 0u);
}

// A screen that takes every touch itself and forwards it to its view, as many screens do.
class ForwardingScreen : public Layer {
public:
    ENGINE_CREATE_FUNC(ForwardingScreen)
    bool ccTouchBegan(Touch* t, Event* e) override { return view->ccTouchBegan(t, e) || true; }
    void ccTouchMoved(Touch* t, Event* e) override { view->ccTouchMoved(t, e); }
    void ccTouchEnded(Touch* t, Event* e) override { view->ccTouchEnded(t, e); }
    void ccTouchCancelled(Touch* t, Event* e) override { view->ccTouchCancelled(t, e); }
    ScrollView* view = nullptr;
};

TEST_F(ScrollViewTest, TouchBothDispatchedAndForwardedIsHandledOnce) {
    ForwardingScreen* screen = ForwardingScreen::create();
    screen->view = view;
    screen->setTouchEnabled(true);
    screen->setTouchPriority(5);  // after the view, which sees it first
    scene()->addChild(screen);
    recorder.scrolled = 0;
    testing_support::scrollViewBy(view, Point(0, 50), touches);
    EXPECT_EQ(view->getContentOffset(), Point(0, -150));
    EXPECT_EQ(recorder.scrolled, 5);
    EXPECT_EQ(view->claimedTouchCount(), 0u);

    // Switched off, the view moves only through forwarding (8.111's "stops taking touches").
    view->setTouchEnabled(false);
    testing_support::scrollViewBy(view, Point(0, 50), touches);
    EXPECT_EQ(view->getContentOffset(), Point(0, -100));
}

TEST_F(ScrollViewTest, AnimatedOffsetAndRemovalInsideTheCallbackAreSafe) {
    view->setContentOffset(Point(0, -100), true);
    EXPECT_EQ(view->getContentOffset(), Point(0, -200));
    step(static_cast<int>(ScrollView::kBounceDuration * 60) + 1);
    EXPECT_EQ(view->getContentOffset(), Point(0, -100));

    // The delegate removes the view on its first scroll; the rest of the drag goes nowhere.
    recorder.scrolled = 0;
    recorder.onScroll = [](ScrollView* v) { v->removeFromParentAndCleanup(true); };
    testing_support::scrollViewBy(view, Point(0, 20), touches);
    EXPECT_EQ(recorder.scrolled, 1);
    EXPECT_EQ(scene()->getChildrenCount(), 0u);
    step(2);
}

// A node that draws its children under a scissor of its own.
class OuterClip : public Node {
public:
    ENGINE_CREATE_FUNC(OuterClip)
    void visit() override {
        scissor::push(clip);
        Node::visit();
        scissor::pop();
    }
    Rect clip;
};

// Drawn through real GL: the content shows only inside the view rectangle, wherever the view stands.
class ScrollViewClipping : public testing_support::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        director()->setContentScaleFactor(1);
    }
    // Pixels of a 40 x 30 target that are not the clear colour, as a rectangle (x, y from the
    // bottom); every pixel inside it must be the content's colour.
    static void expectOnlyInside(const testing_support::PixelGrid& grid, const Rect& inside) {
        const testing_support::Rgba clear{0, 0, 255, 255}, content{255, 255, 0, 255};
        ASSERT_EQ(grid.width, 40);
        ASSERT_EQ(grid.height, 30);
        int wrong = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                bool in = x >= inside.getMinX() && x < inside.getMaxX() && y >= inside.getMinY() &&
                          y < inside.getMaxY();
                auto got = grid.at(x, 29 - y);
                if (got != (in ? content : clear) && ++wrong <= 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << " is " << got
                                  << (in ? " inside" : " outside");
            }
        EXPECT_EQ(wrong, 0);
    }
    // A 20 x 10 view at (3, 2) in a parent, over 60 x 60 of yellow scrolled to (-5, -5).
    ScrollView* makeView(Node* parent) {
        ScrollView* view = ScrollView::create(Size(20, 10));
        view->setContentSize(Size(60, 60));
        view->addChild(LayerColor::create(Color4B(255, 255, 0, 255), 60, 60));
        view->setContentOffset(Point(-5, -5));
        view->setPosition(Point(3, 2));
        parent->addChild(view);
        return view;
    }
};

TEST_F(ScrollViewClipping, ContentIsClippedToTheViewRectangleOnTheTarget) {
    struct Case {
        const char* what;
        Point parentPosition;
        float parentScale;
        Rect inside;
    };
    const Case cases[] = {
        {"at the origin", Point(0, 0), 1, Rect(3, 2, 20, 10)},
        {"moved parent", Point(4, 6), 1, Rect(7, 8, 20, 10)},
        // A node scales about its anchor; (0, 0) here, so the view doubles from the parent's corner.
        {"scaled parent", Point(0, 0), 1.5f, Rect(4.5f, 3, 30, 15)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Node* parent = Node::create();
        parent->setAnchorPoint(Point(0, 0));
        parent->setPosition(c.parentPosition);
        parent->setScale(c.parentScale);
        makeView(parent);
        Node* root = Node::create();
        root->addChild(parent);
        Rect expected(std::round(c.inside.origin.x), std::round(c.inside.origin.y),
                      std::round(c.inside.size.width), std::round(c.inside.size.height));
        expectOnlyInside(render(root, 40, 30, {0, 0, 255, 255}), expected);
        EXPECT_FALSE(scissor::active());
    }
}

TEST_F(ScrollViewClipping, NestedInAnotherClipTheRectanglesIntersectAndAZeroViewDrawsNothing) {
    // An outer scissor over x 0..10 leaves 3..10 of the view's 3..23.
    OuterClip* root = OuterClip::create();
    root->clip = Rect(0, 0, 10, 30);
    ScrollView* view = makeView(root);
    expectOnlyInside(render(root, 40, 30, {0, 0, 255, 255}), Rect(3, 2, 7, 10));

    view->setViewSize(Size(0, 10));
    expectOnlyInside(render(root, 40, 30, {0, 0, 255, 255}), Rect());
    EXPECT_FALSE(scissor::active());
}

}  // namespace
