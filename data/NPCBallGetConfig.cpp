/*
 * Chooses a configuration row by threshold and adds a random spread to its base value. Both row
 * types share one template, which takes the threshold and base columns as member pointers and
 * reads the spread from randNum. The callers differ in the section name and the columns they pass,
 * so the two tables stay independent.
 */
#include "data/NPCBallGetConfig.h"

#include <cstdint>

#include "data/Numbers.h"
#include "util/CustomerRandom.h"

namespace {

// Picks the band for x and draws its spread: base + rand_int(2 x spread) + 1 - spread.
template <typename Row>
int drawFromBands(const char* section, int x, CustomerRandom& random, int Row::*threshold, int Row::*base) {
    const engine::Dictionary* rows = GameConfig::getConfig(section);
    if (!rows) return 0;
    const Row* chosen = nullptr;
    const Row* largest = nullptr;
    for (const auto& entry : *rows) {
        const auto* row = dynamic_cast<const Row*>(entry.second);
        if (!row) continue;
        // Smallest threshold that still reaches x: with thresholds 10, 20 and 30, x = 15 takes 20,
        // while x = 40 reaches none and falls back to 30. The strict comparisons keep the row met
        // first when thresholds are equal.
        if (row->*threshold >= x && (!chosen || row->*threshold < chosen->*threshold)) chosen = row;
        if (!largest || row->*threshold > largest->*threshold) largest = row;
    }
    if (!chosen) chosen = largest;
    if (!chosen) return 0;
    const int spread = chosen->randNum;
    // The doubled spread wraps as the generator's own arithmetic does.
    const int span = static_cast<int>(static_cast<uint32_t>(spread) * 2u);
    // Drawn even when the spread is 0, but not when no row was found. A change to the number of
    // draws would shift what the generator gives its later callers.
    const long long drawn = random.rand_int(span);
    // Base 10, spread 3 and a draw of 2 give 10 + 2 + 1 - 3 = 10. The sum is formed in 64 bits and
    // then saturated, so extreme rows cannot overflow.
    return truncateToInt(static_cast<double>(static_cast<long long>(chosen->*base) + drawn + 1 - spread));
}

}  // namespace

NPCBallGetConfig* NPCBallGetConfig::generateByAmf(const orn::OrnASObject* amf) {
    return generateRow<NPCBallGetConfig>(amf);
}

const RowReader<NPCBallGetConfig>& NPCBallGetConfig::reader() {
    using F = Fields<NPCBallGetConfig>;
    static const RowReader<NPCBallGetConfig> instance{
        F::integer("agi", &NPCBallGetConfig::agi),
        F::integer("ball", &NPCBallGetConfig::ball),
        F::integer("randNum", &NPCBallGetConfig::randNum),
        F::integer("gid", &NPCBallGetConfig::id),
    };
    return instance;
}

int NPCBallGetConfig::getBall(int x, CustomerRandom& random) {
    return drawFromBands("NPCBallGetConfig", x, random, &NPCBallGetConfig::agi, &NPCBallGetConfig::ball);
}

NPCComboGetConfig* NPCComboGetConfig::generateByAmf(const orn::OrnASObject* amf) {
    return generateRow<NPCComboGetConfig>(amf);
}

const RowReader<NPCComboGetConfig>& NPCComboGetConfig::reader() {
    using F = Fields<NPCComboGetConfig>;
    static const RowReader<NPCComboGetConfig> instance{
        F::integer("spdex", &NPCComboGetConfig::spdex),
        F::integer("combo", &NPCComboGetConfig::combo),
        F::integer("randNum", &NPCComboGetConfig::randNum),
        F::integer("gid", &NPCComboGetConfig::id),
    };
    return instance;
}

int NPCComboGetConfig::getCombo(int x, CustomerRandom& random) {
    return drawFromBands("NPCComboGetConfig", x, random, &NPCComboGetConfig::spdex,
                         &NPCComboGetConfig::combo);
}
