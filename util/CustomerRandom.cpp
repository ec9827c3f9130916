/*
 * Advances a 32-bit state once per draw and derives ranged integers and floats from it, while the
 * free functions draw from the engine's shared generator and leave that state alone.
 */
#include "util/CustomerRandom.h"

#include "engine/base/Random.h"

int CustomerRandom::rand_int() {
    seed = seed * 214013u + 2531011u;
    return static_cast<int>((seed >> 16) & 0x7FFFu);
}

int CustomerRandom::rand_int(int a, int b) {
    if (a == b) return b;
    // Unsigned subtraction wraps instead of overflowing. With a = 5 and b = 2 the span is -3, the
    // offset 0..2 and the result 5..7.
    const auto span = static_cast<int32_t>(static_cast<uint32_t>(b) - static_cast<uint32_t>(a));
    const int32_t offset = rand_int() % span;
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(offset));
}

int CustomerRandom::rand_int(int n) {
    return rand_int(0, n);
}

float CustomerRandom::rand_float() {
    return static_cast<float>(rand_int()) / 32767.0f;
}

float CustomerRandom::rand_float(float a, float b) {
    if (a == b) return a;
    return a + rand_float() * (b - a);
}

long rilo_lrand48() {
    return static_cast<long>(engine::Random::shared().nextU32() >> 1);
}

int rilo_lrand48Index(int n) {
    if (n <= 0) return 0;
    const int index = static_cast<int>(static_cast<double>(rilo_lrand48()) * (1.0 / 2147483648.0) * n);
    return index < n ? index : n - 1;
}

uint32_t rilo_arc4random() {
    return engine::Random::shared().nextU32();
}
