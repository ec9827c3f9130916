/*
 * Keeps the scene tree and walks it for entering, leaving, clean-up and drawing. Adding a child
 * retains it, sorts it into children_ and, when the parent is running, enters it at once. Removing
 * one runs its exit and clean-up callbacks while parent_ is still set, and releases it last.
 * Callbacks and draws may change the tree, so the walks hold retained copies of the child list and
 * check parent_ again before each call. Timers and actions live in the director's scheduler and
 * action manager, keyed by the node, and entering or leaving resumes or pauses them. World
 * transforms are computed on demand by climbing parent_.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/core/ActionManager.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Touch.h"
#include "engine/render/Matrix.h"

namespace engine {

namespace {
// Shared by every node, so "later arrival" holds across parents too.
uint64_t g_nextArrival = 0;
constexpr float kRadiansPerDegree = 3.14159265358979323846f / 180.0f;
}  // namespace

Node::Node() = default;

Node::~Node() {
    // Whatever the scheduler or action manager held would have kept this node alive, so only the
    // children are left to let go.
    for (Node* child : children_) {
        // A child retained elsewhere outlives this node, so its back pointer has to be cleared or
        // it would point at freed memory.
        child->parent_ = nullptr;
        child->release();
    }
}

bool Node::init() {
    return true;
}

// --- tree ---

void Node::addChild(Node* child) {
    // The shorter overloads end in the virtual three-argument one, so a subclass that overrides it
    // sees these additions too. A null child is passed on with default values, and the error is
    // logged there.
    addChild(child, child ? child->zOrder_ : 0, child ? child->tag_ : kInvalidTag);
}

void Node::addChild(Node* child, int zOrder) {
    addChild(child, zOrder, child ? child->tag_ : kInvalidTag);
}

void Node::addChild(Node* child, int zOrder, int tag) {
    if (!child || child == this) {
        log(LogLevel::Error, "Node::addChild: no child or the node itself");
        return;
    }
    if (child->parent_) {
        log(LogLevel::Error, "Node::addChild: the child already has a parent");
        return;
    }
    child->retain();
    child->parent_ = this;
    child->tag_ = tag;
    insertChild(child, zOrder);
    // The child is linked, retained and in the list before it enters, so its onEnter may use its
    // parent or even remove itself. Under a parent that isn't running it enters later, when the
    // parent's own onEnter walks the children.
    if (running_) child->onEnter();
}

// The binary search needs children_ sorted by z order already, so a child's zOrder_ must not
// change while it stays in the list. With z orders -1, 0, 0, 5, a new child at 0 goes to index 3,
// just before the 5.
void Node::insertChild(Node* child, int zOrder) {
    child->zOrder_ = zOrder;
    child->orderOfArrival_ = ++g_nextArrival;
    // The newest arrival goes after every child of the same z order.
    auto at = std::upper_bound(children_.begin(), children_.end(), zOrder,
                               [](int z, const Node* other) { return z < other->zOrder_; });
    children_.insert(at, child);
}

// Looks at direct children only, in list order, so among equal tags the one with the lowest z
// order, then the earliest arrival, is found.
Node* Node::getChildByTag(int tag) const {
    for (Node* child : children_)
        if (child->tag_ == tag) return child;
    return nullptr;
}

void Node::removeFromParent() {
    removeFromParentAndCleanup(true);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

bool Node::detachChild(Node* child) {
    auto found = std::find(children_.begin(), children_.end(), child);
    if (found == children_.end()) return false;
    children_.erase(found);
    child->parent_ = nullptr;
    // This may be the last reference, so the release comes last and a caller that still needs the
    // child must hold its own.
    child->release();
    return true;
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    // The exit and clean-up callbacks may remove more nodes (or this one): keep both alive.
    Retained<Node> keepSelf(this);
    Retained<Node> keepChild(child);
    if (running_ && child->running_) child->onExit();
    if (cleanup) child->cleanup();
    // The callbacks may already have detached the child or given it to another parent; detaching
    // it again would undo that.
    if (child->parent_ == this) detachChild(child);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    Node* child = getChildByTag(tag);
    if (child)
        removeChild(child, cleanup);
    else
        log(LogLevel::Warning, "Node::removeChildByTag: no child with tag %d", tag);
}

void Node::removeAllChildren() {
    removeAllChildrenWithCleanup(true);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    Retained<Node> keepSelf(this);
    std::vector<Node*> leaving;
    // Emptying children_ first means that a callback can't disturb this loop: a child that removes
    // itself is no longer found in the list, so it isn't released twice. A child added by a
    // callback goes into the new list and stays.
    leaving.swap(children_);
    // Still owned by `leaving`; parent_ stays set until each has had its callbacks, so a child
    // asking for its parent during onExit sees this node.
    for (Node* child : leaving) {
        if (running_ && child->running_) child->onExit();
        if (cleanup) child->cleanup();
        child->parent_ = nullptr;
    }
    for (Node* child : leaving) child->release();
}

void Node::reorderChild(Node* child, int zOrder) {
    if (!child || child->parent_ != this) return;
    auto found = std::find(children_.begin(), children_.end(), child);
    // parent_ can still name this node while removeAllChildrenWithCleanup holds the list, so the
    // child may be absent here.
    if (found == children_.end()) return;
    // The reference taken in addChild stays with the child between erase and insert: nothing is
    // released, and no exit or enter callback runs.
    children_.erase(found);
    insertChild(child, zOrder);
}

// A node with a parent must go through it to keep the parent's list sorted. Without one the value
// is just stored, and addChild(child) uses it later.
void Node::setZOrder(int zOrder) {
    if (parent_)
        parent_->reorderChild(this, zOrder);
    else
        zOrder_ = zOrder;
}

template <typename Fn>
void Node::forEachChildSnapshot(Fn&& fn) {
    if (children_.empty()) return;
    // The copies keep the children alive through the walk, even those that a callback removes.
    // Children added meanwhile are not in the snapshot.
    std::vector<Retained<Node>> snapshot(children_.begin(), children_.end());
    for (auto& child : snapshot)
        if (child->parent_ == this) fn(child.get());
}

// --- geometry ---

bool Node::isVisibleWithAncestors() const {
    for (const Node* node = this; node; node = node->parent_) {
        if (!node->visible_) return false;
    }
    return true;
}

Point Node::getAnchorPointInPoints() const {
    return Point(contentSize_.width * anchorPoint_.x, contentSize_.height * anchorPoint_.y);
}

void Node::fillWindow() {
    ignoreAnchorPointForPosition(true);
    setAnchorPoint(Point(0.5f, 0.5f));
    setContentSize(Director::getInstance()->getWinSize());
}

void Node::setScale(float scale) {
    // Goes through the virtual axis setters, so a subclass overriding those also sees uniform
    // scaling.
    setScaleX(scale);
    setScaleY(scale);
}

void Node::setRotation(float degrees) {
    setRotationX(degrees);
    setRotationY(degrees);
}

// --- lifecycle ---

void Node::onEnter() {
    // Set before the children enter: a child added by one of their callbacks is then entered by
    // addChild, and since the snapshot lacks it, it isn't entered twice.
    running_ = true;
    resumeSchedulerAndActions();
    forEachChildSnapshot([](Node* child) { child->onEnter(); });
}

void Node::onExit() {
    pauseSchedulerAndActions();
    running_ = false;
    forEachChildSnapshot([](Node* child) { child->onExit(); });
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllSelectors();
    forEachChildSnapshot([](Node* child) { child->cleanup(); });
}

void Node::visit() {
    if (!visible_) return;
    // The node's transform feeds the matrix of every draw in its subtree.
    MatrixStack::ModelViewScope transform(nodeToParentTransform());
    if (children_.empty()) {
        draw();
        return;
    }
    // A draw may remove this node or an ancestor from the tree: what is left of the subtree is
    // then no longer on screen and is not visited.
    Node* const parentBefore = parent_;
    // A node may be visited without ever having entered a scene. For such a node running_ is false
    // from the start and can't signal removal, so only a change of parent stops the visit.
    const bool wasRunning = running_;
    auto stillShown = [&] { return parent_ == parentBefore && (running_ || !wasRunning); };
    std::vector<Retained<Node>> snapshot(children_.begin(), children_.end());
    std::size_t i = 0;
    // The list is sorted, so a single index splits it around this node's own draw. With children
    // at -1, 0 and 2, the loop visits -1, the node draws, and the second loop goes on with 0 and
    // 2.
    for (; i < snapshot.size() && snapshot[i]->zOrder_ < 0; ++i) {
        if (!stillShown()) return;
        if (snapshot[i]->parent_ == this) snapshot[i]->visit();
    }
    if (!stillShown()) return;
    draw();
    for (; i < snapshot.size(); ++i) {
        if (!stillShown()) return;
        if (snapshot[i]->parent_ == this) snapshot[i]->visit();
    }
}

std::size_t Node::subtreeNodeCount() const {
    std::size_t count = 1;
    for (const Node* child : children_) count += child->subtreeNodeCount();
    return count;
}

// --- scheduling ---

Scheduler* Node::getScheduler() const {
    return Director::getInstance()->getScheduler();
}

void Node::scheduleUpdate() {
    scheduleUpdateWithPriority(0);
}

void Node::scheduleUpdateWithPriority(int priority) {
    // A node that isn't running registers its update paused; the resume in onEnter starts it.
    getScheduler()->scheduleUpdateForTarget(this, schedule_selector(Node::update), priority, !running_);
}

void Node::unscheduleUpdate() {
    getScheduler()->unscheduleUpdateForTarget(this);
}

void Node::schedule(SEL_SCHEDULE selector) {
    schedule(selector, 0.0f);
}

void Node::schedule(SEL_SCHEDULE selector, float interval) {
    schedule(selector, interval, Scheduler::kRepeatForever, 0.0f);
}

void Node::schedule(SEL_SCHEDULE selector, float interval, unsigned repeat, float delay) {
    getScheduler()->scheduleSelector(selector, this, interval, repeat, delay, !running_);
}

void Node::scheduleOnce(SEL_SCHEDULE selector, float delay) {
    schedule(selector, 0.0f, 0, delay);
}

void Node::unschedule(SEL_SCHEDULE selector) {
    getScheduler()->unscheduleSelector(selector, this);
}

void Node::unscheduleAllSelectors() {
    getScheduler()->unscheduleAllForTarget(this);
}

bool Node::isScheduled(SEL_SCHEDULE selector) const {
    return getScheduler()->isScheduled(selector, const_cast<Node*>(this));
}

void Node::pauseSchedulerAndActions() {
    getScheduler()->pauseTarget(this);
    getActionManager()->pauseTarget(this);
}

void Node::resumeSchedulerAndActions() {
    getScheduler()->resumeTarget(this);
    getActionManager()->resumeTarget(this);
}

// --- actions ---

ActionManager* Node::getActionManager() const {
    return Director::getInstance()->getActionManager();
}

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    getActionManager()->addAction(action, this, false);
    return action;
}

void Node::stopAllActions() {
    getActionManager()->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    if (action) getActionManager()->removeAction(action);
}

void Node::stopActionByTag(int tag) {
    getActionManager()->removeActionByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    return getActionManager()->getActionByTag(tag, const_cast<Node*>(this));
}

unsigned int Node::numberOfRunningActions() const {
    return getActionManager()->numberOfRunningActionsInTarget(const_cast<Node*>(this));
}

// --- transforms ---

AffineTransform Node::nodeToParentTransform() const {
    float x = position_.x;
    float y = position_.y;
    Point anchor = getAnchorPointInPoints();
    // Below, x and y must say where the anchor lands in the parent. When the position names the
    // lower-left corner, the anchor lies further in by its own offset.
    if (ignoreAnchor_) {
        x += anchor.x;
        y += anchor.y;
    }
    // Clockwise degrees: the angles are negated for the usual counter-clockwise maths.
    float cx = 1, sx = 0, cy = 1, sy = 0;
    if (rotationX_ != 0 || rotationY_ != 0) {
        float radiansX = -rotationX_ * kRadiansPerDegree;
        float radiansY = -rotationY_ * kRadiansPerDegree;
        cx = std::cos(radiansX);
        sx = std::sin(radiansX);
        cy = std::cos(radiansY);
        sy = std::sin(radiansY);
    }
    // (a, b) is the image of the node's x axis and (c, d) that of its y axis; rotationY_ turns the
    // first and rotationX_ the second. At 90 degrees and scale 1, a = 0, b = -1, c = 1, d = 0: the
    // x axis points down, a clockwise turn.
    float a = cy * scaleX_;
    float b = sy * scaleX_;
    float c = -sx * scaleY_;
    float d = cx * scaleY_;
    // Scale and rotate about the anchor.
    x -= a * anchor.x + c * anchor.y;
    y -= b * anchor.x + d * anchor.y;
    // For size 100 x 50, anchor (0.5, 0.5), position (200, 100) and scale 2, the corner lands at
    // 200 - 2 * 50 = 100 and 100 - 2 * 25 = 50, which leaves the centre at (200, 100).
    return AffineTransform::make(a, b, c, d, x, y);
}

AffineTransform Node::parentToNodeTransform() const {
    return nodeToParentTransform().invert();
}

AffineTransform Node::nodeToWorldTransform() const {
    AffineTransform transform = nodeToParentTransform();
    // The node's own transform applies first, then each ancestor's up to the root. Nothing is
    // cached, so each call costs the depth of the node.
    for (const Node* p = parent_; p; p = p->parent_) transform = transform.concat(p->nodeToParentTransform());
    return transform;
}

AffineTransform Node::worldToNodeTransform() const {
    return nodeToWorldTransform().invert();
}

Point Node::convertToNodeSpace(const Point& worldPoint) const {
    return worldToNodeTransform().apply(worldPoint);
}

Point Node::convertToWorldSpace(const Point& nodePoint) const {
    return nodeToWorldTransform().apply(nodePoint);
}

// With size 100 x 50 and a centred anchor, a world point on the node's lower-left corner gives
// (-50, -25).
Point Node::convertToNodeSpaceAR(const Point& worldPoint) const {
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Point Node::convertToWorldSpaceAR(const Point& nodePoint) const {
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

Point Node::convertTouchToNodeSpace(const Touch* touch) const {
    return touch ? convertToNodeSpace(touch->getLocation()) : Point();
}

Point Node::convertTouchToNodeSpaceAR(const Touch* touch) const {
    return touch ? convertToNodeSpaceAR(touch->getLocation()) : Point();
}

// Only the node's own content size counts; children reaching beyond it don't enlarge the
// rectangle.
Rect Node::boundingBox() const {
    return nodeToParentTransform().apply(Rect(0, 0, contentSize_.width, contentSize_.height));
}

}  // namespace engine
