/*
 * Routes touches to delegates by claim. A touch that begins is offered down the delegate list, the
 * id of an accepted touch is stored in the delegate's item, and later events go only to items
 * holding that id. touches_ maps the ids in progress to their Touch objects, and moves, ends or
 * cancels for an id without an entry are ignored. Switching dispatch off owes cancels for the
 * touches still in that map; endPass pays them once depth_ shows that no dispatch is running.
 */
#include "engine/core/TouchDispatcher.h"

#include <algorithm>

#include "engine/base/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"

namespace engine {

namespace {

bool hasClaim(const std::vector<int>& ids, int id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

void dropClaim(std::vector<int>& ids, int id) {
    ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
}

}  // namespace

TouchDispatcher::TouchDispatcher() {
    event_ = new Event();
    event_->release();  // the handle keeps the only reference
}

TouchDispatcher::~TouchDispatcher() {
    touches_.clear();
    delegates_.clear();
}

void TouchDispatcher::addTargetedDelegate(TouchDelegate* delegate, int priority, bool swallowsTouches) {
    Claim claim;
    claim.swallows = swallowsTouches;
    delegates_.add(delegate, priority, claim);
}

void TouchDispatcher::removeDelegate(TouchDelegate* delegate) {
    delegates_.remove(delegate);
}

void TouchDispatcher::removeAllDelegates() {
    delegates_.removeAll();
}

void TouchDispatcher::setPriority(int priority, TouchDelegate* delegate) {
    delegates_.setPriority(delegate, priority);
}

std::vector<TouchDelegate*> TouchDispatcher::claimersOf(int touchId) const {
    std::vector<TouchDelegate*> out;
    for (const auto& item : delegates_.items())
        if (!item->removed && hasClaim(item->extra.touchIds, touchId)) out.push_back(item->delegate);
    return out;
}

bool TouchDispatcher::priorityOf(const TouchDelegate* delegate, int& priority) const {
    const auto* item = delegates_.find(const_cast<TouchDelegate*>(delegate));
    if (!item) return false;
    // While an item is marked as moving, the priority it was asked to take is reported, not the
    // one it is leaving.
    priority = item->moving ? item->newPriority : item->priority;
    return true;
}

void TouchDispatcher::setDispatchEvents(bool dispatch) {
    bool wasOn = dispatchEvents_;
    dispatchEvents_ = dispatch;
    // Only a change from on to off owes cancels. From inside a callback depth_ is above zero, so
    // they wait for the outermost dispatch to finish.
    if (wasOn && !dispatch) {
        cancelPending_ = true;
        if (depth_ == 0) endPass();
    }
}

void TouchDispatcher::touchesBegan(const TouchPoints& touches) {
    dispatch(Phase::Began, touches);
}
void TouchDispatcher::touchesMoved(const TouchPoints& touches) {
    dispatch(Phase::Moved, touches);
}
void TouchDispatcher::touchesEnded(const TouchPoints& touches) {
    dispatch(Phase::Ended, touches);
}
void TouchDispatcher::touchesCancelled(const TouchPoints& touches) {
    dispatch(Phase::Cancelled, touches);
}

void TouchDispatcher::dispatch(Phase phase, const TouchPoints& touches) {
    if (!dispatchEvents_) return;
    Retained<TouchDispatcher> self(this);  // a callback may reset the director
    const GLView* view = Director::getInstance()->getOpenGLView();
    ++depth_;
    delegates_.lock();
    for (const auto& [id, pixel] : touches) {
        // Leaves the loop instead of returning, so that the unlock, the depth count and endPass
        // below still take place.
        if (!dispatchEvents_) break;
        // Without a view, frame pixels are used as design points unchanged.
        Point design = view ? view->convertToDesign(pixel) : pixel;
        double now = Clock::get().monotonicSeconds();
        auto found = touches_.find(id);
        if (phase == Phase::Began) {
            // A begin for a touch still in progress: its end was lost, so the old one is cancelled.
            if (found != touches_.end()) {
                // The handle keeps the old touch alive past the erase. Erasing first means that
                // callbacks no longer find it in progress and cannot have it cancelled a second
                // time.
                Retained<Touch> old = found->second;
                touches_.erase(found);
                deliver(Phase::Cancelled, old.get());
            }
            Retained<Touch> touch(new Touch());
            touch->release();
            touch->setTouchInfo(id, pixel, design, now);
            // Stored before the offer, so that if a callback switches dispatch off, cancelAll
            // finds this touch and can reach the delegates that had already claimed it.
            touches_[id] = touch;
            offer(touch.get());
            continue;
        }
        if (found == touches_.end()) continue;  // never began here, or cancelled by the switch
        Retained<Touch> touch = found->second;
        touch->moveTo(pixel, design, now);
        if (phase != Phase::Moved) touches_.erase(found);
        deliver(phase, touch.get());
    }
    delegates_.unlock();
    --depth_;
    if (depth_ == 0) endPass();
}

// Several delegates can claim one touch until a swallowing one does. If A, B and C would all
// accept and only B swallows, A and B get the id and C is not asked.
void TouchDispatcher::offer(Touch* touch) {
    const auto& items = delegates_.items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!dispatchEvents_) return;
        Delegates::Item& item = *items[i];
        if (item.removed) continue;
        Retained<Object> keep = item.holder;
        bool claimed = item.delegate->ccTouchBegan(touch, event_.get());
        if (!claimed) continue;
        // A delegate that removed itself during the call claims nothing, so it gets no end.
        if (!item.removed) item.extra.touchIds.push_back(touch->getID());
        // Swallowing holds even when the delegate has just removed itself: the touch goes no
        // further down the list.
        if (item.extra.swallows) return;
    }
}

// Sends one event to the delegates that claimed the touch. Cancels go out even with dispatch
// switched off, because cancelAll runs in just that state.
void TouchDispatcher::deliver(Phase phase, Touch* touch) {
    const int id = touch->getID();
    const auto& items = delegates_.items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Switched off mid-way: the claimers not reached yet get their cancel from endPass.
        if (!dispatchEvents_ && phase != Phase::Cancelled) return;
        Delegates::Item& item = *items[i];
        if (item.removed || !hasClaim(item.extra.touchIds, id)) continue;
        // Dropped before the callback, so a nested dispatch cannot deliver a second end or cancel
        // for this claim, and a claim made during the callback on a new touch with the same id is
        // kept.
        if (phase != Phase::Moved) dropClaim(item.extra.touchIds, id);
        Retained<Object> keep = item.holder;
        if (phase == Phase::Moved)
            item.delegate->ccTouchMoved(touch, event_.get());
        else if (phase == Phase::Ended)
            item.delegate->ccTouchEnded(touch, event_.get());
        else
            item.delegate->ccTouchCancelled(touch, event_.get());
    }
}

// Runs when the outermost dispatch is over (or at once when idle): the cancels owed by a switch-off,
// then the registrations that waited.
void TouchDispatcher::endPass() {
    Retained<TouchDispatcher> self(this);
    // A cancel callback may switch dispatch on and off again. With depth_ raised that only sets
    // the flag, and the loop then makes another round.
    while (cancelPending_) {
        cancelPending_ = false;
        ++depth_;
        delegates_.lock();
        cancelAll();
        delegates_.unlock();
        --depth_;
    }
}

void TouchDispatcher::cancelAll() {
    std::map<int, Retained<Touch>> touches;
    // The swap leaves an empty map for touches that begin during these callbacks, so the loop
    // neither cancels them nor has its iteration disturbed.
    touches.swap(touches_);
    for (auto& entry : touches) deliver(Phase::Cancelled, entry.second.get());
}

}  // namespace engine
