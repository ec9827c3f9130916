#pragma once

#include <json/value.h>

#include <memory>
#include <string>

#include "data/Equipment.h"
#include "data/GuildBossConfig.h"
#include "data/PlayerHero.h"
#include "data/PlayerHeroConfig.h"
#include "data/SoldierConfig.h"
#include "engine/base/Array.h"
#include "engine/base/Dictionary.h"
#include "engine/base/Object.h"

class BattleConfig;
class HeroViewController;
class InifiniteCave;
namespace model {
class PlayData;
}

// A number of the record with its getter and setter.
#define HERO_FIELD(Type, member, Member, initial) \
public:                                           \
    Type get##Member() const {                    \
        return member;                            \
    }                                             \
    void set##Member(Type value) {                \
        member = value;                           \
    }                                             \
                                                  \
private:                                          \
    Type member = initial

// A retained engine object of the record with its getter and setter.
#define HERO_OBJECT(Type, member, Member) \
public:                                   \
    Type* get##Member() const {           \
        return member.get();              \
    }                                     \
    void set##Member(Type* value) {       \
        member.reset(value);              \
    }                                     \
                                          \
private:                                  \
    engine::Retained<Type> member

// The battle's record of one fighter, on either side: numbers only. Everything of a round lives in
// the fighter view; hit points changed while an attack phase is computed are only recorded here
// and applied once the phase is decided.
class Hero : public engine::Object {
public:
    Hero();
    bool init() { return true; }
    ENGINE_CREATE_FUNC(Hero)

    // --- builders (each fills a fresh record) ---
    // The flag is ignored. Side 0 takes the host player's skill set, any other side the hero's own
    // skills (only online opponents carry any).
    bool initWithPlayerHero(PlayerHero* hero, int side, bool flag);
    // Non-zero attack attributes of the item replace the record's; later items win.
    void refreshEquipmentAttributeForAttack(Equipment* equipment);
    // A chapter enemy: an NPC hero when the row's isMain is set, else a soldier. False when the
    // row it names is missing.
    bool initWithBattleHero(BattleConfig* row, int number);
    bool initWithNPCHeroConfig(PlayerHeroConfig* heroRow, BattleConfig* row, int number);
    bool initWithNPCSoldierConfig(SoldierConfig* soldierRow, BattleConfig* row, int number);
    void initNPCSkill(BattleConfig* row);
    // The boss enters with currentHp, and heals never raise it above that.
    bool initWithGuildBoss(GuildBossConfig* bossRow, int number, int currentHp);
    void initBossSkill(GuildBossConfig* bossRow);
    // isMain 0 soldier, 1 NPC hero, 2 guild boss at full HP; false (record left empty) otherwise.
    bool initWithInifinite(InifiniteCave* row);

    // --- hit points and skill points (getTotalHp, getCurHp, getMaxReHp below) ---
    void changeTotalHp(int d) { totalHp += d; }
    void changeMaxReHp(int d) { maxReHp += d; }
    // Clamped to 0..totalHp.
    void changeCurHp(int d);
    // Heals by at most totalHp, never above it; SP back to 0.
    void relive(int hp);
    void recodeHpChange(int d) { recordedHpChange += d; }
    void initBeforeAttack() { recordedHpChange = 0; }
    // True when the kinds share a bit with the immunity mask: such an attack does no damage.
    bool canBeDamage(int kind) const { return (kind & attackImmunity) != 0; }
    void addTestSkill() {}

    // --- the PvP round record ---
    // Seven ball entries (kinds 1-5, SP, gid), the combo and the queued skills by index.
    void generatePlayData(HeroViewController* view, const std::shared_ptr<model::PlayData>& data) const;
    // The opponent's record, read as far as it reaches: missing entries count 0, SP is clamped to
    // 0..totalSp, indices that match no skill are skipped; a record without balls is ignored.
    void changeByPlayData(const std::shared_ptr<model::PlayData>& data, HeroViewController* view);

    // --- the JSON form (nothing in the game writes or reads it) ---
    void toDic(Json::Value& dic) const;
    static Hero* createWithDic(const Json::Value& dic);
    void generateChangeDic(HeroViewController* view, Json::Value& dic) const;
    void changeByDic(const Json::Value& dic, HeroViewController* view);

