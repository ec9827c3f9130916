/*
 * Feeds invented touches and keys straight to the director's dispatchers, so the director and its
 * GL view must be set up first. begin hands out an id and notes the position, move updates it, and
 * end or cancel lifts the finger at the noted position and forgets the id. An id is therefore good
 * from begin until its end or cancel. tap and drag are built from these single events.
 */
#include "tests/support/TouchInjector.h"

#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/KeypadDispatcher.h"
#include "engine/core/TouchDispatcher.h"

namespace testing_support {

using engine::Point;
using engine::TouchDispatcher;

TouchDispatcher* TouchInjector::dispatcher() {
    return engine::Director::getInstance()->getTouchDispatcher();
}

Point TouchInjector::toPixels(const Point& design) {
    return engine::Director::getInstance()->getOpenGLView()->convertToFrame(design);
}

int TouchInjector::begin(const Point& at) {
    int id = nextId_++;
    down_[id] = at;
    dispatcher()->touchesBegan({{id, toPixels(at)}});
    return id;
}

void TouchInjector::move(int id, const Point& to) {
    down_[id] = to;
    dispatcher()->touchesMoved({{id, toPixels(to)}});
}

void TouchInjector::end(int id) {
    Point at = down_[id];
    down_.erase(id);
    dispatcher()->touchesEnded({{id, toPixels(at)}});
}

void TouchInjector::cancel(int id) {
    Point at = down_[id];
    down_.erase(id);
    dispatcher()->touchesCancelled({{id, toPixels(at)}});
}

void TouchInjector::tap(const Point& at) {
    end(begin(at));
}

void TouchInjector::drag(const Point& from, const Point& to, int moves) {
    int id = begin(from);
    // From x 0 to x 100 in 4 moves the finger visits 25, 50, 75 and 100. With no moves the loop is
    // skipped and it lifts where it went down.
    for (int i = 1; i <= moves; ++i) move(id, from + (to - from) * (float(i) / float(moves)));
    end(id);
}

void TouchInjector::twoFingers(const Point& a0, const Point& b0, const Point& a1, const Point& b1,
                               int moves) {
    // The ids come from the shared counter, so they cannot clash with single touches, but down_ is
    // not used: both fingers must travel in one dispatcher call, which begin and move cannot do.
    // pa and pb remember where to lift.
    int a = nextId_++;
    int b = nextId_++;
    dispatcher()->touchesBegan({{a, toPixels(a0)}, {b, toPixels(b0)}});
    Point pa = a0, pb = b0;
    for (int i = 1; i <= moves; ++i) {
        float f = float(i) / float(moves);
        pa = a0 + (a1 - a0) * f;
        pb = b0 + (b1 - b0) * f;
        dispatcher()->touchesMoved({{a, toPixels(pa)}, {b, toPixels(pb)}});
    }
    dispatcher()->touchesEnded({{a, toPixels(pa)}, {b, toPixels(pb)}});
}

void TouchInjector::backKey() {
    engine::Director::getInstance()->getKeypadDispatcher()->dispatchBackClicked();
}

void TouchInjector::menuKey() {
    engine::Director::getInstance()->getKeypadDispatcher()->dispatchMenuClicked();
}

bool TouchCatcher::init() {
    if (!Layer::init()) return false;
    setTouchEnabled(true);
    return true;
}

bool TouchCatcher::ccTouchBegan(engine::Touch*, engine::Event*) {
    // Counted when the touch goes down; returning true claims it.
    ++began;
    return true;
}

}  // namespace testing_support
