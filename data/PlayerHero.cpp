/*
 * Turns a hero record from the AMF tree into an object and back, and derives the hero's combat
 * stats, stamina and level from it. Stats are computed on each call rather than stored: a base
 * value from the configuration row at the current level, plus sums over the three worn items and
 * the extra items, scaled by world, set, special and level factors. Stamina is likewise no counter
 * but a clock, lrStaminaTime, compared with the current time. Changes to level, worn items or
 * clock therefore show in the next getter call without any refresh step.
 */
#include "data/PlayerHero.h"

#include <cstdint>
#include <cstdlib>

#include "data/EquipmentConfig.h"
#include "data/HeroConfig.h"
#include "data/HeroLevelBufferConfig.h"
#include "data/ModelContext.h"
#include "data/Numbers.h"
#include "data/Player.h"
#include "data/PlayerHeroConfig.h"
#include "data/PlayerHeroExpSheetConfig.h"
#include "data/RecordFields.h"
#include "data/SystemConfig.h"
#include "engine/base/Value.h"
#include "net/amf/OrnASObject.h"
#include "util/Utilities.h"

namespace {

// Level-multiplier types of HeroLevelBufferConfig.
constexpr int kBufferEquipment = 5;
constexpr int kBufferCritical = 2;
constexpr int kBufferDodge = 3;

// Stat masks of the level multipliers.
constexpr int kMaskAttack1 = 1;
constexpr int kMaskAttack2 = 2;
constexpr int kMaskAttack3 = 4;
constexpr int kMaskDefence = 32;
constexpr int kMaskAgility = 64;
constexpr int kMaskDexterity = 128;

// Set effects start above this id; effect 8 multiplies attacks and defence, 4 experience.
constexpr int kSetEffectFloor = 15;
constexpr int kEffectSpecialValue = 8;
constexpr int kEffectExperience = 4;

// The highest level validExp reaches, whatever "heroMaxLevel" says.
constexpr int kExpLevelCap = 99;

// The configuration row behind an item. A null item gives null, so callers can pass an empty slot
// and test only the result.
EquipmentConfig* kindOf(const Equipment* item) {
    return item ? configRow<EquipmentConfig>("EquipmentConfig", item->configID) : nullptr;
}

bool isObject(const orn::OrnASObject* node) {
    return node && node->getType() == orn::kTypeObject;
}

// An equipment slot of the AMF form: a null or non-object value leaves the slot empty.
Equipment* readItem(const orn::OrnASObject* amf, const char* key) {
    const orn::OrnASObject* value = amf->valueForKey(key);
    return isObject(value) ? Equipment::generateByAmf(value) : nullptr;
}

void addInt(orn::OrnASObject* object, const char* key, int value) {
    orn::appendAmfArgument(object, orn::OrnASObject::objectWithKeyAndValues<int>(key, value, 0));
}

// An empty slot writes no key at all, which readItem later turns back into an empty slot.
void addItem(orn::OrnASObject* object, const char* key, const Equipment* item) {
    if (!item) return;
    orn::OrnASObject* node = item->generateASObject();
    orn::setValueKey(node, key);
    orn::appendAmfArgument(object, node);
}

// The three items of an extra set; the last listed item wins a position given twice.
void extraTrio(const engine::Array* list, int set, const Equipment* trio[3]) {
    trio[0] = trio[1] = trio[2] = nullptr;
    // Positions count through the extra sets in threes: set 1 starts at 1 and set 2 at 4, so an
    // item at position 5 lands in trio[1] of set 2.
    const int64_t first = 3 * (static_cast<int64_t>(set) - 1) + 1;
    for (engine::Object* object : *list) {
        const auto* item = dynamic_cast<const Equipment*>(object);
        if (!item) continue;
        const int64_t slot = item->extPosition - first;
        if (slot >= 0 && slot < 3) trio[slot] = item;
    }
}

// The raw set value of a complete trio sharing one set effect, else 1.
float trioFactor(const Equipment* first, const Equipment* second, const Equipment* third) {
    // One gap breaks the set, so two matching items earn nothing.
    if (!first || !second || !third) return 1.0f;
    const int effect = first->specialEffectId();
    if (effect <= kSetEffectFloor || second->specialEffectId() != effect ||
        third->specialEffectId() != effect)
        return 1.0f;
    // The value comes from the first item's kind alone; the other two only have to share its
    // effect id.
    EquipmentConfig* kind = kindOf(first);
    return kind ? kind->specialEffectsValue : 1.0f;
}

}  // namespace

