#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Object.h"

namespace engine {

class Node;
class Scheduler;
class TouchDispatcher;

// Holds on the touch dispatch: while any hold is alive the dispatcher delivers nothing
// (TouchDispatcher::setDispatchEvents(false)); when the last one ends, dispatch comes back on.
// This is the one way to switch touches off for a while, so that they always come back:
//   - the holder releases it (releaseHold, releaseOwner, releaseAll);
//   - its owner node leaves the running scene (checked every frame; layers of the screen kit also
//     release theirs at once in onExit and cleanup);
//   - its fallback of maxSeconds runs out on the engine's clock (logged as a warning).
// The owner is retained while its hold lives. Main thread only; the director owns one.
class TouchHolds : public Object {
public:
    using HoldId = uint64_t;

    // Both belong to the director, which outlives its holds.
    TouchHolds(TouchDispatcher* dispatcher, Scheduler* scheduler);
    ~TouchHolds() override;

    // Switches dispatch off until the hold ends. `owner` may be null (then only a release or the
    // fallback ends it); `reason` names the hold in the fallback's log line.
    HoldId hold(Node* owner, float maxSeconds, const std::string& reason = std::string());
    // Unknown or ended ids are ignored.
    void releaseHold(HoldId id);
    // Every hold of that owner.
    void releaseOwner(const Node* owner);
    // Every hold; dispatch is switched on even when none was alive (the places that used to switch
    // touch on by hand call this).
    void releaseAll();

    bool isHeld() const { return !holds_.empty(); }
    std::size_t count() const { return holds_.size(); }
    bool isHolding(HoldId id) const;

    // The per-frame check while holds are alive: owners that left and fallbacks that ran out.
    void check(float dt);

private:
    struct Hold {
        HoldId id = 0;
        Retained<Node> owner;
        bool hasOwner = false;
        double deadline = 0;
        std::string reason;
    };

    void changed(bool wasHeld);

    TouchDispatcher* dispatcher_;
    Scheduler* scheduler_;
    std::vector<Hold> holds_;
    HoldId nextId_ = 1;
    bool scheduled_ = false;
};

}  // namespace engine
