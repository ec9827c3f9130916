#pragma once

#include <json/value.h>

#include "engine/base/Object.h"

namespace orn {
class OrnASObject;
}
class SkillConfig;
class SkillExpSheetConfig;

// An owned skill card: its kind, level and experience, and the numbers the battle takes from it.
class Skill : public engine::Object {
public:
    Skill() = default;
    bool init() { return true; }
    ENGINE_CREATE_FUNC(Skill)

    // Null for a missing or null node; absent keys keep 0.
    static Skill* generateByAmf(const orn::OrnASObject* object);
    // A new autoreleased tree: "gid", "level", "configID", "exp", "rate", "isProtection".
    orn::OrnASObject* generateASObject() const;
    // The battle's record: "gid", "configID" and "level".
    void toDic(Json::Value& dic) const;
    static Skill* initWithDic(const Json::Value& dic);
    // The tutorial's card of a kind: id and kind equal, level 1.
    static Skill* createTutoSkill(int id);

    SkillConfig* getConfig() const;
    // The sheet row of the card's level.
    SkillExpSheetConfig* getExpSheetConfig() const;

    // SP one use costs at this level; 0 without a kind row.
    int needSp() const;
    int getSellPrice() const;
    // Turns experience into levels up to the kind's maximum level.
    void validExp();

    // Digits of an effect code: target, category, second digit, parameter.
    static int getTarget(int code);
    static int getCategore(int code);
    static int getCategore1(int code);
    static int getParameter(int code);
    // Second digit x 10 + parameter for category 9, else 0.
    static int getSpecialType(int code);

    // Over the kind's effect codes; 0 or false without a kind row or codes.
    bool isChangeMyBallSkill() const;
    int needSoldierId() const;
    int getChangeBallFrom() const;
    int getChangeBallTo() const;
    float getChangeBallValue() const;
    int getSpecialType() const;
    bool isDoubleEffect() const;
    bool isRoundReleaseSkill() const;

    // a + level x b and b of the kind's k-th "a,b" pair; missing parts read 0.
    float getEffectValue(int k) const;
    float getEffectB(int k) const;

    int configID = 0;
    int gid = 0;
    int level = 0;
    int exp = 0;
    int rate = 0;
    int isProtection = 0;
    // Marks of the card pickers; never read or stored by the model.
    bool isSelected = false;
    bool isDisabled = false;
};
