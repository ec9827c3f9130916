#pragma once

#include "data/Equipment.h"
#include "engine/base/Array.h"
#include "engine/base/Object.h"

namespace orn {
class OrnASObject;
}
class HeroConfig;
class PlayerHeroConfig;

// A hero card the player owns, and every number shown for it or handed to the battle: base stats
// from its growth row, the worn trio (set 0) and the extra sets (extra position p is set ceil(p / 3),
// slot p - 3 x (set - 1)), set factors and level multipliers. Stamina is a pure function of the
// stamina clock; nothing ticks.
class PlayerHero : public engine::Object {
public:
    PlayerHero() = default;

    // A new autoreleased hero of that kind: configID = gid = id, level 1, stamina clock 0.
    static PlayerHero* createPlayerHero(int id);
    // No hero for a missing or null value; absent keys keep the defaults.
    static PlayerHero* generateByAmf(const orn::OrnASObject* amf);
    // The save tree; "maxHP" and "maxSP" hold the computed values, not the stored fields.
    orn::OrnASObject* generateASObject() const;

    // The growth row of configID, or null.
    PlayerHeroConfig* getConfig() const;
    // The host player's skill set skillIndex; empty without a host player.
    engine::Array* getSkillList() const;
    // Set 0 with slot 1..3 is the worn trio; anything else is the first extra item at position
    // 3 x (set - 1) + slot, so set 0 with slot 4 reads extra position 1.
    Equipment* getEquipment(int set, int slot) const;
    // New array: sets 0..2, slots 1..3 in that order, empty places skipped.
    engine::Array* getAllEquipment() const;
    int getCurCost() const;

    int getBaseAttack1() const;
    int getBaseAttack2() const;
    int getBaseAttack3() const;
    int getBaseDefence() const;
    int getBaseAgility() const;
    int getBaseDexterity() const;
    int getBaseHp() const;
    int getBaseSp() const;
    int getBaseCost() const;

    // Worn trio, truncated after every item, times the set factor of set 0.
    int getEquipmentAttack1() const;
    int getEquipmentAttack2() const;
    int getEquipmentAttack3() const;
    int getEquipmentDefence() const;
    int getEquipmentAgility() const;
    int getEquipmentDexterity() const;

    // Every slot of each extra set that an unlocked position reaches, truncated after every item.
    int getEquipmentExtAttack1() const;
    int getEquipmentExtAttack2() const;
    int getEquipmentExtAttack3() const;
    int getEquipmentExtDefence() const;
    int getEquipmentExtAgility() const;
    int getEquipmentExtDexterity() const;

    int getAttack1() const;
    int getAttack2() const;
    int getAttack3() const;
    int getDefence() const;
    int getAgility() const;
    int getDexterity() const;

    // Equipment adds nothing to HP and SP.
    int getMaxHP() const;
    int getMaxSP() const;
    int hp() const;

    float getTaoZFactor(int set) const;
    float getSpecialValue() const;
    float getLevelBufferForEquipment(int mask) const;
    float getBaoJiFactor(int mask) const;
    float getSBFactor(int mask) const;
    // Unlocked extra positions: leading "extEquipAdd" entries at most the hero's level.
    int getExtEquipAdd() const;

    // A "staRPS" of 0 or less reads as full stamina with nothing to wait for.
    int stamine() const;
    int maxStamine() const;
    int getStamineRecoverSeconds() const;
    int getStamineRecoverFullSeconds() const;
    // Moves the stamina clock so that the stamina reads n now.
    void changeStaminaAmount(int n);

    // 0 at "heroMaxLevel" or without a sheet row.
    int getMaxExp() const;
    // Spends experience on levels up to 99; true when at least one level was gained.
    bool validExp();
    // The experience multiplier of a worn accessory of special effect 4, else 1.
    float expGetEffectFactor() const;

    // Only online opponents and the tutorial's prepared opponent carry their own skills.
    engine::Array* getOwnSkills() const { return ownSkills.get(); }
    void setOwnSkills(engine::Array* skills) { ownSkills.reset(skills); }

    int configID = 0;
    int gid = 0;
    int level = 0;
    int maxHP = 0;
    int maxSP = 0;
    int lrStaminaTime = 0;  // seconds of the server clock
    int exp = 0;
    engine::Retained<Equipment> weapon;
    engine::Retained<Equipment> armor;
    engine::Retained<Equipment> accessories;
    engine::Retained<engine::Array> equipments;  // extra items, placed by extPosition
    engine::Retained<engine::Array> ownSkills;   // Skill
    int skillIndex = 0;

private:
    using Stat = int (Equipment::*)() const;
    int wornSum(Stat stat) const;
    int extraSum(Stat stat) const;
    int finalStat(int base, Stat stat, int mask, bool withSpecialValue) const;
    // "sameWorldEquipmentAdjustment" when an item's kind shares the hero kind's world, else 1.
    struct WorldFactor {
        const HeroConfig* heroKind = nullptr;
        float adjustment = 1.0f;
        float of(const Equipment* item) const;
    };
    WorldFactor worldFactor() const;
};
