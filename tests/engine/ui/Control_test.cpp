// Buttons and sliders driven through the touch dispatcher.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/TouchDispatcher.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/ControlSlider.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/TempDir.h"
#include "tests/support/TouchInjector.h"

using namespace engine;

namespace {

// Names one event at a time for the journal; a combination of flags falls through to "?".
const char* eventName(ControlEvent event) {
    switch (event) {
        case ControlEvent::TouchDown:
            return "down";
        case ControlEvent::TouchDragInside:
            return "drag-inside";
        case ControlEvent::TouchDragOutside:
            return "drag-outside";
        case ControlEvent::TouchDragEnter:
            return "enter";
        case ControlEvent::TouchDragExit:
            return "exit";
        case ControlEvent::TouchUpInside:
            return "up-inside";
        case ControlEvent::TouchUpOutside:
            return "up-outside";
        case ControlEvent::TouchCancel:
            return "cancel";
        case ControlEvent::ValueChanged:
            return "changed";
        default:
            return "?";
    }
}

// The events are bit flags, so one registration with this mask covers the nine that eventName can
// name.
const ControlEvent kAllEvents =
    ControlEvent::TouchDown | ControlEvent::TouchDragInside | ControlEvent::TouchDragOutside |
    ControlEvent::TouchDragEnter | ControlEvent::TouchDragExit | ControlEvent::TouchUpInside |
    ControlEvent::TouchUpOutside | ControlEvent::TouchCancel | ControlEvent::ValueChanged;

// A screen that journals its controls' events; drag events are left out unless asked for.
class Screen : public Layer {
public:
    ENGINE_CREATE_FUNC(Screen)
    ~Screen() override {
        // The flag lives outside the screen so that a test can read it once the screen is gone;
        // null means nobody is watching.
        if (destroyed) *destroyed = true;
    }
    void onEvent(Object* sender, ControlEvent event) {
        // Records drag events as well, even when the journal leaves them out, so the two lists
        // need not have matching indexes.
        senders.push_back(sender);
        if (withDrags || (event != ControlEvent::TouchDragInside && event != ControlEvent::TouchDragOutside))
            journal.push_back(eventName(event));
        // Comes last, so the event is already recorded when a handler removes targets or takes the
        // screen off the scene.
        if (onAction) onAction(sender, event);
    }
    // Claims every touch (not swallowing) and forwards a cancel to its slider, as dialogs do.
    bool ccTouchBegan(Touch*, Event*) override { return true; }
    void ccTouchCancelled(Touch* touch, Event* event) override {
        if (forwardTo) forwardTo->ccTouchCancelled(touch, event);
    }
    void registerWithTouchDispatcher() override {
        Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, getTouchPriority(), false);
    }

    std::vector<std::string> journal;
    std::vector<Object*> senders;
    bool withDrags = false;
    bool* destroyed = nullptr;
    // Not owned. It stays null in the button tests, where a cancel of the screen's own touch goes
    // no further.
    ControlSlider* forwardTo = nullptr;
    std::function<void(Object*, ControlEvent)> onAction;
};

using Catcher = testing_support::TouchCatcher;

class ControlTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        director()->setContentScaleFactor(1);  // pictures' pixels are points
        screen = Screen::create();
        screen->destroyed = &screenDestroyed;
        scene()->addChild(screen);
    }
    // Drops the shared texture cache before the engine is taken down, so that pictures loaded by
    // one test are not carried into the next.
    void TearDown() override {
        TextureCache::destroyInstance();
        EngineFixture::TearDown();
    }
    // Writes an opaque white picture, four bytes of 255 per pixel (30 x 30 gives 3600 bytes), into
    // the temporary directory and returns its path, which the create functions take.
    std::string writePng(const std::string& name, int w, int h) {
        std::vector<uint8_t> rgba(static_cast<size_t>(w * h * 4), 255);
        auto png = testing_support::makePngRgba(w, h, rgba);
        dir.write(name, std::string(png.begin(), png.end()));
        return dir.file(name);
    }

    testing_support::TempDir dir;
    Screen* screen = nullptr;
    bool screenDestroyed = false;
    testing_support::TouchInjector touches;
};

// --- button ---

