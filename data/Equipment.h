#pragma once

#include <string>

#include "engine/base/Object.h"

namespace Json {
class Value;
}
namespace orn {
class OrnASObject;
}
class EquipmentConfig;
class EquipExpSheetConfig;

// An owned equipment card. A card made empty with only configID set shows its kind.
class Equipment : public engine::Object {
public:
    Equipment() = default;

    // No card for a missing or null value; logs "error" when the card has no configID.
    static Equipment* generateByAmf(const orn::OrnASObject* amf);
    // An autoreleased object: gid, level, configID, exp, isProtection, extPosition.
    orn::OrnASObject* generateASObject() const;

    // The battle's JSON form: "gid", "configID" and "level".
    void toDic(Json::Value& dic) const;
    static Equipment* initWithDic(const Json::Value& dic);

    EquipmentConfig* getConfig() const;
    // The experience sheet row of the card's level.
    EquipExpSheetConfig* getExpSheetConfig() const;

    int getAttack1() const;
    int getAttack2() const;
    int getAttack3() const;
    int getDefence() const;
    int getAgility() const;
    int getDexterity() const;

    int specialEffectId() const;
    float specialEffectValue() const;
    std::string getDescription() const;
    int getSellPrice() const;
    // Spends the experience on levels up to the kind's maxLv.
    void validExp();

    int configID = 0;
    int gid = 0;
    int level = 0;
    int exp = 0;
    int isProtection = 0;
    int extPosition = 0;
    // Set by card pickers; never read or stored by the model.
    unsigned char isSelected = 0;
    unsigned char isDisabled = 0;

private:
    // The kind without the log line of getConfig.
    EquipmentConfig* kind() const;
    // A stat of the kind at the card's level; 0 without a kind.
    int statOf(int (EquipmentConfig::*stat)(int) const) const;
};
