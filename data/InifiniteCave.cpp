/*
 * Reads the enemies of the endless cave, rolls what the beaten ones drop and prepares the drops
 * for display. getInifiniteCaveConfig gives a level's rows in index order, and getCurDropInfo
 * rolls the first of them into a dictionary keyed by kDropNames. generateDropShowInfo later reads
 * that dictionary by the same names. The rolls share one random generator seeded from the fight,
 * so the order of rows, entries and draws decides the result.
 */
#include "data/InifiniteCave.h"

#include <cstdint>
#include <vector>

#include "data/AreaConfig.h"
#include "data/EquipmentConfig.h"
#include "data/ItemConfig.h"
#include "data/ModelContext.h"
#include "data/Numbers.h"
#include "data/SkillConfig.h"
#include "data/TextFormat.h"
#include "engine/base/Value.h"
#include "util/CustomerRandom.h"
#include "util/Utilities.h"

namespace {

// The position is the kind number used in dropInfo, and the text is the key in the drop
// dictionary, so reordering changes what a row drops.
const char* const kDropNames[] = {"gold", "money", "exp", "equip", "skill", "item"};
// Must equal the length of kDropNames, as it bounds the index into that array.
constexpr int kDropKinds = 6;
// Kinds below this hold one summed Integer; kinds from it on hold an Array of ids. Rolling and
// display must split at the same point.
constexpr int kFirstListKind = 3;

// Indexed by the amount kinds 0 to 2, in the order of kDropNames.
const char* const kAmountIcons[] = {"ui/dayReward/dayReward_gold.png", "ui/dayReward/dayReward_money.png",
                                    "var/dayReward/dayReward_exp.png"};

void addAmount(engine::Dictionary* drops, const char* name, const std::string& value) {
    auto* old = drops->get<engine::Integer>(name);
    // Added in 64 bits so the sum itself can't overflow an int. A missing entry counts as 0: "50"
    // on top of a stored 100 gives 150.
    const int64_t sum =
        static_cast<int64_t>(old ? old->getValue() : 0) + engine::parseLeadingInt(value.c_str());
    drops->setObject(engine::Integer::create(truncateToInt(static_cast<double>(sum))), name);
}

void addId(engine::Dictionary* drops, const char* name, const std::string& value, CustomerRandom& random) {
    auto* ids = drops->get<engine::Array>(name);
    if (!ids) {
        ids = engine::Array::create();
        // Stored before the id is checked, so the list can exist and be empty when the id turns
        // out not to be positive.
        drops->setObject(ids, name);
    }
    const std::vector<std::string> parts = quillfen_split(value, ",");
    // A random number is drawn only when there is a choice, so a single id leaves the sequence for
    // later entries untouched. The reference points into parts or value, so parts has to stay
    // alive until the id is parsed.
    const std::string& chosen =
        parts.size() > 1 ? parts[static_cast<std::size_t>(random.rand_int(static_cast<int>(parts.size())))]
                         : value;
    const int id = engine::parseLeadingInt(chosen.c_str());
    if (id > 0) ids->addObject(engine::Integer::create(id));
}

// Rolls one row's entries into the drops.
void rollRow(const std::string& dropInfo, engine::Dictionary* drops, CustomerRandom& random) {
    // The caller must pass a non-empty string: substr(1) below throws on an empty one.
    const bool independent = dropInfo[0] == 'a';
    float sum = 0.0f;
    for (const std::string& entry : quillfen_split(dropInfo.substr(1), ";")) {
        const std::vector<std::string> parts = quillfen_split(entry, ":");
        // Entries without exactly three parts are skipped without a draw and without touching the
        // sum.
        if (parts.size() != 3) continue;
        const int kind = engine::parseLeadingInt(parts[1].c_str());
        // An unknown kind draws nothing and leaves the cumulative sum as it was.
        if (kind < 0 || kind >= kDropKinds) continue;
        float q = engine::parseLeadingFloat(parts[0].c_str());
        // In the cumulative mode the threshold grows by each missed entry. For probabilities 0.2
        // and 0.3, the first entry is tested against 0.2 and the second against 0.5, each with a
        // fresh draw.
        if (!independent) q = q + sum;
        // An entry with a threshold of zero or less uses up no random number.
        if (q > 0.0f) {
            const float r = random.rand_float();
            if (q >= r) {
                if (kind < kFirstListKind)
                    addAmount(drops, kDropNames[kind], parts[2]);
                else
                    addId(drops, kDropNames[kind], parts[2], random);
                // One hit ends the row in the cumulative mode, so at most one of its entries
                // drops.
                if (!independent) return;
            }
        }
        sum = q;
    }
}

// Adds one element to each of the four arrays, so that the same index in all of them describes one
// entry.
void appendEntry(engine::Array* icons, engine::Array* texts, engine::Array* values1, engine::Array* values2,
                 const std::string& icon, const std::string& text, int value1, int value2) {
    icons->addObject(engine::String::create(icon));
    texts->addObject(engine::String::create(text));
    values1->addObject(engine::Integer::create(value1));
    values2->addObject(engine::Integer::create(value2));
}

}  // namespace

