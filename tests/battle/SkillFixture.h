#pragma once

#include <functional>
#include <string>
#include <vector>

#include "battle/HeroShowAction.h"
#include "tests/battle/BattleHudFixture.h"

namespace battle_test {

// A chapter fight of BattleHudFixture whose skill rows each test writes: the player's skills are
// the kinds 2001 to 2003 (icons 0 to 2), the enemy's the kind 2005. Rows not given are plain rows
// without effect codes.
class SkillFixture : public BattleHudFixture {
protected:
    SkillFixture() = default;
    explicit SkillFixture(Options options) : BattleHudFixture(options) {}
    std::string skillRows() const override;

public:
    // A row of one kind: its effect codes with their "a,b" values, its release times and more
    // members ("\"needHero\": 1").
    static std::string row(int gid, const std::vector<std::string>& codes,
                           const std::vector<std::string>& values,
                           const std::vector<std::string>& releaseTimes = {"41"},
                           const std::string& more = "");
    // The fight made again with these rows (by kind), SystemConfig members and the enemy's HP.
    void withRows(const std::vector<std::string>& rows, const std::string& systemMembers = "",
                  int enemyHp = 1500);
    SkillViewController* enemySkill() const;
    // Starts the node and steps until it has finished; false when it never did.
    bool play(HeroShowAction* node, int maxFrames = 900);
    // The node and all below it, depth first.
    static std::vector<HeroShowAction*> nodes(HeroShowAction* root);
    static int countType(HeroShowAction* root, int type);
    // The first value-change node of that attribute, or null.
    static HeroShowAction* attributeNode(HeroShowAction* root, int attribute);
    // Queues the skill and asks it for that event, as the attack phase does.
    HeroShowAction* release(SkillViewController* skill, int event);

    std::vector<std::string> rows_;
};

}  // namespace battle_test