// The chooser's button: 210 x 44 on a stretched 30 x 30 picture, an "Arial" 14 label, anchored at
// its top left at (58, 316), priority -1, no zoom.
class ControlButtonTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        // The inner rectangle starts at 10, 10 and is 10 x 10, which leaves a border of 10 pixels
        // on each side of the 30 x 30 picture.
        Scale9Sprite* background =
            Scale9Sprite::create(writePng("label.png", 30, 30), Rect(), Rect(10, 10, 10, 10));
        ASSERT_NE(background, nullptr);
        label = LabelTTF::create("新建用户", "Arial", 14);
        button = ControlButton::create(label, background);
        button->setPreferredSize(Size(210, 44));
        button->setZoomOnTouchDown(false);
        button->setAnchorPoint(Point(0, 1));
        // With the top left corner here the button covers x 58 to 268 and y 272 (316 - 44) to 316.
        // The touches at (160, 300) below rely on that to hit it.
        button->setPosition(Point(58, 316));
        button->setTouchPriority(-1);
        button->addTargetWithActionForControlEvents(screen, control_selector(Screen::onEvent), kAllEvents);
        screen->addChild(button);
    }
    LabelTTF* label = nullptr;
    ControlButton* button = nullptr;
};

TEST_F(ControlButtonTest, StretchesItsBackgroundToThePreferredSizeWithTheLabelCentred) {
    EXPECT_EQ(button->getContentSize(), Size(210, 44));
    EXPECT_EQ(button->getBackgroundSprite()->getContentSize(), Size(210, 44));
    EXPECT_EQ(button->getTitleLabel(), label);
    // Half of 210 and half of 44.
    EXPECT_EQ(label->getPosition(), Point(105, 22));
    EXPECT_EQ(button->boundingBox(), Rect(58, 272, 210, 44));
    // A title wider than the preferred size widens the button by its margins.
    label->setString("a much longer title than the button was made for, surely");
    // The same size is set again so that the layout is worked out with the new title's width.
    button->setPreferredSize(Size(210, 44));
    EXPECT_EQ(button->getContentSize().width, label->getContentSize().width + 2 * ControlButton::kMarginH);
}

TEST_F(ControlButtonTest, ActsOnTouchUpInsideAndNotOutside) {
    touches.tap(Point(160, 300));
    EXPECT_EQ(screen->journal, (std::vector<std::string>{"down", "up-inside"}));
    ASSERT_FALSE(screen->senders.empty());
    EXPECT_EQ(screen->senders[0], button);

    screen->journal.clear();
    // Y 200 lies under the lower edge at 272, so the finger lifts outside. Both moves may be
    // outside, yet exit is reported once, for the crossing; plain drag events are not journaled
    // because withDrags is off.
    touches.drag(Point(160, 300), Point(160, 200), 2);
    EXPECT_EQ(screen->journal, (std::vector<std::string>{"down", "exit", "up-outside"}));
    EXPECT_FALSE(button->isHighlighted());

    // Out and back in before lifting still presses.
    screen->journal.clear();
    int id = touches.begin(Point(100, 300));
    // Y 100 is outside, and (110, 290) in the next move is inside again, which gives one exit and
    // one enter.
    touches.move(id, Point(100, 100));
    touches.move(id, Point(110, 290));
    touches.end(id);
    EXPECT_EQ(screen->journal, (std::vector<std::string>{"down", "exit", "enter", "up-inside"}));

    screen->journal.clear();
    id = touches.begin(Point(160, 300));
    touches.cancel(id);
    EXPECT_EQ(screen->journal, (std::vector<std::string>{"down", "cancel"}));
}

TEST_F(ControlButtonTest, ZoomsOnlyWhenAskedAndKeepsItsOwnScale) {
    int id = touches.begin(Point(160, 300));
    EXPECT_TRUE(button->isHighlighted());
    // Highlighting and zooming are separate: with zoom off the button lights up at an unchanged
    // scale.
    EXPECT_EQ(button->getScale(), 1.0f);
    touches.end(id);

    // A scale other than 1 shows that the zoom multiplies the button's own scale and that lifting
    // restores 2 rather than 1. Growing from its top left corner, the button now covers x 58 to
    // 478 and y 228 to 316, so the same point still hits it.
    button->setScale(2);
    button->setZoomOnTouchDown(true);
    id = touches.begin(Point(160, 300));
    EXPECT_FLOAT_EQ(button->getScaleX(), 2 * ControlButton::kZoomScale);
    touches.end(id);
    EXPECT_EQ(button->getScaleX(), 2.0f);
    EXPECT_EQ(button->getScaleY(), 2.0f);
}

