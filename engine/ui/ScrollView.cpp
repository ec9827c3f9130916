/*
 * Pans and zooms a container node behind a view rectangle by changing the container's position and
 * scale. Touch handlers, offset and zoom setters and the per-frame animation step all move it
 * through applyOffset, which then calls offsetChanged. The claimed touches in touches_ decide the
 * gesture: one drags, two pinch, and when the last one leaves, relocateContainer animates the
 * content back inside its limits. A new touch or an unanimated setter stops a running animation.
 * initWithViewSize has to succeed first, because the offset, limit and zoom code reads container_
 * directly.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Director.h"
#include "engine/core/TouchDispatcher.h"
#include "engine/render/Matrix.h"
#include "engine/scene/ClippingNode.h"

namespace engine {

namespace {

// Below this finger distance the ratio in ccTouchMoved would explode or divide by zero, so the
// pinch is measured afresh instead.
constexpr float kMinZoomDistance = 1e-3f;
constexpr std::size_t kMaxTouches = 2;

// Fast at first, flat at the end: t = 0.5 already gives 0.75.
float easeOut(float t) {
    return 1.0f - (1.0f - t) * (1.0f - t);
}

}  // namespace

ScrollView* ScrollView::create() {
    return create(Size(200, 200), nullptr);
}

ScrollView* ScrollView::create(const Size& viewSize, Node* container) {
    return createObjectWith<ScrollView>(&ScrollView::initWithViewSize, viewSize, container);
}

bool ScrollView::init() {
    return initWithViewSize(Size(200, 200), nullptr);
}

bool ScrollView::initWithViewSize(const Size& viewSize, Node* container) {
    if (!Layer::init()) return false;
    // The container comes before anything that touches offset or zoom. From here on container_ is
    // never null, since setContainer ignores null.
    setContainer(container ? container : Node::create());
    setViewSize(viewSize);
    setTouchEnabled(true);
    return true;
}

ScrollView::~ScrollView() {
    // Gives back the reference taken in setContainer; the pointer is still null if init failed
    // early.
    if (container_) container_->release();
}

void ScrollView::setViewSize(const Size& size) {
    viewSize_ = Size(std::max(0.0f, size.width), std::max(0.0f, size.height));
    // Calls Node's version on purpose: this class's own setContentSize would resize the container
    // instead. The current offset is left as it is, even if the new size changes the limits.
    Node::setContentSize(viewSize_);
}

void ScrollView::setContainer(Node* container) {
    if (!container || container == container_) return;
    if (container_) {
        // The old container is detached while our reference still holds it, and released only
        // afterwards.
        Layer::removeChild(container_, true);
        container_->release();
    }
    container_ = container;
    container_->retain();
    container_->ignoreAnchorPointForPosition(false);
    // With the anchor at the lower-left corner, the position is the content offset itself and
    // scaling grows from that corner. The limit and pivot arithmetic depends on both.
    container_->setAnchorPoint(Point(0, 0));
    Layer::addChild(container_, 0, Node::kInvalidTag);
}

void ScrollView::setContentSize(const Size& size) {
    // Layer::init sizes the layer before there is a container.
    if (!container_) {
        Node::setContentSize(size);
        return;
    }
    container_->setContentSize(Size(std::max(0.0f, size.width), std::max(0.0f, size.height)));
}

const Size& ScrollView::getContainerSize() const {
    return container_->getContentSize();
}

void ScrollView::addChild(Node* child, int zOrder, int tag) {
    // The container itself, and children added before it exists, belong to the layer. Other
    // children go into the container, so they scroll and zoom with it.
    if (child == container_ || !container_) {
        Layer::addChild(child, zOrder, tag);
        return;
    }
    container_->addChild(child, zOrder, tag);
}

Point ScrollView::getContentOffset() const {
    return container_->getPosition();
}

Point ScrollView::maxContainerOffset() const {
    // Content shorter than the view: both y limits show its top.
    return Point(0.0f, std::max(minContainerOffset().y, 0.0f));
}

// With a view 200 high, content 500 high gives y = -300 at scale 1 and -800 at scale 2. Content
// 120 high gives y = 80, which maxContainerOffset then returns too.
Point ScrollView::minContainerOffset() const {
    const Size& content = container_->getContentSize();
    float scale = container_->getScale();
    float x = viewSize_.width - content.width * scale;
    float y = viewSize_.height - content.height * scale;
    // Content narrower than the view: both x limits show its left edge.
    return Point(std::min(x, 0.0f), y);
}

// On both axes min is no greater than max, so the result lies within the limits whichever bound is
// applied first.
Point ScrollView::clampOffset(const Point& offset) const {
    Point min = minContainerOffset();
    Point max = maxContainerOffset();
    return Point(std::max(min.x, std::min(max.x, offset.x)), std::max(min.y, std::min(max.y, offset.y)));
}

void ScrollView::setContentOffset(const Point& offset, bool animated) {
    if (animated) {
        setContentOffsetInDuration(offset, kBounceDuration);
        return;
    }
    // Otherwise the next update would overwrite the offset set here.
    stopAnimation();
    applyOffset(offset);
}

void ScrollView::setContentOffsetInDuration(const Point& offset, float duration) {
    // The target scale is the current one, so a zoom still being animated freezes where it is.
    startAnimation(offset, getZoomScale(), duration);
}

void ScrollView::applyOffset(const Point& offset) {
    // Equal offsets stop here, so layout and delegate run only on a real change. The position is
    // set before the hook, which lets listeners read the new offset.
    if (container_->getPosition() == offset) return;
    container_->setPosition(offset);
    offsetChanged();
}

void ScrollView::offsetChanged() {
    if (delegate_) delegate_->scrollViewDidScroll(this);
}

float ScrollView::getZoomScale() const {
    return container_->getScale();
}

void ScrollView::setMinScale(float scale) {
    // Only stored: the current zoom is not adjusted until something zooms again.
    minScale_ = scale;
}

void ScrollView::setMaxScale(float scale) {
    maxScale_ = scale;
}

float ScrollView::clampScale(float scale) const {
    // The minimum is applied last and wins if the two limits cross. With the default limits of 1
    // and 1 every request becomes 1, so zooming needs wider limits first.
    return std::max(minScale_, std::min(maxScale_, scale));
}

void ScrollView::setZoomScale(float scale, bool animated) {
    if (animated) {
        setZoomScaleInDuration(scale, kBounceDuration);
        return;
    }
    stopAnimation();
    applyZoom(clampScale(scale), Point(viewSize_.width / 2.0f, viewSize_.height / 2.0f));
    // Outside a pinch the content is put back within its new limits at once.
    if (touches_.empty()) applyOffset(clampOffset(getContentOffset()));
}

// Works out the final offset up front, then animates scale and offset together. In a view 200 wide
// at offset 0, going from scale 1 to 2 keeps content point 100 at the centre: 100 - 100 x 2 =
// -100.
void ScrollView::setZoomScaleInDuration(float scale, float duration) {
    float target = clampScale(scale);
    // Where the content would sit after zooming about the view's centre, kept within the limits.
    Point centre(viewSize_.width / 2.0f, viewSize_.height / 2.0f);
    float current = getZoomScale();
    Point content = current != 0.0f ? (centre - getContentOffset()) / current : Point();
    float saved = current;
    // clampOffset reads the container's scale, so the target is set briefly to get the limits that
    // will hold at the end. It is put back before any callback could see it.
    container_->setScale(target);
    Point offset = clampOffset(centre - content * target);
    container_->setScale(saved);
    startAnimation(offset, target, duration);
}

// With the pivot at 50, offset -50 and scale 1, the content point is 100; at scale 2 the offset
// becomes 50 - 200 = -150. The zoom callback runs before the offset moves, so a delegate still
// reads the old offset there.
void ScrollView::applyZoom(float scale, const Point& pivotInView) {
    float current = getZoomScale();
    if (scale == current) return;
    // The content point under the pivot stays under it.
    Point content = current != 0.0f ? (pivotInView - getContentOffset()) / current : Point();
    container_->setScale(scale);
    if (delegate_) delegate_->scrollViewDidZoom(this);
    applyOffset(pivotInView - content * scale);
}

void ScrollView::startAnimation(const Point& offset, float scale, float duration) {
    // Written as a negation so that NaN also takes the immediate path. It keeps update from
    // dividing by zero.
    if (!(duration > 0.0f)) {
        stopAnimation();
        container_->setScale(scale);
        applyOffset(offset);
        return;
    }
    animation_.active = true;
    animation_.elapsed = 0;
    animation_.duration = duration;
    // Starting from the present offset and scale lets a new animation replace a running one
    // without a jump.
    animation_.fromOffset = getContentOffset();
    animation_.toOffset = offset;
    animation_.fromScale = getZoomScale();
    animation_.toScale = scale;
    scheduleUpdate();
}

void ScrollView::stopAnimation() {
    if (!animation_.active) return;
    animation_.active = false;
    unscheduleUpdate();
}

void ScrollView::update(float dt) {
    if (!animation_.active) return;
    Retained<ScrollView> self(this);  // a delegate may remove the view
    animation_.elapsed += dt;
    float t = std::min(1.0f, animation_.elapsed / animation_.duration);
    // Scale and offset share k, so a zoom whose target was not clamped keeps its centre fixed all
    // the way. Halfway in time, an offset going from -400 to -300 stands at -325.
    float k = t >= 1.0f ? 1.0f : easeOut(t);
    float scale = animation_.fromScale + (animation_.toScale - animation_.fromScale) * k;
    Point offset = animation_.fromOffset + (animation_.toOffset - animation_.fromOffset) * k;
    if (t >= 1.0f) {
        scale = animation_.toScale;
        offset = animation_.toOffset;
        // Stopped before the callbacks below, so an animation that a delegate starts from one of
        // them is not cancelled here. The exact targets replace the interpolated values, which may
        // be off by rounding.
        stopAnimation();
    }
    if (scale != getZoomScale()) {
        container_->setScale(scale);
        if (delegate_) delegate_->scrollViewDidZoom(this);
    }
    applyOffset(offset);
}

void ScrollView::relocateContainer(bool animated) {
    Point target = clampOffset(getContentOffset());
    // A release inside the limits starts no animation.
    if (target == getContentOffset()) return;
    setContentOffset(target, animated);
}

// --- drawing ---

void ScrollView::visit() {
    if (!isVisible()) return;
    if (viewSize_.width <= 0.0f || viewSize_.height <= 0.0f) return;
    // The view rectangle where the current target sees it: the model-view maps the parent's points
    // to the target's points, which is what the scissor takes.
    const Mat4& parentToTarget = MatrixStack::modelView().top();
    const AffineTransform toParent = nodeToParentTransform();
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    bool first = true;
    // Under rotation any corner can be the outermost, so all four are mapped: a 100 x 100 view
    // turned by 45 degrees needs a box about 141 wide.
    for (const Point& corner : {Point(0, 0), Point(viewSize_.width, 0), Point(0, viewSize_.height),
                                Point(viewSize_.width, viewSize_.height)}) {
        Point p = parentToTarget.apply(toParent.apply(corner));
        minX = first ? p.x : std::min(minX, p.x);
        maxX = first ? p.x : std::max(maxX, p.x);
        minY = first ? p.y : std::min(minY, p.y);
        maxY = first ? p.y : std::max(maxY, p.y);
        first = false;
    }
    // Each push needs its pop, so nothing may return between the two.
    scissor::push(Rect(minX, minY, maxX - minX, maxY - minY));
    Layer::visit();
    scissor::pop();
}

// --- touches ---

void ScrollView::registerWithTouchDispatcher() {
    Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, getTouchPriority(), false);
}

// Movement and finger distance are measured in the view's own units: under a parent scaled by 2, a
// world move of 20 counts as 10.
Point ScrollView::viewPoint(const Point& world) const {
    return convertToNodeSpace(world);
}

bool ScrollView::isPointInView(const Point& world) const {
    return Rect(0, 0, viewSize_.width, viewSize_.height).containsPoint(viewPoint(world));
}

// The pointer leads into touches_ and is good only until that vector changes.
ScrollView::TrackedTouch* ScrollView::tracked(int id) {
    for (auto& touch : touches_) {
        if (touch.id == id) return &touch;
    }
    return nullptr;
}

// Needs both touches. Later moves are compared with this starting point rather than with the
// previous move, so rounding does not build up.
void ScrollView::beginZoom() {
    const Point& a = touches_[0].last;
    const Point& b = touches_[1].last;
    zoomStartLength_ = (viewPoint(a) - viewPoint(b)).length();
    zoomStartScale_ = getZoomScale();
}

bool ScrollView::ccTouchBegan(Touch* touch, Event*) {
    // Already ours (the dispatcher and the owner both passed it): claimed once, handled once.
    if (tracked(touch->getID())) return true;
    if (!isVisibleWithAncestors() || touches_.size() >= kMaxTouches || !isPointInView(touch->getLocation()))
        return false;
    // A finger that lands catches the content where the animation has brought it.
    stopAnimation();
    touches_.push_back({touch->getID(), touch->getLocation()});
    if (touches_.size() == 1) {
        dragging_ = true;
        touchMoved_ = false;
    } else {
        dragging_ = false;
        beginZoom();
    }
    return true;
}

void ScrollView::ccTouchMoved(Touch* touch, Event*) {
    TrackedTouch* mine = tracked(touch->getID());
    if (!mine) return;
    Point previous = mine->last;
    Point now = touch->getLocation();
    if (now == previous) return;  // the same move a second time
    Retained<ScrollView> self(this);
    // Stored before any callback, so the same move forwarded from inside one is ignored.
    mine->last = now;

    if (touches_.size() == 1 && dragging_) {
        touchMoved_ = true;
        Point delta = viewPoint(now) - viewPoint(previous);
        if (direction_ == ScrollViewDirection::Vertical) delta.x = 0;
        if (direction_ == ScrollViewDirection::Horizontal) delta.y = 0;
        if (direction_ == ScrollViewDirection::None) delta = Point();
        Point offset = getContentOffset() + delta;
        applyOffset(bounceable_ ? offset : clampOffset(offset));
    } else if (touches_.size() == 2) {
        touchMoved_ = true;
        Point a = viewPoint(touches_[0].last);
        Point b = viewPoint(touches_[1].last);
        float length = (a - b).length();
        if (zoomStartLength_ < kMinZoomDistance) {
            // Fingers that started together: measure from the moment they part.
            zoomStartLength_ = length;
            zoomStartScale_ = getZoomScale();
            return;
        }
        // Fingers that started 100 apart at scale 1 and are now 150 apart ask for 1.5, before the
        // limits.
        applyZoom(clampScale(zoomStartScale_ * length / zoomStartLength_), (a + b) / 2.0f);
    }
}

void ScrollView::touchLeft(int id) {
    touches_.erase(
        std::remove_if(touches_.begin(), touches_.end(), [id](const TrackedTouch& t) { return t.id == id; }),
        touches_.end());
    if (touches_.size() == 1) {
        // The finger that stays drags on from where it is.
        dragging_ = true;
    } else if (touches_.empty()) {
        dragging_ = false;
        // Runs with or without bounce, since a pinch or a setter can also leave the content
        // outside its limits.
        relocateContainer(true);
    }
}

void ScrollView::ccTouchEnded(Touch* touch, Event*) {
    if (!tracked(touch->getID())) return;
    Retained<ScrollView> self(this);
    touchLeft(touch->getID());
}

void ScrollView::ccTouchCancelled(Touch* touch, Event* event) {
    // A cancelled touch also has to bring the content back. The call is virtual, so a subclass's
    // ccTouchEnded runs here.
    ccTouchEnded(touch, event);
}

void ScrollView::onExit() {
    // No end will be handled for these touches after leaving; kept, they would count against the
    // limit of two.
    touches_.clear();
    dragging_ = false;
    Layer::onExit();
}

}  // namespace engine