// A fresh level 1 hero whose gid equals its kind id. It is autoreleased, so a caller that keeps it
// must retain it.
PlayerHero* PlayerHero::createPlayerHero(int id) {
    auto* hero = new PlayerHero();
    hero->autorelease();
    hero->configID = id;
    hero->gid = id;
    hero->level = 1;
    return hero;
}

PlayerHero* PlayerHero::generateByAmf(const orn::OrnASObject* amf) {
    if (record_fields::isMissing(amf)) return nullptr;
    auto* hero = new PlayerHero();
    hero->autorelease();
    using record_fields::readInt;
    readInt(amf, "gid", hero->gid);
    readInt(amf, "configID", hero->configID);
    readInt(amf, "level", hero->level);
    readInt(amf, "exp", hero->exp);
    readInt(amf, "maxHP", hero->maxHP);
    readInt(amf, "maxSP", hero->maxSP);
    if (const orn::OrnASObject* clock = amf->valueForKey("lrStaminaTime")) {
        // A 64-bit text of which the low 32 bits are the clock; strtoll saturates out-of-range text.
        const long long wide = std::strtoll(clock->getStringValue().c_str(), nullptr, 10);
        // Going through unsigned types keeps exactly the low 32 bits: 4294967301, which is 2^32 +
        // 5, becomes 5, and text saturated at the largest 64-bit value becomes -1.
        hero->lrStaminaTime =
            static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long long>(wide)));
    }
    readInt(amf, "skillIndex", hero->skillIndex);
    hero->weapon.reset(readItem(amf, "weapon"));
    hero->armor.reset(readItem(amf, "armor"));
    hero->accessories.reset(readItem(amf, "accessories"));
    const orn::OrnASObject* list = amf->valueForKey("equipments");
    // Without a child list the equipments array is left unset, which is why its users here check
    // it for null first.
    if (engine::Array* children = list ? list->getChildren() : nullptr) {
        engine::Array* items = engine::Array::createWithCapacity(children->count());
        for (engine::Object* child : *children) {
            auto* node = static_cast<const orn::OrnASObject*>(child);
            if (isObject(node)) items->addObject(Equipment::generateByAmf(node));
        }
        hero->equipments.reset(items);
    }
    return hero;
}

orn::OrnASObject* PlayerHero::generateASObject() const {
    orn::OrnASObject* object = orn::OrnASObject::objectWithoutClassName(12);
    addInt(object, "gid", gid);
    addInt(object, "level", level);
    addInt(object, "configID", configID);
    addInt(object, "exp", exp);
    // Both maxima are written from the level table, not from the maxHP and maxSP fields that the
    // reader filled.
    addInt(object, "maxHP", getMaxHP());
    addInt(object, "maxSP", getMaxSP());
    // Written as text because generateByAmf parses this key from a string.
    orn::appendAmfArgument(object, orn::OrnASObject::objectWithKeyAndValueForString(
                                       "lrStaminaTime", converIntToString(lrStaminaTime).c_str()));
    addInt(object, "skillIndex", skillIndex);
    addItem(object, "weapon", weapon.get());
    addItem(object, "armor", armor.get());
    addItem(object, "accessories", accessories.get());
    if (equipments && !equipments->empty()) {
        orn::OrnASObject* list = orn::OrnASObject::objectArrayWithCapacity(4);
        orn::setValueKey(list, "equipments");
        for (engine::Object* object_ : *equipments)
            if (auto* item = dynamic_cast<const Equipment*>(object_))
                orn::appendAmfArgument(list, item->generateASObject());
        orn::appendAmfArgument(object, list);
    }
    return object;
}