TEST_F(ControlButtonTest, SwallowsAtItsOwnPriorityAndLetsUnpressableTouchesThrough) {
    Catcher* below = Catcher::create();
    below->setTouchEnabled(true);
    // Behind the button's -1, so it sees just what the button does not swallow.
    below->setTouchPriority(0);
    scene()->addChild(below);
    touches.tap(Point(160, 300));
    EXPECT_EQ(below->began, 0);

    struct Case {
        const char* what;
        std::function<void(bool)> set;
    };
    // Each setter makes the button unpressable when given true and undoes it when given false, so
    // the cases do not affect one another.
    const Case cases[] = {
        {"disabled", [&](bool on) { button->setEnabled(!on); }},
        {"hidden", [&](bool on) { button->setVisible(!on); }},
        {"hidden parent", [&](bool on) { screen->setVisible(!on); }},
    };
    for (const auto& c : cases) {
        c.set(true);
        touches.tap(Point(160, 300));
        c.set(false);
        // The catcher counts on through the loop: the case's index in the array plus one gives 1,
        // 2 and 3. The subtraction needs c to be a reference to the array element; a copy would
        // have an unrelated address.
        EXPECT_EQ(below->began, 1 + static_cast<int>(&c - cases)) << c.what;
    }
    touches.tap(Point(160, 200));  // outside
    EXPECT_EQ(below->began, 4);

    // A layer before it in priority that swallows takes the touch first.
    Catcher* dialog = Catcher::create();
    dialog->setTouchEnabled(true);
    // Lower than the button's -1, so the dialog is asked first.
    dialog->setTouchPriority(-2);
    scene()->addChild(dialog);
    screen->journal.clear();
    touches.tap(Point(160, 300));
    EXPECT_EQ(dialog->began, 1);
    EXPECT_TRUE(screen->journal.empty());
}

TEST_F(ControlButtonTest, HandlerThatFreesItsScreenReturnsNormally) {
    screen->onAction = [&](Object* sender, ControlEvent event) {
        // The down event arrives first and must leave the screen in place, or the press would
        // never be completed.
        if (event != ControlEvent::TouchUpInside) return;
        screen->removeFromParentAndCleanup(true);
        // Removal from the scene must not destroy the screen while its own handler is running.
        EXPECT_FALSE(screenDestroyed);
        // The button is a child of the removed screen and is still used here, so it has to stay
        // alive during the event as well.
        static_cast<ControlButton*>(sender)->setEnabled(false);
    };
    touches.tap(Point(160, 300));
    // Objects whose release was put off are freed here, which is why the flag is checked
    // afterwards.
    drainPool();
    EXPECT_TRUE(screenDestroyed);
}

TEST_F(ControlButtonTest, RemovedTargetsAreNotCalledEvenWithinTheSameEvent) {
    Screen* other = Screen::create();
    scene()->addChild(other);
    button->addTargetWithActionForControlEvents(other, control_selector(Screen::onEvent),
                                                ControlEvent::TouchUpInside);
    // The screen was registered before other, so its handler runs first for the same up-inside
    // event and takes other out before its turn. The null selector stands for whichever method was
    // registered.
    screen->onAction = [&](Object*, ControlEvent event) {
        if (event == ControlEvent::TouchUpInside)
            button->removeTargetWithActionForControlEvents(other, nullptr, ControlEvent::TouchUpInside);
    };
    touches.tap(Point(160, 300));
    EXPECT_TRUE(other->journal.empty());
    // Removing some events keeps the others.
    button->removeTargetWithActionForControlEvents(screen, control_selector(Screen::onEvent),
                                                   ControlEvent::TouchDown);
    screen->journal.clear();
    touches.tap(Point(160, 300));
    // The mask loses TouchDown alone, so the screen still hears the up-inside of the same tap.
    EXPECT_EQ(screen->journal, (std::vector<std::string>{"up-inside"}));
}

