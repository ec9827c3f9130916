/*
 * Models an owned equipment card, which stores little more than its kind's id, level and
 * experience. Stats, special effect, description and price are worked out on demand from the
 * kind's configuration row, looked up by configID, so they follow a change of level at once. The
 * card converts to and from AMF for its full state and JSON for the battle's shorter form.
 * Levelling takes its costs from the experience sheet.
 */
#include "data/Equipment.h"

#include <json/json.h>

#include <algorithm>
#include <climits>

#include "data/CardLevel.h"
#include "data/EquipmentConfig.h"
#include "data/GameConfig.h"
#include "data/JsonRead.h"
#include "data/SystemConfig.h"
#include "data/TextFormat.h"
#include "engine/base/Log.h"
#include "net/amf/OrnASObject.h"
#include "util/I18nManager.h"

Equipment* Equipment::generateByAmf(const orn::OrnASObject* amf) {
    if (!amf || amf->getType() == orn::kTypeNull) return nullptr;
    auto* card = new Equipment();
    card->autorelease();
    const struct {
        const char* key;
        int Equipment::*field;
    } keys[] = {{"gid", &Equipment::gid},
                {"configID", &Equipment::configID},
                {"level", &Equipment::level},
                {"exp", &Equipment::exp},
                {"isProtection", &Equipment::isProtection},
                {"extPosition", &Equipment::extPosition}};
    // A key missing from the object leaves its field at 0. Members are found by name, so their
    // order does not matter.
    for (const auto& key : keys)
        if (const orn::OrnASObject* value = amf->valueForKey(key.key))
            card->*key.field = value->getIntValue();
    // Only logged: the card is still returned, and callers may receive one without a kind.
    if (card->configID == 0) engine::log("error");
    return card;
}

orn::OrnASObject* Equipment::generateASObject() const {
    if (configID == 0) engine::log("error");
    orn::OrnASObject* object = orn::OrnASObject::objectWithoutClassName(6);
    const std::pair<const char*, int> members[] = {{"gid", gid},
                                                   {"level", level},
                                                   {"configID", configID},
                                                   {"exp", exp},
                                                   {"isProtection", isProtection},
                                                   {"extPosition", extPosition}};
    for (const auto& member : members)
        orn::appendAmfArgument(object,
                               orn::OrnASObject::objectWithKeyAndValues<int>(member.first, member.second, 0));
    return object;
}

// exp, isProtection and extPosition are left out, so a card that goes through this form and
// initWithDic comes back with them at 0.
void Equipment::toDic(Json::Value& dic) const {
    dic["gid"] = gid;
    dic["configID"] = configID;
    dic["level"] = level;
}

// Gives a card even when dic is not an object; its fields then all stay 0.
Equipment* Equipment::initWithDic(const Json::Value& dic) {
    auto* card = new Equipment();
    card->autorelease();
    if (dic.isObject()) {
        card->gid = readJsonInt(dic, "gid");
        card->configID = readJsonInt(dic, "configID");
        card->level = readJsonInt(dic, "level");
    }
    return card;
}

EquipmentConfig* Equipment::kind() const {
    return configRow<EquipmentConfig>("EquipmentConfig", configID);
}

EquipmentConfig* Equipment::getConfig() const {
    if (configID == 0) engine::log("1231231231");
    return kind();
}

// Sheet rows are keyed by level, so the card's level serves as the row id.
EquipExpSheetConfig* Equipment::getExpSheetConfig() const {
    return configRow<EquipExpSheetConfig>("EquipExpSheetConfig", level);
}

// The getters below differ only in the EquipmentConfig method they pass, so the lookup and the
// missing-kind case are handled once here.
int Equipment::statOf(int (EquipmentConfig::*stat)(int) const) const {
    EquipmentConfig* config = getConfig();
    return config ? (config->*stat)(level) : 0;
}

int Equipment::getAttack1() const {
    return statOf(&EquipmentConfig::getDirect);
}

int Equipment::getAttack2() const {
    return statOf(&EquipmentConfig::getShoot);
}

int Equipment::getAttack3() const {
    return statOf(&EquipmentConfig::getMagic);
}

int Equipment::getDefence() const {
    return statOf(&EquipmentConfig::getDefense);
}

int Equipment::getAgility() const {
    return statOf(&EquipmentConfig::getAgility);
}

int Equipment::getDexterity() const {
    return statOf(&EquipmentConfig::getDexterity);
}

// Zero or a negative number in the table means no effect, and both come out as 0.
int Equipment::specialEffectId() const {
    EquipmentConfig* config = getConfig();
    return config && config->specialEffects > 0 ? config->specialEffects : 0;
}

float Equipment::specialEffectValue() const {
    EquipmentConfig* config = getConfig();
    if (!config || config->specialEffects <= 0) return 0.0f;
    // The table holds hundredths: a value of 50 with a factor of 2 at level 10 gives (50 + 20) /
    // 100 = 0.7.
    return (config->specialEffectsValue + static_cast<float>(level) * config->specialEffectsFactor) / 100.0f;
}

std::string Equipment::getDescription() const {
    EquipmentConfig* config = getConfig();
    if (!config) return std::string();
    // Without a special effect the text has no value to fill in, so the kind's plain description
    // is enough.
    if (config->specialEffects < 1) return config->getDescription();
    const std::string key = formatText("equipmentConfig:description:%d", config->id);
    // The localised description is a format of the one value; without one, the key shows the value.
    return formatLocalized(key, key + " %g", static_cast<double>(specialEffectValue()));
}

int Equipment::getSellPrice() const {
    EquipmentConfig* config = getConfig();
    if (!config) return 0;
    // Rarity is widened first so that its product with the level is not computed in int. Rarity 4
    // at level 30 with a coin factor of 10 sells for 1200.
    const long long price =
        static_cast<long long>(config->rarity) * level * SystemConfig::current()->equipConsumedCoin;
    // Table values are outside input: saturate rather than overflow.
    if (price > INT_MAX) return INT_MAX;
    if (price < INT_MIN) return INT_MIN;
    return static_cast<int>(price);
}

// Changes level and exp in place. A card without a kind, or with a rarity outside 1 to 5, is left
// untouched, as the sheet column could not be chosen.
void Equipment::validExp() {
    EquipmentConfig* config = getConfig();
    if (!config || config->rarity < 1 || config->rarity > 5) return;
    // Sheet columns run from the highest rarity down: rarity 5 reads column 0 and rarity 1 reads
    // column 4.
    const int column = 5 - config->rarity;
    // With needs of 100 for level 2 and 200 for level 3, a level 1 card with 250 exp reaches level
    // 2 and keeps 150, provided maxLv is above 2 and row 3 exists.
    climbCardLevels(level, exp, config->maxLv, [column](int next) -> std::optional<int> {
        auto* row = configRow<EquipExpSheetConfig>("EquipExpSheetConfig", next);
        if (!row) return std::nullopt;
        // A negative need would overflow the experience.
        return std::max(row->getMaxExp(column), 0);
    });
}