PlayerHeroConfig* PlayerHero::getConfig() const {
    return configRow<PlayerHeroConfig>("PlayerHeroConfig", configID);
}

// The skill sets belong to the host player and the hero only holds an index into them, so any hero
// asked here answers with the host's skills. Without a host the result is an empty array, not
// null.
engine::Array* PlayerHero::getSkillList() const {
    orn::Player* host = ModelContext::hostPlayer();
    return host ? host->getSkillList(skillIndex) : engine::Array::create();
}

// Set 0 is the worn trio in slots 1 to 3; higher sets are looked up by position in the extra list,
// so set 2, slot 1 is position 4. The first match is returned.
Equipment* PlayerHero::getEquipment(int set, int slot) const {
    if (set == 0) {
        if (slot == 1) return weapon.get();
        if (slot == 2) return armor.get();
        if (slot == 3) return accessories.get();
    }
    if (!equipments) return nullptr;
    const int64_t position = 3 * (static_cast<int64_t>(set) - 1) + slot;
    for (engine::Object* object : *equipments) {
        auto* item = dynamic_cast<Equipment*>(object);
        if (item && item->extPosition == position) return item;
    }
    return nullptr;
}

// Worn items come first, then extra sets 1 and 2, with empty slots left out. Level unlocks are not
// consulted, so items in still locked positions are included.
engine::Array* PlayerHero::getAllEquipment() const {
    engine::Array* all = engine::Array::createWithCapacity(9);
    for (int set = 0; set <= 2; ++set)
        for (int slot = 1; slot <= 3; ++slot)
            if (Equipment* item = getEquipment(set, slot)) all->addObject(item);
    return all;
}

// Adds the cost of worn and extra items, unlocked or not. Items without a configuration row count
// as 0.
int PlayerHero::getCurCost() const {
    int64_t cost = 0;
    for (engine::Object* object : *getAllEquipment())
        if (EquipmentConfig* kind = kindOf(static_cast<Equipment*>(object))) cost += kind->cost;
    return truncateToInt(static_cast<double>(cost));
}

// Each generated getter reads one column of the hero kind's row at the current level, and gives 0
// when the row is missing.
#define RILO_BASE_STAT(name, rowFunction)               \
    int PlayerHero::name() const {                      \
        PlayerHeroConfig* config = getConfig();         \
        return config ? config->rowFunction(level) : 0; \
    }
RILO_BASE_STAT(getBaseAttack1, getAttack1)
RILO_BASE_STAT(getBaseAttack2, getAttack2)
RILO_BASE_STAT(getBaseAttack3, getAttack3)
RILO_BASE_STAT(getBaseDefence, getDefence)
RILO_BASE_STAT(getBaseAgility, getAgility)
RILO_BASE_STAT(getBaseDexterity, getDexterity)
RILO_BASE_STAT(getBaseHp, getMaxHp)
RILO_BASE_STAT(getBaseSp, getMaxSp)
RILO_BASE_STAT(getBaseCost, getCost)
#undef RILO_BASE_STAT

PlayerHero::WorldFactor PlayerHero::worldFactor() const {
    // Fetched once per sum, so that the item loops only have to compare worlds. A missing hero row
    // leaves heroKind null, which makes every item factor 1.
    PlayerHeroConfig* config = getConfig();
    WorldFactor factor;
    factor.heroKind = config ? config->getConfig() : nullptr;
    factor.adjustment = SystemConfig::current()->sameWorldEquipmentAdjustment;
    return factor;
}