// --- slider ---

// The invest dialog's slider: a 100 x 10 track scaled to 114 x 22, anchored at the middle of its
// top edge at (162, 265), from 0 to 300 gold. Its left end is at x 105, its right end at x 219, and
// it spans y 243 to 265.
class ControlSliderTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        slider =
            ControlSlider::create(writePng("slider_right.png", 100, 10), writePng("slider_left.png", 100, 10),
                                  writePng("slider_thumb.png", 10, 16));
        ASSERT_NE(slider, nullptr);
        slider->setScaleX(114.0f / 100.0f);
        slider->setScaleY(22.0f / 10.0f);
        // Anchored at half its width, the scaled track starts at 162 - 114 / 2 = 105. Anchored at
        // its top, it reaches down to 265 - 22 = 243.
        slider->setAnchorPoint(Point(0.5f, 1));
        slider->setPosition(Point(162, 265));
        slider->setTouchPriority(-10);
        slider->setMinimumValue(0);
        slider->setMaximumValue(300);
        slider->setMinimumAllowedValue(0);
        slider->setMaximumAllowedValue(300);
        slider->setValue(0);
        // Registered after the range and the starting value are set, so that the set-up leaves no
        // entries in the journal.
        slider->addTargetWithActionForControlEvents(screen, control_selector(Screen::onEvent),
                                                    ControlEvent::ValueChanged);
        screen->addChild(slider, 100);
        screen->forwardTo = slider;
        screen->setTouchEnabled(true);
        // Being asked first and claiming without swallowing, the screen holds the same touch as
        // the slider. That is how a cancel can reach the slider twice, once forwarded and once
        // from the dispatcher.
        screen->setTouchPriority(-20);  // before the slider, not swallowing
    }
    // World x of a fraction of the track.
    static float at(float fraction) { return 105 + 114 * fraction; }
    // Counts journal entries, which equals the number of value changes only while ValueChanged is
    // the one event registered. The cancel test registers a second event and therefore counts by
    // name.
    int changes() const { return static_cast<int>(screen->journal.size()); }

    ControlSlider* slider = nullptr;
};

TEST_F(ControlSliderTest, DraggedPastTheRightEndReadsTheMaximumAndBackTo40PercentReads120) {
    // Touching the left end asks for 0, which the slider already has, so no event follows.
    int id = touches.begin(Point(at(0), 254));
    EXPECT_EQ(slider->getValue(), 0);
    EXPECT_EQ(changes(), 0);
    // Half of the track is 150, the first change; the next move is held at 300, the second.
    touches.move(id, Point(at(0.5f), 254));
    touches.move(id, Point(300, 254));  // past the right end
    EXPECT_EQ(slider->getValue(), 300);
    EXPECT_EQ(changes(), 2);
    touches.move(id, Point(310, 200));  // further, and off the slider: still the end, no event
    EXPECT_EQ(changes(), 2);
    // 0.4 of the range 0 to 300 is 120.
    touches.move(id, Point(at(0.4f), 254));
    EXPECT_NEAR(slider->getValue(), 120, 1e-3);
    EXPECT_EQ(changes(), 3);
    touches.end(id);
    EXPECT_FALSE(slider->isDragging());
    // The thumb and the progress follow the value.
    EXPECT_NEAR(slider->getThumbSprite()->getPositionX(), 40, 1e-3);
    EXPECT_NEAR(slider->getProgressSprite()->getContentSize().width, 40, 1e-3);
    ASSERT_FALSE(screen->senders.empty());
    EXPECT_EQ(screen->senders.back(), slider);
}

