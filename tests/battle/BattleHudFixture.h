#pragma once

#include <string>
#include <vector>

#include "battle/GameLayer.h"
#include "battle/HeroViewController.h"
#include "battle/SkillViewController.h"
#include "tests/support/FighterFixture.h"
#include "tests/support/GlContext.h"

namespace battle_test {

// A battle drawn through the GL context with two fighter views on the sample fighter stages: the
// player's hero with skills of kinds 2001 to 2003 (SP cost 10, 10 and 50; 2002 and 2003 share
// "mutexType" 3) and 1000 HP, its SP raised to the full 100, the enemy with 1500 HP. Both have joined.
class BattleHudFixture : public testing_support::FighterFixture {
protected:
    static Options drawn(bool tall = false) {
        Options options;
        options.withGl = true;
        options.tall = tall;
        return options;
    }
    BattleHudFixture() : FighterFixture(drawn()) {}
    explicit BattleHudFixture(Options options) : FighterFixture(options) {}
    void SetUp() override;
    void TearDown() override;

public:
    // The skill rows of the tables, as JSON objects, before the battle is made.
    virtual std::string skillRows() const;
    // Made again with the SystemConfig row's extra members ("\"showEnermyHp\": 1").
    void remake(const std::string& systemMembers, int enemyHp = 1500);
    static Hero* fighterRecord(int side, int hp, const std::string& ani, const std::vector<int>& skillKinds);
    SkillViewController* icon(int index) const;
    // Texts of the battle's floating messages now shown.
    std::vector<std::string> messages() const;
    // Design points to frame pixels.
    testing_support::Rgba pixel(float x, float y) const;
    testing_support::PixelGrid frame;

    engine::Retained<HeroViewController> playerView;
    engine::Retained<HeroViewController> enemyView;
};

}  // namespace battle_test
