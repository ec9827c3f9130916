/*
 * Pins the exact output of a small seeded generator, because the same seed must give the same
 * sequence. The state is a public field, so the tests set it directly and also read it to see
 * whether a call advanced the generator.
 */
#include "util/CustomerRandom.h"

#include <gtest/gtest.h>

#include "engine/base/Random.h"

namespace {

TEST(CustomerRandomTest, FirstValuesFromSeedOne) {
    CustomerRandom random;
    EXPECT_EQ(random.seed, 1u);
    // The first step turns 1 into 1 * 214013 + 2531011 = 2745024, and the bits above the lowest 16
    // give 41.
    EXPECT_EQ(random.rand_int(), 41);
    EXPECT_EQ(random.rand_int(), 18467);
    EXPECT_EQ(random.rand_int(), 6334);
}

TEST(CustomerRandomTest, RangesAndTheirAdvances) {
    CustomerRandom random;
    EXPECT_EQ(random.rand_int(0, 10), 1);  // 41 % 10
    EXPECT_EQ(random.seed, 1u * 214013u + 2531011u);

    const uint32_t before = random.seed;
    // An empty range returns its bound without a step, so these three calls leave the seed as it
    // was.
    EXPECT_EQ(random.rand_int(5, 5), 5);
    EXPECT_EQ(random.rand_int(0), 0);
    EXPECT_EQ(random.rand_float(2.5f, 2.5f), 2.5f);
    EXPECT_EQ(random.seed, before);

    // b < a: the remainder keeps the dividend's sign, so the value lies in [a, 2a - b - 1].
    random.seed = 1;
    // 41 % -7 is 6, so the result is 16, the top of that range.
    EXPECT_EQ(random.rand_int(10, 3), 10 + 41 % -7);
    random.seed = 1;
    EXPECT_EQ(random.rand_int(7), 41 % 7);
}

TEST(CustomerRandomTest, FloatsInSinglePrecision) {
    CustomerRandom random;
    EXPECT_EQ(random.rand_float(), 41.0f / 32767.0f);
    random.seed = 1;
    EXPECT_EQ(random.rand_float(1.0f, 3.0f), 1.0f + (41.0f / 32767.0f) * 2.0f);

    // A state whose output is 32767 gives exactly 1.0.
    random.seed = 0xF01BF641u;  // steps to 0x7FFF0000
    EXPECT_EQ(random.rand_float(), 1.0f);
}

TEST(CustomerRandomTest, SameSeedSameSequenceForAnyMix) {
    CustomerRandom a, b;
    a.seed = b.seed = 123456789u;
    for (int i = 0; i < 200; ++i) {
        switch (i % 5) {
            case 0:
                EXPECT_EQ(a.rand_int(), b.rand_int());
                break;
            case 1:
                EXPECT_EQ(a.rand_int(-50, 50), b.rand_int(-50, 50));
                break;
            case 2:
                EXPECT_EQ(a.rand_int(i), b.rand_int(i));
                break;
            case 3:
                EXPECT_EQ(a.rand_float(), b.rand_float());
                break;
            default:
                EXPECT_EQ(a.rand_float(-1.0f, 4.0f), b.rand_float(-1.0f, 4.0f));
                break;
        }
    }
    // The outputs leave out the low 16 bits of the state, so comparing the seeds is stricter than
    // comparing the values.
    EXPECT_EQ(a.seed, b.seed);
}

TEST(CustomerRandomTest, ExtremeRangesWrapInsteadOfOverflowing) {
    CustomerRandom random;
    // Spans that do not fit an int wrap to -1 and 1, as on a 32-bit device.
    EXPECT_EQ(random.rand_int(INT32_MIN, INT32_MAX), INT32_MIN);
    EXPECT_EQ(random.rand_int(INT32_MAX, INT32_MIN), INT32_MAX);
}

TEST(CustomerRandomTest, LibraryStandInsFollowTheEngineSeed) {
    engine::Random::shared().seed(99);
    const long first = rilo_lrand48();
    const uint32_t second = rilo_arc4random();
    // Both functions draw on the shared engine generator, so the second pass seeds it again and
    // calls them in the same order.
    engine::Random::shared().seed(99);
    EXPECT_EQ(rilo_lrand48(), first);
    EXPECT_EQ(rilo_arc4random(), second);
    EXPECT_GE(first, 0);
    EXPECT_LT(first, 1L << 31);
}

}  // namespace
