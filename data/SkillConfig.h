#pragma once

#include <string>

#include "data/GameConfig.h"
#include "data/RowReader.h"

class Skill;

// A skill kind: its cost, effects, release moments, effect files and the ball shape it needs.
// The kind id is `gid`; the base id is not read and stays -1.
class SkillConfig : public GameConfig {
public:
    static SkillConfig* generateByAmf(const orn::OrnASObject* amf);
    static const RowReader<SkillConfig>& reader();

    std::string getName() const;
    std::string getDesc() const;
    std::string getNameImage() const;
    std::string getDescImage() const;
    std::string getIcon() const;
    std::string getImage() const;
    std::string getAniName() const;
    std::string getSoundName() const;
    int getDelayIngFrame() const { return delayIngFrame; }
    int getSkillZOrder() const { return skillZOrder; }

    // Whether a dissolved group of balls of that kind has the shape this kind needs.
    bool isSpecialXiaoChu(const engine::Array* balls, int ballKind) const;
    // A new local card of this kind at level 1, with a fresh id.
    Skill* createSkill() const;

    int type = 0;
    int gid = 0;
    int consumed = 0;
    int maxLevel = 0;
    int scid = 0;
    ListField effectes;     // texts: effect codes
    ListField speces;       // texts: "a,b" per effect code
    ListField releaseTime;  // texts
    int needHero = 0;
    int mutexType = 0;
    int skillZOrder = 200;
    std::string skillAniName;
    int hasSkillAni = 0;
    int delayIngFrame = 0;
    int needTu = 0;  // 1 rectangle, 2 hollow rectangle, 3 L, 4 cross, other none
    int xWidth = 0;
    int yHeight = 0;
    int needTuColor = 0;  // mask of the ball kinds allowed for the shape; 0 or less any

    // Set by the card catalogue on kinds the player has never owned.
    bool notDiscovered = false;
};

// Experience per skill level (the row id is the level).
class SkillExpSheetConfig : public GameConfig {
public:
    static SkillExpSheetConfig* generateByAmf(const orn::OrnASObject* amf);
    static const RowReader<SkillExpSheetConfig>& reader();

    int maxExp = 0;         // needed to reach this level from the one below
    int expAsMaterial = 0;  // given by a card of this level used as material
};
