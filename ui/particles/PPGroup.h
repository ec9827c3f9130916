#pragma once

#include <vector>

#include "engine/base/Object.h"
#include "ui/particles/PPNode.h"
#include "util/QFTimer.h"

namespace PPLib {

// Particle nodes (or groups) started and stopped together. Items of the start set are started
// by the group; items of the other set are only stopped by it. Items are retained while in a set.
class PPGroup : public engine::Object, public PPNodeProtocol {
public:
    // Delayed starts wait this many seconds a tick.
    static constexpr float kDelayTick = 1.0f;

    static PPGroup* create();
    PPGroup() = default;
    ~PPGroup() override;
    bool init();

    // Moves the item into the start set (startWithGroup) or the other set; null is ignored.
    void addItem(PPNodeProtocol* item, bool startWithGroup);
    void removeItem(PPNodeProtocol* item);

    // Stops (or slow-stops, with use-slow-stop-on-start) every item, then starts the start set.
    void start() override;
    void stop() override;
    // Starts after ticks x 1 s.
    void delayStart(int ticks) override;
    void slowStop() override;
    engine::Object* getCCObject() override { return this; }

    bool isUseSlowStopOnStart() const { return useSlowStopOnStart_; }
    void setUseSlowStopOnStart(bool use) { useSlowStopOnStart_ = use; }
    const std::vector<PPNodeProtocol*>& getStartSet() const { return startSet_; }
    const std::vector<PPNodeProtocol*>& getOtherSet() const { return otherSet_; }

private:
    template <typename Call>
    void forEachItem(bool otherSetToo, Call&& call);
    bool take(std::vector<PPNodeProtocol*>& set, PPNodeProtocol* item);

    std::vector<PPNodeProtocol*> startSet_;
    std::vector<PPNodeProtocol*> otherSet_;
    bool useSlowStopOnStart_ = false;
    engine::Retained<QFTimer> timer_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace PPLib
