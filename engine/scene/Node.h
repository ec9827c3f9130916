#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Object.h"
#include "engine/base/Selectors.h"

namespace engine {

class Action;
class ActionManager;
class Scheduler;
class Touch;

// A node of the scene tree.
//
// Defaults: position (0, 0), anchor (0, 0), anchor used for position, content size 0 x 0, scale 1,
// rotation 0, visible, tag kInvalidTag, z order 0.
//
// Children are kept ordered by z order, then by arrival; `reorderChild` counts as a new arrival,
// so the reordered child goes last among those of its z order. Parents retain their children.
//
// Lifetime during passes: visit, onEnter, onExit and cleanup walk a retained snapshot of the
// children and skip any child that left this node during the walk, so a node may remove itself or
// its siblings from inside draw or a callback.
class Node : public Object {
public:
    static constexpr int kInvalidTag = -1;

    ENGINE_CREATE_FUNC(Node)

    Node();
    ~Node() override;
    virtual bool init();

    // --- tree ---
    void addChild(Node* child);
    void addChild(Node* child, int zOrder);
    virtual void addChild(Node* child, int zOrder, int tag);
    Node* getChildByTag(int tag) const;
    const std::vector<Node*>& getChildren() const { return children_; }
    std::size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }

    // Removal with clean-up (the default) stops the node's actions and selectors, and those of its
    // descendants, so none of their callbacks runs afterwards.
    void removeFromParent();
    void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    virtual void reorderChild(Node* child, int zOrder);

    int getZOrder() const { return zOrder_; }
    // Reorders within the parent when there is one.
    void setZOrder(int zOrder);
    uint64_t getOrderOfArrival() const { return orderOfArrival_; }

    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    // --- geometry ---
    bool isVisible() const { return visible_; }
    virtual void setVisible(bool visible) { visible_ = visible; }
    // This node and every ancestor are visible: what a widget asks before it takes a touch.
    bool isVisibleWithAncestors() const;

    const Point& getPosition() const { return position_; }
    virtual void setPosition(const Point& position) { position_ = position; }
    void setPosition(float x, float y) { setPosition(Point(x, y)); }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }

    // In fractions of the content size.
    const Point& getAnchorPoint() const { return anchorPoint_; }
    virtual void setAnchorPoint(const Point& anchor) { anchorPoint_ = anchor; }
    Point getAnchorPointInPoints() const;
    // When set, the position names the lower-left corner whatever the anchor (layers, scenes);
    // the anchor then only centres scale and rotation.
    void ignoreAnchorPointForPosition(bool ignore) { ignoreAnchor_ = ignore; }
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }

    const Size& getContentSize() const { return contentSize_; }
    virtual void setContentSize(const Size& size) { contentSize_ = size; }

    // Negative scales mirror.
    virtual void setScale(float scale);
    float getScale() const { return scaleX_; }
    virtual void setScaleX(float scale) { scaleX_ = scale; }
    virtual void setScaleY(float scale) { scaleY_ = scale; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }

    // Degrees, positive clockwise. Separate x and y angles skew the node's axes independently
    // (a tile turned 0 about x and -180 about y is mirrored horizontally).
    virtual void setRotation(float degrees);
    float getRotation() const { return rotationX_; }
    virtual void setRotationX(float degrees) { rotationX_ = degrees; }
    virtual void setRotationY(float degrees) { rotationY_ = degrees; }
    float getRotationX() const { return rotationX_; }
    float getRotationY() const { return rotationY_; }

    // --- lifecycle ---
    bool isRunning() const { return running_; }
    // Entering a running scene resumes the node's selectors and actions; leaving pauses them.
    virtual void onEnter();
    virtual void onExit();
    // Stops actions and unschedules every selector, recursively.
    virtual void cleanup();
    // Children below z 0, then this node's draw, then the rest; nothing when invisible.
    virtual void visit();
    // Nothing by default; runs every frame the node is visited, with or without a GL context.
    virtual void draw() {}
    // Called every frame once scheduleUpdate has been used.
    virtual void update(float dt) { (void)dt; }

    // --- scheduling (through the director's scheduler; paused while the node is not running) ---
    Scheduler* getScheduler() const;
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    void schedule(SEL_SCHEDULE selector);
    void schedule(SEL_SCHEDULE selector, float interval);
    void schedule(SEL_SCHEDULE selector, float interval, unsigned repeat, float delay);
    void scheduleOnce(SEL_SCHEDULE selector, float delay);
    void unschedule(SEL_SCHEDULE selector);
    void unscheduleAllSelectors();
    bool isScheduled(SEL_SCHEDULE selector) const;
    void pauseSchedulerAndActions();
    void resumeSchedulerAndActions();

    // --- actions (through the director's action manager) ---
    ActionManager* getActionManager() const;
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    unsigned int numberOfRunningActions() const;

    // --- transforms and spaces ---
    AffineTransform nodeToParentTransform() const;
    AffineTransform parentToNodeTransform() const;
    AffineTransform nodeToWorldTransform() const;
    AffineTransform worldToNodeTransform() const;
    Point convertToNodeSpace(const Point& worldPoint) const;
    Point convertToWorldSpace(const Point& nodePoint) const;
    // The same, measured from the anchor point.
    Point convertToNodeSpaceAR(const Point& worldPoint) const;
    Point convertToWorldSpaceAR(const Point& nodePoint) const;
    Point convertTouchToNodeSpace(const Touch* touch) const;
    Point convertTouchToNodeSpaceAR(const Touch* touch) const;
    // The content rectangle in the parent's space.
    Rect boundingBox() const;

    // Number of nodes in this subtree, this one included.
    std::size_t subtreeNodeCount() const;

protected:
    // What layers and scenes do in init: sit at their lower-left corner whatever the anchor, scale
    // about their centre, and take the window size.
    void fillWindow();

private:
    void insertChild(Node* child, int zOrder);
    // Detaches `child` from children_ and releases it; false when it is not a child.
    bool detachChild(Node* child);
    template <typename Fn>
    void forEachChildSnapshot(Fn&& fn);

    std::vector<Node*> children_;
    Node* parent_ = nullptr;
    int tag_ = kInvalidTag;
    int zOrder_ = 0;
    uint64_t orderOfArrival_ = 0;
    bool visible_ = true;
    bool running_ = false;
    bool ignoreAnchor_ = false;
    Point position_;
    Point anchorPoint_;
    Size contentSize_;
    float scaleX_ = 1;
    float scaleY_ = 1;
    float rotationX_ = 0;
    float rotationY_ = 0;
};

}  // namespace engine
