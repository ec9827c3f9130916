#pragma once

#include <map>
#include <utility>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Object.h"
#include "engine/core/DelegateList.h"
#include "engine/core/Touch.h"

namespace engine {

// Hands touches to targeted delegates, one touch at a time.
//
// Order: a new touch is offered in ascending priority; equal priorities in registration order (so
// two dialogs registered at one priority are offered in the order they registered). A delegate
// whose ccTouchBegan returns true claims the touch; a swallowing claimer hides it from the
// delegates after it, a non-swallowing one (scroll views) lets it pass on. Moves, the end and a
// cancel of a touch go to its claimers only, in the same order.
//
// Changes during a dispatch: additions and priority changes take effect after it; a delegate
// removed during it is not called again (not even for the end of a touch it claimed) and is
// released after it. A delegate that is an engine object is retained while registered and during
// each call.
//
// The dispatch switch: switching it off cancels every touch in progress (its claimers get
// ccTouchCancelled, so none waits for an end that never comes) and nothing is delivered until it
// is switched on again; touches that were in progress stay forgotten. Switched off during a
// dispatch, the dispatch stops at once and the cancels follow when it ends.
class TouchDispatcher : public Object {
public:
    using TouchPoints = std::vector<std::pair<int, Point>>;  // touch id and frame pixel (y down)

    TouchDispatcher();
    ~TouchDispatcher() override;
    bool init() { return true; }

    // Registering a delegate twice is ignored.
    void addTargetedDelegate(TouchDelegate* delegate, int priority, bool swallowsTouches);
    void removeDelegate(TouchDelegate* delegate);
    void removeAllDelegates();
    // Counts as registering again: the delegate goes after the others of that priority.
    void setPriority(int priority, TouchDelegate* delegate);
    bool hasDelegate(TouchDelegate* delegate) const { return delegates_.find(delegate) != nullptr; }
    std::size_t delegateCount() const { return delegates_.count(); }

    void setDispatchEvents(bool dispatch);
    bool isDispatchEvents() const { return dispatchEvents_; }
    // Touches between their begin and their end or cancel.
    std::size_t touchesInProgress() const { return touches_.size(); }
    // The delegates that claimed a touch in progress, in dispatch order (empty once it ended).
    std::vector<TouchDelegate*> claimersOf(int touchId) const;
    // The priority a delegate is registered at; false when it is not registered.
    bool priorityOf(const TouchDelegate* delegate, int& priority) const;

    // Entry points of the host and the tests, in frame pixels.
    void touchesBegan(const TouchPoints& touches);
    void touchesMoved(const TouchPoints& touches);
    void touchesEnded(const TouchPoints& touches);
    void touchesCancelled(const TouchPoints& touches);

private:
    enum class Phase { Began, Moved, Ended, Cancelled };
    struct Claim {
        bool swallows = false;
        std::vector<int> touchIds;  // the touches this delegate claimed
    };
    using Delegates = DelegateList<TouchDelegate, Claim>;

    void dispatch(Phase phase, const TouchPoints& touches);
    void offer(Touch* touch);
    // Sends a move, end or cancel to the claimers of the touch.
    void deliver(Phase phase, Touch* touch);
    void endPass();
    void cancelAll();

    Delegates delegates_;
    std::map<int, Retained<Touch>> touches_;
    Retained<Event> event_;
    bool dispatchEvents_ = true;
    bool cancelPending_ = false;
    int depth_ = 0;
};

}  // namespace engine
