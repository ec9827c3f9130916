#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Object.h"

namespace engine {

// One finger on the screen, from its touch-down to its lift or cancel. Locations are in design
// points (origin bottom left); the view location is in frame pixels (origin top left, y down).
class Touch : public Object {
public:
    ENGINE_CREATE_FUNC(Touch)
    bool init() { return true; }

    int getID() const { return id_; }
    const Point& getLocation() const { return location_; }
    const Point& getPreviousLocation() const { return previousLocation_; }
    const Point& getStartLocation() const { return startLocation_; }
    // Movement since the previous event of this touch, in design points.
    Point getDelta() const { return location_ - previousLocation_; }
    const Point& getLocationInView() const { return locationInView_; }
    // Seconds of the engine's monotonic clock at the latest event of this touch.
    double getTimestamp() const { return timestamp_; }

    // The dispatcher fills these; a new touch starts where it is first seen.
    void setTouchInfo(int id, const Point& pixel, const Point& design, double timestamp);
    void moveTo(const Point& pixel, const Point& design, double timestamp);

private:
    int id_ = 0;
    Point location_;
    Point previousLocation_;
    Point startLocation_;
    Point locationInView_;
    double timestamp_ = 0;
};

// Passed along with touches; it carries nothing.
class Event : public Object {
public:
    ENGINE_CREATE_FUNC(Event)
    bool init() { return true; }
};

// A receiver of touches, one touch at a time. Claim a touch by returning true from ccTouchBegan:
// then, and only then, its moves, end or cancel arrive.
class TouchDelegate {
public:
    virtual ~TouchDelegate() = default;
    virtual bool ccTouchBegan(Touch* touch, Event* event) {
        (void)touch;
        (void)event;
        return false;
    }
    virtual void ccTouchMoved(Touch* touch, Event* event) {
        (void)touch;
        (void)event;
    }
    virtual void ccTouchEnded(Touch* touch, Event* event) {
        (void)touch;
        (void)event;
    }
    virtual void ccTouchCancelled(Touch* touch, Event* event) {
        (void)touch;
        (void)event;
    }
};

}  // namespace engine
