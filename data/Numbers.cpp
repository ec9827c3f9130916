/*
 * Handles doubles outside int's range before casting.
 */
#include "data/Numbers.h"

#include <climits>
#include <cmath>

int truncateToInt(double value) {
    // NaN fails both comparisons below and would reach the cast.
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(value);
}
