#pragma once

#include <functional>
#include <vector>

#include "engine/base/Object.h"

// Repeating timers counted in ticks of the engine scheduler (1 s unless the owner gives another tick).
// Ids are the callers' keys and need not be unique. Main thread only.
class QFTimer : public engine::Object {
public:
    static QFTimer* create(float tickInterval = 1.0f);
    bool init(float tickInterval = 1.0f);
    ~QFTimer() override;

    // Schedules the tick (nothing when already started).
    void start();
    // Drops every timer and unschedules the tick; due functions of a tick in progress are not called.
    void stop();
    // Drops every timer; scheduling stays as it is.
    void reset();
    // Appends a timer that fires every `interval` ticks, `repeat` times (0 or less: for ever).
    void timer(std::function<void()> function, int interval, int repeat, int id);
    // Removes every timer with the id.
    void remove(int id);
    // One tick: counts every timer down, then calls the due ones in order. Timers added by those calls
    // are first counted on the next tick. The timer is retained for the pass.
    void update();

    bool isStarted() const { return started_; }
    float getTickInterval() const { return tickInterval_; }
    std::size_t timerCount() const { return timers_.size(); }
    std::size_t timerCount(int id) const;

private:
    struct Item {
        int id;
        int interval;
        int countdown;
        int repeat;
        std::function<void()> function;
    };

    void onTick(float dt);

    std::vector<Item> timers_;
    float tickInterval_ = 1.0f;
    bool started_ = false;
    unsigned stops_ = 0;
};
