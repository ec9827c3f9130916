/*
 * Hands out numbers from one 64-bit Mersenne Twister, taking the mutex around each draw or reseed
 * so threads cannot interleave inside the generator.
 */
#include "engine/base/Random.h"

namespace engine {

Random::Random() : engine_(0x5eedULL) {}

Random& Random::shared() {
    static Random random;
    return random;
}

void Random::seed(uint64_t value) {
    std::lock_guard<std::mutex> lock(mutex_);
    engine_.seed(value);
}

uint32_t Random::nextU32() {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<uint32_t>(engine_() >> 32);
}

double Random::nextDouble() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Shifting by 11 keeps 53 bits, the precision of a double, so the largest result is (2^53 - 1)
    // / 2^53, still below 1.
    return static_cast<double>(engine_() >> 11) * (1.0 / 9007199254740992.0);
}

uint32_t Random::below(uint32_t bound) {
    if (bound == 0) return 0;
    std::lock_guard<std::mutex> lock(mutex_);
    std::uniform_int_distribution<uint32_t> dist(0, bound - 1);
    return dist(engine_);
}

}  // namespace engine
