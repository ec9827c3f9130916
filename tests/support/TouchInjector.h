#pragma once

#include <map>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/scene/Layer.h"

namespace engine {
class TouchDispatcher;
}

namespace testing_support {

// Plays touches and keys into the director's dispatchers the way the host does: points are given
// in design points and converted to frame pixels through the GL view, so the dispatcher's own
// conversion is exercised too. Touch ids count up from 1. Time does not pass by itself: step the
// fixture between events when a test needs time stamps apart.
class TouchInjector {
public:
    // Down, moves and up at once.
    void tap(const engine::Point& at);
    // Down at `from`, `moves` evenly spaced moves ending on `to`, then up at `to`.
    void drag(const engine::Point& from, const engine::Point& to, int moves = 4);
    // Two fingers going down together, moving together from (a0, b0) to (a1, b1) in `moves` steps
    // and lifting together: a pinch or a spread.
    void twoFingers(const engine::Point& a0, const engine::Point& b0, const engine::Point& a1,
                    const engine::Point& b1, int moves = 4);

    // Single events; begin returns the new touch's id.
    int begin(const engine::Point& at);
    void move(int id, const engine::Point& to);
    void end(int id);  // where it last was
    void cancel(int id);

    void backKey();
    void menuKey();

    // The frame pixel (top-left origin) the host would report for a design point.
    static engine::Point toPixels(const engine::Point& design);

private:
    static engine::TouchDispatcher* dispatcher();

    int nextId_ = 1;
    std::map<int, engine::Point> down_;  // where each touch in progress last was
};

// A layer that claims and swallows every touch that reaches it, counting them: it shows what a
// widget lets through to the layers after it. Touch is switched on at priority 0.
class TouchCatcher : public engine::Layer {
public:
    ENGINE_CREATE_FUNC(TouchCatcher)
    bool init() override;
    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
    int began = 0;
};

}  // namespace testing_support
