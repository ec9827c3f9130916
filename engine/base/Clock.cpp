/*
 * Supplies time to the whole process through one installed Clock, kept in g_clock under a mutex
 * and created as a SystemClock on first use. Wall time is split into whole seconds and
 * microseconds, while monotonic time is a plain number of seconds. VirtualClock derives both from
 * one elapsed counter, so advance moves them together and setWallStart shifts only the wall time.
 */
#include "engine/base/Clock.h"

#include <chrono>
#include <cmath>
#include <mutex>

namespace engine {

namespace {
std::mutex g_clockMutex;
std::shared_ptr<Clock> g_clock;

std::shared_ptr<Clock> current() {
    std::lock_guard<std::mutex> lock(g_clockMutex);
    if (!g_clock) g_clock = std::make_shared<SystemClock>();
    return g_clock;
}

// Splits with floor, so the microseconds stay non-negative even before the epoch: -0.25 becomes -1
// second and 750000 microseconds.
WallTime fromSeconds(double seconds) {
    WallTime t;
    double whole = std::floor(seconds);
    t.seconds = static_cast<int64_t>(whole);
    t.microseconds = static_cast<int64_t>(std::llround((seconds - whole) * 1e6));
    // Rounding can reach a full second: 1.9999997 first gives 1 second and 1000000 microseconds,
    // which carries to 2 and 0.
    if (t.microseconds >= 1000000) {
        t.seconds += 1;
        t.microseconds -= 1000000;
    }
    return t;
}
}  // namespace

double Clock::wallSeconds() const {
    WallTime t = wallTime();
    return static_cast<double>(t.seconds) + static_cast<double>(t.microseconds) / 1e6;
}

int64_t Clock::wallMilliseconds() const {
    WallTime t = wallTime();
    // Integer division drops what is below a millisecond: 5 seconds and 1999 microseconds give
    // 5001.
    return t.seconds * 1000 + t.microseconds / 1000;
}

Clock& Clock::get() {
    // The shared pointer stays alive in g_clock until the next install; callers use it at once.
    return *current();
}

void Clock::install(std::shared_ptr<Clock> clock) {
    std::lock_guard<std::mutex> lock(g_clockMutex);
    g_clock = clock ? std::move(clock) : std::make_shared<SystemClock>();
}

WallTime SystemClock::wallTime() const {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
    WallTime t;
    t.seconds = micros / 1000000;
    t.microseconds = micros % 1000000;
    return t;
}

double SystemClock::monotonicSeconds() const {
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double>(now).count();
}

VirtualClock::VirtualClock(double wallStartSeconds) : wallStart_(wallStartSeconds) {}

WallTime VirtualClock::wallTime() const { return fromSeconds(wallStart_.load() + elapsed_.load()); }

double VirtualClock::monotonicSeconds() const { return elapsed_.load(); }

void VirtualClock::advance(double seconds) {
    // The load and the store are separate steps, so this relies on a single writing thread. Zero
    // and negative steps are ignored, which keeps monotonic time from going back.
    if (seconds > 0) elapsed_ = elapsed_.load() + seconds;
}

void VirtualClock::setWallStart(double wallStartSeconds) { wallStart_ = wallStartSeconds; }

}  // namespace engine