// An item from the hero's own world is scaled by the configured adjustment. A different world or a
// missing row on either side gives 1.
float PlayerHero::WorldFactor::of(const Equipment* item) const {
    EquipmentConfig* itemKind = kindOf(item);
    if (!heroKind || !itemKind || itemKind->world != heroKind->world) return 1.0f;
    return adjustment;
}

// The running sum is cut to a whole number after each item, so the order and the point of rounding
// affect the result. Two items of 7 and 5 with an adjustment of 1.1 give 7.7, cut to 7, then 12.5,
// cut to 12, where rounding once at the end would give 13. The set factor is applied last, to the
// whole sum.
int PlayerHero::wornSum(Stat stat) const {
    const WorldFactor world = worldFactor();
    int sum = 0;
    for (const Equipment* item : {weapon.get(), armor.get(), accessories.get()}) {
        if (!item) continue;
        sum = truncateToInt(static_cast<float>(sum) + static_cast<float>((item->*stat)()) * world.of(item));
    }
    return truncateToInt(static_cast<float>(sum) * getTaoZFactor(0));
}

int PlayerHero::extraSum(Stat stat) const {
    const int unlocked = getExtEquipAdd();
    if (unlocked == 0) return 0;
    const WorldFactor world = worldFactor();
    int sum = 0;
    // Rounds up to whole sets: 1 to 3 unlocks open one set and 4 open two. Every slot of an opened
    // set is summed.
    const int sets = (unlocked + 2) / 3;
    for (int set = 1; set <= sets; ++set) {
        // Unlike in wornSum, the set factor goes into each item before the cut, not onto the
        // finished sum.
        const float factor = getTaoZFactor(set);
        for (int slot = 1; slot <= 3; ++slot) {
            const Equipment* item = getEquipment(set, slot);
            if (!item) continue;
            sum = truncateToInt(static_cast<float>(sum) +
                                static_cast<float>((item->*stat)()) * factor * world.of(item));
        }
    }
    return sum;
}

// Multipliers touch only the equipment share, never the base. With base 100, worn 40, extra 10, a
// level multiplier of 1.5 and a special value of 1, the result is 100 + 60 + 15 = 175.
int PlayerHero::finalStat(int base, Stat stat, int mask, bool withSpecialValue) const {
    const float buffer = getLevelBufferForEquipment(mask);
    const float m = withSpecialValue ? getSpecialValue() * buffer : buffer;
    return truncateToInt(static_cast<float>(base) + static_cast<float>(wornSum(stat)) * m +
                         static_cast<float>(extraSum(stat)) * m);
}

// The worn share alone, with world and set factors but without the level multiplier and special
// value that finalStat adds.
int PlayerHero::getEquipmentAttack1() const {
    return wornSum(&Equipment::getAttack1);
}
int PlayerHero::getEquipmentAttack2() const {
    return wornSum(&Equipment::getAttack2);
}
int PlayerHero::getEquipmentAttack3() const {
    return wornSum(&Equipment::getAttack3);
}
int PlayerHero::getEquipmentDefence() const {
    return wornSum(&Equipment::getDefence);
}
int PlayerHero::getEquipmentAgility() const {
    return wornSum(&Equipment::getAgility);
}
int PlayerHero::getEquipmentDexterity() const {
    return wornSum(&Equipment::getDexterity);
}

// The extra share alone, which stays 0 until the hero's level unlocks a first position.
int PlayerHero::getEquipmentExtAttack1() const {
    return extraSum(&Equipment::getAttack1);
}
int PlayerHero::getEquipmentExtAttack2() const {
    return extraSum(&Equipment::getAttack2);
}
int PlayerHero::getEquipmentExtAttack3() const {
    return extraSum(&Equipment::getAttack3);
}
int PlayerHero::getEquipmentExtDefence() const {
    return extraSum(&Equipment::getDefence);
}
int PlayerHero::getEquipmentExtAgility() const {
    return extraSum(&Equipment::getAgility);
}
int PlayerHero::getEquipmentExtDexterity() const {
    return extraSum(&Equipment::getDexterity);
}

