/*
 * Describes the kinds of equipment and the experience sheet their cards level by. A kind's row
 * holds base stats, which are scaled for a given level by a growth value looked up by level and
 * card type. Attack and defense follow that value directly, while agility and dexterity follow a
 * power of it. Equipment cards call these getters with their own level, and a kind can also make a
 * new card of itself.
 */
#include "data/EquipmentConfig.h"

#include <cmath>

#include "data/Equipment.h"
#include "data/GrowthSimConfig.h"
#include "data/ModelContext.h"
#include "data/Numbers.h"
#include "data/SystemConfig.h"
#include "data/TextFormat.h"
#include "engine/base/Log.h"

EquipmentConfig* EquipmentConfig::generateByAmf(const orn::OrnASObject* amf) {
    return generateRow<EquipmentConfig>(amf);
}

// Each entry ties a packet key to a field. The key "gid" fills the inherited id, from which the
// texts, the icon path and a new card's configID are derived.
const RowReader<EquipmentConfig>& EquipmentConfig::reader() {
    using F = Fields<EquipmentConfig>;
    using R = EquipmentConfig;
    static const RowReader<EquipmentConfig> instance{
        F::integer("rarity", &R::rarity),
        F::integer("maxLv", &R::maxLv),
        F::integer("ctype", &R::ctype),
        F::integer("world", &R::world),
        F::integer("evoDest", &R::evoDest),
        F::integer("mate1", &R::mate1),
        F::integer("mate2", &R::mate2),
        F::integer("mate3", &R::mate3),
        F::integer("mate4", &R::mate4),
        F::integer("mate5", &R::mate5),
        F::integer("dAttr", &R::dAttr),
        F::integer("sAttr", &R::sAttr),
        F::integer("mAttr", &R::mAttr),
        F::integer("reference", &R::reference),
        F::integer("expBonus", &R::expBonus),
        F::integer("effect", &R::effect),
        F::integer("cost", &R::cost),
        F::integer("specialEffects", &R::specialEffects),
        F::real("specialEffectsValue", &R::specialEffectsValue),
        F::real("specialEffectsFactor", &R::specialEffectsFactor),
        F::integer("evolution", &R::evolution),
        F::integer("gid", &R::id),
        F::integer("cardType", &R::cardType),
        F::integer("direct", &R::direct),
        F::integer("shoot", &R::shoot),
        F::integer("magic", &R::magic),
        F::integer("defense", &R::defense),
        F::integer("agility", &R::agility),
        F::integer("dexterity", &R::dexterity),
    };
    return instance;
}

std::string EquipmentConfig::getName() const {
    return rowText("equipmentConfig:name:%d", id);
}

// For a kind with a special effect, Equipment::getDescription formats the text under this same key
// with the card's value, so the key must stay the same in both places.
std::string EquipmentConfig::getDescription() const {
    return rowText("equipmentConfig:description:%d", id);
}

std::string EquipmentConfig::getIcon() const {
    return formatText("var/equipment/%d_icon.png", id);
}

std::string EquipmentConfig::getImage() const {
    return getIcon();
}

// A base of 100 at a growth value of 1.5 gives 150. Card types without stats return 0 before any
// growth lookup.
int EquipmentConfig::linearStat(int base, int level) const {
    if (cardType == kNoStatsCardType) return 0;
    return truncateToInt(static_cast<float>(base) * GrowthSimConfig::getEquipValue(level, cardType));
}

// Raises the growth value to a power before scaling, so with an exponent below 1 the stat grows
// more slowly than a linear one: base 10 at a growth value of 4 and exponent 0.5 gives 10 x 2 =
// 20.
int EquipmentConfig::rootStat(int base, int level) const {
    if (cardType == kNoStatsCardType) return 0;
    const float factor = SystemConfig::current()->equipGrowFactor;
    // An exponent that is zero or negative would make the stat flat or shrinking as the growth
    // value rises, so the square root is used instead.
    const float q = factor > 0.0f ? factor : 0.5f;
    const float value = GrowthSimConfig::getEquipValue(level, cardType);
    return truncateToInt(static_cast<double>(base) *
                         std::pow(static_cast<double>(value), static_cast<double>(q)));
}

int EquipmentConfig::getDirect(int level) const {
    return linearStat(direct, level);
}

int EquipmentConfig::getShoot(int level) const {
    return linearStat(shoot, level);
}

int EquipmentConfig::getMagic(int level) const {
    return linearStat(magic, level);
}

int EquipmentConfig::getDefense(int level) const {
    return linearStat(defense, level);
}

int EquipmentConfig::getAgility(int level) const {
    return rootStat(agility, level);
}

int EquipmentConfig::getDexterity(int level) const {
    return rootStat(dexterity, level);
}

// The card is autoreleased, so a caller that keeps it must retain it. It starts at level 1 with no
// experience.
Equipment* EquipmentConfig::createEquipment() const {
    auto* card = new Equipment();
    card->autorelease();
    ModelContext* context = ModelContext::current();
    // The card's own id comes from the game state. Without one the card is still returned, but its
    // gid stays 0, so it cannot be told apart from others made that way.
    if (context)
        card->gid = context->getUniId();
    else
        engine::log(engine::LogLevel::Error, "equipment: no game state to give a card id");
    card->configID = id;
    card->level = 1;
    return card;
}

EquipExpSheetConfig* EquipExpSheetConfig::generateByAmf(const orn::OrnASObject* amf) {
    return generateRow<EquipExpSheetConfig>(amf);
}

// Both lists hold one number per column, and "gid" is the level the row stands for, since cards
// look rows up by level.
const RowReader<EquipExpSheetConfig>& EquipExpSheetConfig::reader() {
    using F = Fields<EquipExpSheetConfig>;
    static const RowReader<EquipExpSheetConfig> instance{
        F::list("maxExp", FieldKind::IntegerList, &EquipExpSheetConfig::maxExp),
        F::list("expAsMaterial", FieldKind::IntegerList, &EquipExpSheetConfig::expAsMaterial),
        F::integer("gid", &EquipExpSheetConfig::id),
    };
    return instance;
}

// The column is chosen by rarity: Equipment::validExp passes 5 minus the rarity. The row for level
// n holds the experience needed to reach n, not to leave it.
int EquipExpSheetConfig::getMaxExp(int column) const {
    return intAt(maxExp.get(), column);
}

int EquipExpSheetConfig::getExpAsMaterial(int column) const {
    return intAt(expAsMaterial.get(), column);
}
