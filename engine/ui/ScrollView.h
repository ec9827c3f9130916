#pragma once

#include <vector>

#include "engine/scene/Layer.h"

namespace engine {

class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    // After every change of the content offset.
    virtual void scrollViewDidScroll(ScrollView* view) = 0;
    // After every change of the zoom scale.
    virtual void scrollViewDidZoom(ScrollView* view) = 0;
};

enum class ScrollViewDirection { None, Horizontal, Vertical, Both };

// A window of `viewSize` onto a larger container. The content offset is the container's position:
// it runs from minContainerOffset() = (view - content x zoom) to maxContainerOffset() = (0, 0), so an
// offset of (0, view height - content height) shows the top. When the content is smaller than the
// view along an axis, both limits of that axis are the one that shows its start (x = 0, and for y the
// top: view height - content height x zoom), so nothing divides and the content hangs from the top.
//
// Touches: registered targeted and not swallowing at the layer's priority, so views and layers below
// still see the touch. ccTouchBegan claims touches that start inside the view rectangle while the view
// and its ancestors are visible, at most two. The handlers are public because screens forward touches
// to their views; the view keeps its own set of claimed touches and its own last position of each, so
// a touch that arrives both through the dispatcher and forwarded is handled once.
//
// One finger drags by its movement along the allowed direction. With bounce on, a drag may pass the
// limits; on release the content returns to the nearest limit in kBounceDuration seconds (ease out).
// Without bounce the content stops at the limits. There is no inertial scrolling after release, so
// where a drag ends is where the content stays.
//
// Two fingers zoom: scale = scale at the second touch x current distance / starting distance, within
// the min and max scale, about the fingers' midpoint. Fingers that start at one point start measuring
// once they are apart.
//
// Drawing: the view's children are clipped to the view rectangle by a scissor (the bounding box of
// the rectangle as it stands on the target, so a rotated view clips to its upright bounds); a view
// of zero size draws nothing of its content.
//
// The container's anchor is (0, 0); its scale is the zoom scale. getContentSize is the view size;
// setContentSize sizes the container (getContainerSize reads it).
class ScrollView : public Layer {
public:
    static constexpr float kBounceDuration = 0.15f;

    static ScrollView* create();
    static ScrollView* create(const Size& viewSize, Node* container = nullptr);
    bool init() override;
    virtual bool initWithViewSize(const Size& viewSize, Node* container = nullptr);
    ~ScrollView() override;

    void setViewSize(const Size& size);
    const Size& getViewSize() const { return viewSize_; }
    Node* getContainer() const { return container_; }
    void setContainer(Node* container);

    void setContentSize(const Size& size) override;
    const Size& getContainerSize() const;

    void setDirection(ScrollViewDirection direction) { direction_ = direction; }
    ScrollViewDirection getDirection() const { return direction_; }
    void setBounceable(bool bounceable) { bounceable_ = bounceable; }
    bool isBounceable() const { return bounceable_; }
    void setDelegate(ScrollViewDelegate* delegate) { delegate_ = delegate; }
    ScrollViewDelegate* getDelegate() const { return delegate_; }

    // Animated: over kBounceDuration seconds. Not animated, outside the limits is allowed (callers
    // place content on purpose); the next release brings it back when bounce is on.
    void setContentOffset(const Point& offset, bool animated = false);
    void setContentOffsetInDuration(const Point& offset, float duration);
    Point getContentOffset() const;
    Point minContainerOffset() const;
    Point maxContainerOffset() const;

    void setMinScale(float scale);
    float getMinScale() const { return minScale_; }
    void setMaxScale(float scale);
    float getMaxScale() const { return maxScale_; }
    // Kept within the limits; about the view's centre.
    void setZoomScale(float scale, bool animated = false);
    void setZoomScaleInDuration(float scale, float duration);
    float getZoomScale() const;

    bool isDragging() const { return dragging_; }
    bool isTouchMoved() const { return touchMoved_; }
    bool isAnimating() const { return animation_.active; }
    // Touches claimed now (0 to 2).
    std::size_t claimedTouchCount() const { return touches_.size(); }

    // Whether a point in world space lies inside the view rectangle.
    bool isPointInView(const Point& world) const;

    using Layer::addChild;
    void addChild(Node* child, int zOrder, int tag) override;
    void registerWithTouchDispatcher() override;
    bool ccTouchBegan(Touch* touch, Event* event) override;
    void ccTouchMoved(Touch* touch, Event* event) override;
    void ccTouchEnded(Touch* touch, Event* event) override;
    void ccTouchCancelled(Touch* touch, Event* event) override;

    void update(float dt) override;
    void onExit() override;
    void visit() override;

protected:
    // After the offset changed (table views lay out their cells here before the delegate hears of it).
    virtual void offsetChanged();
    void relocateContainer(bool animated);
    Point clampOffset(const Point& offset) const;

private:
    struct TrackedTouch {
        int id;
        Point last;  // world location last handled
    };
    struct Animation {
        bool active = false;
        float elapsed = 0;
        float duration = 0;
        Point fromOffset, toOffset;
        float fromScale = 1, toScale = 1;
    };

    TrackedTouch* tracked(int id);
    void applyOffset(const Point& offset);
    void applyZoom(float scale, const Point& pivotInView);
    void startAnimation(const Point& offset, float scale, float duration);
    void stopAnimation();
    void beginZoom();
    void touchLeft(int id);
    float clampScale(float scale) const;
    Point viewPoint(const Point& world) const;

    Node* container_ = nullptr;  // retained
    Size viewSize_;
    ScrollViewDirection direction_ = ScrollViewDirection::Both;
    bool bounceable_ = true;
    ScrollViewDelegate* delegate_ = nullptr;
    float minScale_ = 1;
    float maxScale_ = 1;
    bool dragging_ = false;
    bool touchMoved_ = false;
    std::vector<TrackedTouch> touches_;
    float zoomStartScale_ = 1;
    float zoomStartLength_ = 0;
    Animation animation_;
};

}  // namespace engine
