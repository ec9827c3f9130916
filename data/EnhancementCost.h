#pragma once

class SystemConfig;

// What an enhancement costs in gold. The combine screens' preview and the emulated server both take
// it from here, so the player is charged the price shown.
enum class EnhancementKind {
    Equipment,
    Skill,
};

// Gold for enhancing a card of `level` with `materials` material cards, from the global parameters
// (SystemConfig::current() when none are given):
// - equipment: expf(level / equipConsumedCoin1) x equipConsumedCoin2 / equipConsumedCoin3 x materials in
//   single precision, truncated, then rounded half up to tens;
// - skill: level x skillConsumedCoin x materials.
// Costs past the int range saturate; no materials, or a negative level or count, cost 0.
int enhancementCost(EnhancementKind kind, int level, int materials, const SystemConfig* config = nullptr);