// Base getter, item getter and mask must name the same stat, since finalStat cannot detect a
// mismatch.
int PlayerHero::getAttack1() const {
    return finalStat(getBaseAttack1(), &Equipment::getAttack1, kMaskAttack1, true);
}
int PlayerHero::getAttack2() const {
    return finalStat(getBaseAttack2(), &Equipment::getAttack2, kMaskAttack2, true);
}
int PlayerHero::getAttack3() const {
    return finalStat(getBaseAttack3(), &Equipment::getAttack3, kMaskAttack3, true);
}
int PlayerHero::getDefence() const {
    return finalStat(getBaseDefence(), &Equipment::getDefence, kMaskDefence, true);
}
// Passing false keeps the special value out: it strengthens attacks and defence only.
int PlayerHero::getAgility() const {
    return finalStat(getBaseAgility(), &Equipment::getAgility, kMaskAgility, false);
}
int PlayerHero::getDexterity() const {
    return finalStat(getBaseDexterity(), &Equipment::getDexterity, kMaskDexterity, false);
}

// Equipment adds nothing to HP or SP; both follow from hero kind and level.
int PlayerHero::getMaxHP() const {
    return getBaseHp();
}
int PlayerHero::getMaxSP() const {
    return getBaseSp();
}
int PlayerHero::hp() const {
    return getBaseHp();
}

// For extra sets 1 and 2 the configured factor applies even when the trio is incomplete. With a
// factor of 0.5 and no set effect, each item in the set counts half.
float PlayerHero::getTaoZFactor(int set) const {
    if (set < 0) return 1.0f;
    if (set == 0) return trioFactor(weapon.get(), armor.get(), accessories.get());
    if (!equipments) return 1.0f;
    const Equipment* trio[3];
    extraTrio(equipments.get(), set, trio);
    const float x = trioFactor(trio[0], trio[1], trio[2]);
    const SystemConfig* system = SystemConfig::current();
    if (set == 1) return x * system->extEquipAddFactor1;
    if (set == 2) return x * system->extEquipAddFactor2;
    return x;
}

// Only the worn trio is searched, and several matching items multiply: 1.2 and 1.5 give 1.8. A
// value below 1 counts as 1, so this never lowers a stat.
float PlayerHero::getSpecialValue() const {
    float value = 1.0f;
    for (const Equipment* item : {weapon.get(), armor.get(), accessories.get()}) {
        if (!item || item->specialEffectId() != kEffectSpecialValue) continue;
        const float own = item->specialEffectValue();
        value = value * (own > 1.0f ? own : 1.0f);
    }
    return value;
}

float PlayerHero::getLevelBufferForEquipment(int mask) const {
    return HeroLevelBufferConfig::getLevelValue(configID, level, kBufferEquipment, mask);
}

float PlayerHero::getBaoJiFactor(int mask) const {
    return HeroLevelBufferConfig::getLevelValue(configID, level, kBufferCritical, mask);
}

float PlayerHero::getSBFactor(int mask) const {
    return HeroLevelBufferConfig::getLevelValue(configID, level, kBufferDodge, mask);
}

// Counts the unlock levels reached, stopping at the first one above the hero's level, so the list
// has to be ascending. With "10,20,30" a level 25 hero has 2.
int PlayerHero::getExtEquipAdd() const {
    int unlocked = 0;
    for (const std::string& entry : quillfen_split(SystemConfig::current()->extEquipAdd, ",")) {
        if (engine::parseLeadingInt(entry.c_str()) > level) break;
        ++unlocked;
    }
    return unlocked;
}

int PlayerHero::maxStamine() const {
    PlayerHeroConfig* config = getConfig();
    return config ? config->getStamina(level) : 0;
}

