#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace engine {

struct WallTime {
    int64_t seconds = 0;       // since 1970-01-01 UTC
    int64_t microseconds = 0;  // 0..999999
};

// The one source of time. Nothing else reads the system clock; tests install a virtual clock.
class Clock {
public:
    virtual ~Clock() = default;
    virtual WallTime wallTime() const = 0;
    // Seconds since an arbitrary start, never going back.
    virtual double monotonicSeconds() const = 0;

    double wallSeconds() const;
    int64_t wallMilliseconds() const;

    static Clock& get();
    // Installs a clock for the whole process (null restores the system clock).
    static void install(std::shared_ptr<Clock> clock);
};

class SystemClock : public Clock {
public:
    WallTime wallTime() const override;
    double monotonicSeconds() const override;
};

// Advances only when told: the host steps it by its frame interval, tests by their chosen dt.
class VirtualClock : public Clock {
public:
    explicit VirtualClock(double wallStartSeconds = 1700000000.0);
    WallTime wallTime() const override;
    double monotonicSeconds() const override;
    void advance(double seconds);
    void setWallStart(double wallStartSeconds);

private:
    std::atomic<double> wallStart_;
    std::atomic<double> elapsed_{0.0};  // read by worker threads, written by the main thread
};

}  // namespace engine