InifiniteCave* InifiniteCave::generateByAmf(const orn::OrnASObject* amf) {
    return generateRow<InifiniteCave>(amf);
}

const RowReader<InifiniteCave>& InifiniteCave::reader() {
    using F = Fields<InifiniteCave>;
    using R = InifiniteCave;
    static const RowReader<InifiniteCave> instance{
        F::integer("charID", &R::charID),
        F::integer("gid", &R::id),
        F::integer("charLv", &R::charLv),
        F::integer("isMain", &R::isMain),
        F::integer("sk1", &R::sk1),
        F::integer("sk2", &R::sk2),
        F::integer("sk3", &R::sk3),
        F::integer("skr1", &R::skr1),
        F::integer("skr2", &R::skr2),
        F::integer("skr3", &R::skr3),
        F::real("enermyAttackFactor", &R::enermyAttackFactor),
        F::real("heroAttackFactor", &R::heroAttackFactor),
        F::integer("battleLevel", &R::battleLevel),
        F::integer("index", &R::index),
        F::text("dropInfo", &R::dropInfo),
    };
    return instance;
}

engine::Array* InifiniteCave::getInifiniteCaveConfig(int level) {
    engine::Array* rows = engine::Array::create();
    engine::Dictionary* section = getConfig("InifiniteCave");
    // Callers get an empty array rather than null when the table is absent.
    if (!section) return rows;
    for (const auto& entry : *section) {
        auto* row = dynamic_cast<InifiniteCave*>(entry.second);
        if (row && row->battleLevel == level) rows->addObject(row);
    }
    // The casts rely on the loop above, which adds only objects that passed the dynamic_cast.
    rows->sort([](engine::Object* a, engine::Object* b) {
        return static_cast<InifiniteCave*>(a)->index < static_cast<InifiniteCave*>(b)->index;
    });
    return rows;
}

// The level, index and drop text stay behind, as they belong to the cave and not to the battle
// row.
BattleConfig* InifiniteCave::copyToBC() const {
    auto* battle = new BattleConfig();
    battle->autorelease();
    battle->charID = charID;
    battle->charLv = charLv;
    battle->isMain = isMain;
    battle->sk1 = sk1;
    battle->sk2 = sk2;
    battle->sk3 = sk3;
    battle->skr1 = skr1;
    battle->skr2 = skr2;
    battle->skr3 = skr3;
    battle->enermyAttackFactor = enermyAttackFactor;
    battle->heroAttackFactor = heroAttackFactor;
    return battle;
}

