/*
 * Pins how truncateToInt turns a double into an int: it drops the fraction, stops at the int
 * limits and gives 0 for NaN.
 */
#include "data/Numbers.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>

namespace {

TEST(TruncateToIntTest, TruncatesTowardZeroAndSaturates) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        int expected;
    } cases[] = {
        {0.0, 0},
        {-0.0, 0},
        {2.9, 2},
        {-2.9, -2},
        {0.999999, 0},
        {-0.999999, 0},
        {2147483646.9, 2147483646},
        {2147483647.0, INT_MAX},
        {2147483648.0, INT_MAX},
        {1e20, INT_MAX},
        {inf, INT_MAX},
        {-2147483648.0, INT_MIN},
        {-2147483648.9, INT_MIN},
        {-1e20, INT_MIN},
        {-inf, INT_MIN},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {-std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(truncateToInt(c.value), c.expected) << c.value;
}

TEST(TruncateToIntTest, EqualsACastInsideTheRange) {
    // The values stay inside the int range because a static_cast from a double beyond it is
    // undefined behaviour; the halves near 1e9 are exact in a double.
    for (double value : {1.5, -1.5, 123456.75, -98765.25, 1e9 + 0.5, -1e9 - 0.5}) {
        EXPECT_EQ(truncateToInt(value), static_cast<int>(value)) << value;
    }
}

}  // namespace
