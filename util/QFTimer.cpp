#include "util/QFTimer.h"

#include <algorithm>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"

QFTimer* QFTimer::create(float tickInterval) {
    return engine::createObject<QFTimer>(tickInterval);
}

bool QFTimer::init(float tickInterval) {
    tickInterval_ = tickInterval;
    return true;
}

QFTimer::~QFTimer() {
    // The scheduler retains what it schedules, so by now nothing is scheduled for this object.
    timers_.clear();
}

void QFTimer::start() {
    if (started_) return;
    started_ = true;
    engine::Director::getInstance()->getScheduler()->scheduleSelector(schedule_selector(QFTimer::onTick),
                                                                      this, tickInterval_, false);
}

void QFTimer::stop() {
    ++stops_;
    timers_.clear();
    if (!started_) return;
    started_ = false;
    engine::Director::getInstance()->getScheduler()->unscheduleSelector(schedule_selector(QFTimer::onTick),
                                                                        this);
}

void QFTimer::reset() {
    timers_.clear();
}

void QFTimer::timer(std::function<void()> function, int interval, int repeat, int id) {
    timers_.push_back(Item{id, interval, interval, repeat, std::move(function)});
}

void QFTimer::remove(int id) {
    timers_.erase(
        std::remove_if(timers_.begin(), timers_.end(), [id](const Item& item) { return item.id == id; }),
        timers_.end());
}

std::size_t QFTimer::timerCount(int id) const {
    return static_cast<std::size_t>(
        std::count_if(timers_.begin(), timers_.end(), [id](const Item& item) { return item.id == id; }));
}

void QFTimer::update() {
    if (timers_.empty()) return;
    std::vector<std::function<void()>> due;
    for (std::size_t i = 0; i < timers_.size();) {
        Item& item = timers_[i];
        const int before = item.countdown;
        item.countdown = before - 1;
        if (before < 2) {
            due.push_back(item.function);
            const int repeat = item.repeat;
            if (repeat > 0) item.repeat = repeat - 1;  // a repeat of 0 or less never ends
            if (repeat == 1) {
                timers_.erase(timers_.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            item.countdown = item.interval;
        }
        ++i;
    }
    // A called function may stop the timer or drop its last owner: the timer stays alive for the
    // pass, and once stopped it calls nothing more of what it collected.
    engine::Retained<QFTimer> self(this);
    const unsigned stopsBefore = stops_;
    for (const auto& function : due) {
        if (stops_ != stopsBefore) break;
        if (function) function();
    }
}

void QFTimer::onTick(float /*dt*/) {
    update();
}