    // The fighter's level-dependent equipment growth (effects 6 and 7) is applied once per record.
    bool isSpecialGrowthApplied() const { return specialGrowthApplied; }
    void markSpecialGrowthApplied() { specialGrowthApplied = true; }

    HERO_FIELD(int, totalHp, TotalHp, 0);
    HERO_FIELD(int, curHp, CurHp, 0);
    HERO_FIELD(int, maxReHp, MaxReHp, 0);
    HERO_FIELD(int, recordedHpChange, RecordedHpChange, 0);
    HERO_FIELD(int, flyer, Flyer, 0);
    HERO_FIELD(int, type, Type, 0);
    HERO_FIELD(int, curSide, CurSide, 0);
    HERO_FIELD(int, cType, CType, 0);
    HERO_OBJECT(PlayerHero, playerHero, PlayerHero);
    HERO_OBJECT(PlayerHeroConfig, npcHeroConfig, NpcHeroConfig);
    HERO_OBJECT(SoldierConfig, soldierConfig, SoldierConfig);
    HERO_OBJECT(GuildBossConfig, bossConfig, BossConfig);
    HERO_FIELD(std::string, aniName, AniName, "");
    HERO_FIELD(std::string, imageName, ImageName, "");
    HERO_FIELD(int, configId, ConfigId, 0);
    HERO_OBJECT(engine::Array, skillList, SkillList);
    HERO_OBJECT(engine::Dictionary, specialEffects, SpecialEffects);
    HERO_FIELD(int, gid, Gid, 0);
    HERO_FIELD(int, level, Level, 0);
    HERO_FIELD(float, enermyAttackFactor, EnermyAttackFactor, 1.0f);
    HERO_FIELD(float, heroAttackFactor, HeroAttackFactor, 1.0f);
    HERO_FIELD(float, baseAttack1, BaseAttack1, 0.0f);
    HERO_FIELD(float, baseAttack2, BaseAttack2, 0.0f);
    HERO_FIELD(float, baseAttack3, BaseAttack3, 0.0f);
    HERO_FIELD(float, baseDefence, BaseDefence, 0.0f);
    HERO_FIELD(int, heroAttributeType, HeroAttributeType, 0);
    HERO_FIELD(int, attackAttributeType1, AttackAttributeType1, 0);
    HERO_FIELD(int, attackAttributeType2, AttackAttributeType2, 0);
    HERO_FIELD(int, attackAttributeType3, AttackAttributeType3, 0);
    HERO_FIELD(int, attackImmunity, AttackImmunity, 0);
    HERO_FIELD(int, totalSp, TotalSp, 0);
    HERO_FIELD(int, curSp, CurSp, 0);
    HERO_FIELD(int, baseAgility, BaseAgility, 0);
    HERO_FIELD(int, dexterity, Dexterity, 0);
    HERO_FIELD(bool, isSoldier, IsSoldier, false);
    HERO_FIELD(int, soldierAtkType, SoldierAtkType, 0);
    HERO_FIELD(int, attFrame1, AttFrame1, 0);
    HERO_FIELD(int, attFrame2, AttFrame2, 0);
    HERO_FIELD(int, attFrame3, AttFrame3, 0);
    HERO_FIELD(int, attEvent1, AttEvent1, 0);
    HERO_FIELD(int, attEvent2, AttEvent2, 0);
    HERO_FIELD(int, attEvent3, AttEvent3, 0);
    HERO_FIELD(float, att3Factor, Att3Factor, 1.0f);
    HERO_FIELD(float, att2Factor, Att2Factor, 1.0f);
    HERO_FIELD(float, att1Factor, Att1Factor, 1.0f);
    HERO_OBJECT(Equipment, weapon, Weapon);
    HERO_OBJECT(Equipment, armor, Armor);
    HERO_OBJECT(Equipment, accessories, Accessories);

public:
    // Attack of kind 1-3 and its row multiplier; 0 for other kinds.
    float baseAttack(int kind) const;
    float attackMultiplier(int kind) const;
    int attFrame(int kind) const;
    int attackAttributeType(int kind) const;

private:
    // Fields a builder takes from a hero kind row (owned and NPC heroes alike).
    void takeHeroKind(const PlayerHeroConfig* heroRow);
    void takeBattleFactors(const BattleConfig* row);
    void addRowSkills(const int (&ids)[3], const int (&rates)[3], int firstGid, int level);
    bool specialGrowthApplied = false;
};
