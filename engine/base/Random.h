#pragma once

#include <cstdint>
#include <mutex>
#include <random>

namespace engine {

// The one source of engine randomness (random dictionary entries, the game's stand-ins for the C
// library's generators). Tests seed it so runs repeat.
class Random {
public:
    static Random& shared();

    void seed(uint64_t value);
    uint32_t nextU32();
    // Uniform in [0, 1).
    double nextDouble();
    // Uniform in [0, bound); 0 when bound is 0.
    uint32_t below(uint32_t bound);

private:
    Random();
    std::mutex mutex_;
    std::mt19937_64 engine_;
};

}  // namespace engine
