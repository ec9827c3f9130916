/*
 * Measures seconds from a first reading that all callers share through one atomic; a reset makes
 * the next call take a new one.
 */
#include "ui/particles/ParticleClock.h"

#include <atomic>
#include <cstdint>

#include "engine/base/Clock.h"

namespace PPLib {

namespace {
constexpr int64_t kUnset = INT64_MIN;
std::atomic<int64_t> g_firstSeconds{kUnset};
}  // namespace

double particleClock() {
    const engine::WallTime now = engine::Clock::get().wallTime();
    int64_t first = g_firstSeconds.load();
    if (first == kUnset) {
        // Of several racing first calls one stores its second; the others receive that value in
        // expected.
        int64_t expected = kUnset;
        first = g_firstSeconds.compare_exchange_strong(expected, now.seconds) ? now.seconds : expected;
    }
    return static_cast<double>(now.seconds - first) + static_cast<double>(now.microseconds) / 1000000.0;
}

void resetParticleClock() {
    g_firstSeconds.store(kUnset);
}

}  // namespace PPLib
