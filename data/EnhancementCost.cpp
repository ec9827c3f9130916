/*
 * Prices an enhancement in gold: skill costs grow linearly with the level, equipment costs
 * exponentially.
 */
#include "data/EnhancementCost.h"

#include <climits>
#include <cmath>
#include <cstdint>

#include "data/Numbers.h"
#include "data/SystemConfig.h"

namespace {

int saturate(int64_t value) {
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace

int enhancementCost(EnhancementKind kind, int level, int materials, const SystemConfig* config) {
    if (!config) config = SystemConfig::current();
    if (level < 0 || materials <= 0) return 0;
    if (kind == EnhancementKind::Skill)
        return saturate(static_cast<int64_t>(level) * config->skillConsumedCoin * materials);

    // At level 0 the exponential is 1, so equipment still has a price where a skill costs nothing.
    float w = expf(static_cast<float>(level) / config->equipConsumedCoin1);
    w = w * config->equipConsumedCoin2;
    w = w / config->equipConsumedCoin3;
    w = w * static_cast<float>(materials);
    const int64_t whole = truncateToInt(w);
    // Rounds by the last digit: 1234 becomes 1230 and 1235 becomes 1240.
    const int64_t rounded = whole / 10 * 10 + (whole % 10 >= 5 ? 10 : 0);
    return saturate(rounded);
}