// One point accrues per period since the clock, up to the maximum. With a period of 300, a clock
// of 1000 and a current time of 1950, 950 seconds make 3 points. A period of 0 or less reads as
// full and avoids the division.
int PlayerHero::stamine() const {
    const int maximum = maxStamine();
    const int period = SystemConfig::current()->staRPS;
    if (period <= 0) return maximum;
    const double elapsed = record_fields::modelNow() - static_cast<double>(lrStaminaTime);
    const int points = truncateToInt(elapsed / static_cast<double>(period));
    return points < maximum ? points : maximum;
}

// The rest of the running period: 950 seconds elapsed at 300 per point leave 250. Exactly on a
// boundary a whole period remains.
int PlayerHero::getStamineRecoverSeconds() const {
    const int period = SystemConfig::current()->staRPS;
    if (period <= 0 || stamine() >= maxStamine()) return 0;
    const int elapsed = truncateToInt(record_fields::modelNow() - static_cast<double>(lrStaminaTime));
    return truncateToInt(static_cast<double>(static_cast<int64_t>(period) - elapsed % period));
}

// The next point takes the partial wait and each further one a full period. At 3 of 5 points with
// 250 seconds to the next, that is 250 + 300 = 550.
int PlayerHero::getStamineRecoverFullSeconds() const {
    const int maximum = maxStamine();
    const int points = stamine();
    if (points >= maximum) return 0;
    const int64_t next = getStamineRecoverSeconds();
    const int64_t missing = static_cast<int64_t>(maximum) - points - 1;
    if (missing <= 0) return static_cast<int>(next);
    const int64_t period = SystemConfig::current()->staRPS;
    return truncateToInt(static_cast<double>(next + period * missing));
}

// Sets stamina to n rather than adding n, by moving the clock back n whole periods from now.
// Progress towards the next point is lost, and an n above the maximum is capped when stamine reads
// it.
void PlayerHero::changeStaminaAmount(int n) {
    const int64_t now = truncateToInt(record_fields::modelNow());
    const int64_t period = SystemConfig::current()->staRPS;
    lrStaminaTime = truncateToInt(static_cast<double>(now - static_cast<int64_t>(n) * period));
}

// 0 means there is no further level to reach, or no row for this one. validExp reads the rows
// itself and does not depend on this value.
int PlayerHero::getMaxExp() const {
    if (level == SystemConfig::current()->heroMaxLevel) return 0;
    auto* row = configRow<PlayerHeroExpSheetConfig>("PlayerHeroExpSheetConfig", level);
    return row ? row->maxExp : 0;
}

// Levels up the equipment first, then the hero. The result tells only whether the hero gained a
// level; gains by items are not reported.
bool PlayerHero::validExp() {
    for (engine::Object* object : *getAllEquipment()) static_cast<Equipment*>(object)->validExp();
    if (level > kExpLevelCap - 1) {
        level = kExpLevelCap;
        return false;
    }
    bool gained = false;
    while (level <= kExpLevelCap - 1) {
        auto* row = configRow<PlayerHeroExpSheetConfig>("PlayerHeroExpSheetConfig", level);
        if (!row || exp < row->maxExp) break;
        // The surplus carries over, so one large gain can pass several levels: 250 experience
        // against rows of 100 and 120 gives two levels and leaves 30.
        exp = truncateToInt(static_cast<double>(static_cast<int64_t>(exp) - row->maxExp));
        level += 1;
        // A clock of 0 makes the elapsed time the whole current time, which stamine caps at the
        // maximum, so a level gained refills stamina.
        lrStaminaTime = 0;
        gained = true;
    }
    return gained;
}

// Only the accessory can raise experience. Its value is a percentage growing with item level: 110
// plus level 5 times 2 is 120, giving a factor of 1.2.
float PlayerHero::expGetEffectFactor() const {
    EquipmentConfig* kind = kindOf(accessories.get());
    if (!kind || kind->specialEffects != kEffectExperience) return 1.0f;
    return (kind->specialEffectsValue + static_cast<float>(accessories->level) * kind->specialEffectsFactor) /
           100.0f;
}