engine::Dictionary* InifiniteCave::getCurDropInfo(int level) {
    engine::Dictionary* drops = engine::Dictionary::create();
    ModelContext::CaveFight fight;
    ModelContext* context = ModelContext::current();
    // Without a running cave fight the result is an empty dictionary, not null.
    if (!context || !context->currentCaveFight(fight)) return drops;

    engine::Array* rows = getInifiniteCaveConfig(level);
    // Progress is counted on the rows of the cave being fought, which may differ from the level
    // asked for; the rows are reused when both are the same.
    engine::Array* fightRows = fight.caveId == level ? rows : getInifiniteCaveConfig(fight.caveId);
    const int64_t rowCount = static_cast<int64_t>(fightRows->count());
    const int64_t end = static_cast<int64_t>(fight.waveStart) + fight.waveSize;
    // Enemies up to the end of the current wave have appeared, capped by the row count, and those
    // still alive are taken off. With 10 rows, waveStart 6, waveSize 3 and 2 alive, 9 - 2 = 7 are
    // beaten. In a last wave from 9 with size 3 and 1 alive, the cap gives 10 - 1 = 9.
    const int64_t defeated = (rowCount < end ? rowCount : end) - fight.aliveEnemies;
    if (defeated <= 0) return drops;

    CustomerRandom random;
    // Each call starts again from the fight's seed and rolls in index order, so asking again
    // during the fight repeats the earlier rows' drops instead of rerolling them.
    random.seed = static_cast<uint32_t>(fight.itemRandomKey);
    int64_t rolled = 0;
    for (engine::Object* object : *rows) {
        // A row without dropInfo still counts as beaten. The count alone picks the rows, in index
        // order, not which enemies of the wave fell.
        if (rolled++ >= defeated) break;
        auto* row = static_cast<InifiniteCave*>(object);
        if (!row->dropInfo.empty()) rollRow(row->dropInfo, drops, random);
    }
    return drops;
}

void InifiniteCave::generateDropShowInfo(const engine::Dictionary* drops, engine::Array* icons,
                                         engine::Array* texts, engine::Array* values1,
                                         engine::Array* values2) {
    // The output arrays are appended to and not cleared, so the caller decides what they hold
    // beforehand.
    if (!drops || !icons || !texts || !values1 || !values2) return;
    for (int kind = 0; kind < kDropKinds; ++kind) {
        if (kind < kFirstListKind) {
            auto* amount = drops->get<engine::Integer>(kDropNames[kind]);
            // Amounts carry their number in the text, such as "X 150", and zeros for both values.
            if (amount && amount->getValue() > 0)
                appendEntry(icons, texts, values1, values2, kAmountIcons[kind],
                            formatText("X %d", amount->getValue()), 0, 0);
            continue;
        }
        auto* ids = drops->get<engine::Array>(kDropNames[kind]);
        if (!ids) continue;
        for (engine::Object* object : *ids) {
            auto* box = dynamic_cast<engine::Integer*>(object);
            if (!box) continue;
            const int id = box->getValue();
            std::string icon;
            std::string name;
            int value1 = 0;
            int value2 = 0;
            if (kind == 3) {
                // A missing row leaves icon and name empty, which drops the id at the check below.
                if (auto* row = configRow<EquipmentConfig>("EquipmentConfig", id)) {
                    icon = row->getIcon();
                    name = row->getName();
                    value1 = row->rarity;
                    // Stars are rarity plus evolution, with at least 1: rarity 3 and evolution 2
                    // show 5, while 0 and 0 show 1.
                    const int64_t stars = static_cast<int64_t>(row->rarity) + row->evolution;
                    value2 = stars < 1 ? 1 : truncateToInt(static_cast<double>(stars));
                }
            } else if (kind == 4) {
                if (auto* row = configRow<SkillConfig>("SkillConfig", id)) {
                    icon = row->getIcon();
                    name = row->getName();
                }
            } else if (auto* row = configRow<ItemConfig>("ItemConfig", id)) {
                icon = row->getIcon();
                name = row->getName();
            }
            // The name only decides whether the entry is shown; the text appended for an id is
            // empty.
            if (!icon.empty() && !name.empty())
                appendEntry(icons, texts, values1, values2, icon, std::string(), value1, value2);
        }
    }
}