TEST_F(ControlSliderTest, ValuesStayWithinTheAllowedRange) {
    slider->setMaximumAllowedValue(200);
    // The value 0 was inside the range after the line above, so only this call moves it and raises
    // the one event.
    slider->setMinimumAllowedValue(50);
    EXPECT_EQ(slider->getValue(), 50);  // moved in, and that is a change
    EXPECT_EQ(changes(), 1);
    // The right end stands for 300, but the value stops at the allowed 200.
    touches.drag(Point(at(0.3f), 254), Point(at(1), 254));
    EXPECT_EQ(slider->getValue(), 200);
    // The thumb is placed on the full 0 to 300 scale, not on the allowed part: 200 / 300 of 100 is
    // about 66.7.
    EXPECT_NEAR(slider->getThumbSprite()->getPositionX(), 100 * 200.0f / 300.0f, 1e-3);
    touches.drag(Point(at(0.5f), 254), Point(0, 254));
    EXPECT_EQ(slider->getValue(), 50);

    screen->journal.clear();
    slider->setValue(50);  // no change, no event
    slider->setValue(1000);
    EXPECT_EQ(slider->getValue(), 200);
    // Only the step from 50 to 200 counts; 1000 was cut to 200 first.
    EXPECT_EQ(changes(), 1);

    // A range of zero width never divides.
    slider->setMaximumValue(0);
    EXPECT_EQ(slider->getValue(), 0);
    EXPECT_EQ(slider->getThumbSprite()->getPositionX(), 0);
    touches.drag(Point(at(0.1f), 254), Point(at(0.9f), 254));
    EXPECT_EQ(slider->getValue(), 0);
}

TEST_F(ControlSliderTest, ACancelForwardedByTheScreenEndsTheDragOnce) {
    slider->addTargetWithActionForControlEvents(screen, control_selector(Screen::onEvent),
                                                ControlEvent::TouchCancel);
    int id = touches.begin(Point(at(0.2f), 254));
    EXPECT_TRUE(slider->isDragging());
    float value = slider->getValue();
    EXPECT_NEAR(value, 60, 1e-3);
    // The dispatcher cancels the touch for the screen, which forwards it, and for the slider.
    touches.cancel(id);
    EXPECT_FALSE(slider->isDragging());
    // The slider receives two cancels for this touch. The first ends the drag and raises the
    // event; the second finds no drag and is ignored.
    EXPECT_EQ(std::count(screen->journal.begin(), screen->journal.end(), "cancel"), 1);
    // A forwarded cancel of a touch the slider never had changes nothing.
    int other = touches.begin(Point(100, 50));
    touches.cancel(other);
    EXPECT_EQ(std::count(screen->journal.begin(), screen->journal.end(), "cancel"), 1);
    // The next finger drags again.
    touches.drag(Point(at(0.5f), 254), Point(at(0.6f), 254));
    // 0.6 of 300; the drag works only if the cancelled touch left nothing behind.
    EXPECT_NEAR(slider->getValue(), 180, 1e-3);
}

TEST_F(ControlSliderTest, TouchesOutsideOrOnAHiddenOrDisabledSliderAreNotTaken) {
    // Y 300 is above the slider's top edge at 265.
    touches.tap(Point(at(0.5f), 300));
    EXPECT_EQ(slider->getValue(), 0);
    slider->setEnabled(false);
    touches.tap(Point(at(0.5f), 254));
    slider->setEnabled(true);
    slider->setVisible(false);
    touches.tap(Point(at(0.5f), 254));
    // A tap that was taken at the middle would have set 150.
    EXPECT_EQ(slider->getValue(), 0);
    EXPECT_EQ(changes(), 0);
    // Pictures that cannot be loaded give a null slider rather than a half-built one.
    EXPECT_EQ(ControlSlider::create(dir.file("none.png"), dir.file("none.png"), dir.file("none.png")),
              nullptr);
}

TEST_F(ControlSliderTest, HandlerThatFreesItsScreenDuringADragIsSafe) {
    screen->onAction = [&](Object*, ControlEvent) { screen->removeFromParentAndCleanup(true); };
    // The jump from 0 to 150 raises ValueChanged within began itself, so the screen and its slider
    // are removed while the slider is still handling the touch.
    int id = touches.begin(Point(at(0.5f), 254));
    drainPool();
    EXPECT_TRUE(screenDestroyed);
    // The finger is still down although the slider has been freed, so the dispatcher must no
    // longer hold it as a claimer.
    touches.move(id, Point(at(0.7f), 254));
    touches.end(id);
}

}  // namespace
