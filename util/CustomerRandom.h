#pragma once

#include <cstdint>

#include "engine/base/Object.h"

// The game's reproducible generator: seed * 214013 + 2531011 modulo 2^32, 15-bit outputs. Both peers
// of a fight draw the same numbers from the same seed, so the sequence must never change.
class CustomerRandom : public engine::Object {
public:
    CustomerRandom() = default;

    // Written directly by users (the current time, a fight's shared key).
    uint32_t seed = 1;

    // Bits 16..30 of the advanced state: 0..32767.
    int rand_int();
    // b when a == b (no advance); else a + rand_int() % (b - a), the remainder keeping the dividend's
    // sign, so b < a gives [a, 2a - b - 1]. Wraps like 32-bit ints instead of overflowing.
    int rand_int(int a, int b);
    // rand_int(0, n).
    int rand_int(int n);
    // The 15-bit value / 32767 in single precision: 0.0 to 1.0, both included.
    float rand_float();
    // a when a == b (no advance); else a + rand_float() * (b - a) in single precision.
    float rand_float(float a, float b);
};

// Stand-ins for the C library's lrand48 and arc4random, drawn from engine::Random so that tests can
// seed them. lrand48: 0 .. 2^31 - 1; arc4random: any 32-bit value.
long rilo_lrand48();
uint32_t rilo_arc4random();
// An index 0 .. n - 1 from rilo_lrand48(): int(draw x 2^-31 x n), in double precision (in single
// precision the largest draws round up to 1 and index past the end). 0 when n is 0 or less.
int rilo_lrand48Index(int n);
