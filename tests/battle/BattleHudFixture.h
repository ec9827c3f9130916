#pragma once

#include <string>
#include <vector>

#include "battle/GameLayer.h"
#include "battle/HeroViewController.h"
#include "battle/SkillViewController.h"
#include "tests/support/FighterFixture.h"
#include "tests/support/GlContext.h"

namespace battle_test {

// A chapter fight, its two fighters on the sample fighter stages: the
// player's hero with skills of kinds 2001 to 2003 (SP cost 10, 10 and 50; 2002 and 2003 share
// "mutexType" 3) and 1000 HP, the enemy with 1500 HP. Both have joined, the move phase has begun and
// the player's SP is raised to the full 100. Automatic skill release is off.
class BattleHudFixture : public testing_support::FighterFixture {
protected:
    static Options drawn(bool tall = false) {
        Options options;
        options.withGl = true;
        options.tall = tall;
        return options;
    }
    // Headless; tests that read pixels pass drawn().
    BattleHudFixture() = default;
    explicit BattleHudFixture(Options options) : FighterFixture(options) {}
    void SetUp() override;
    void TearDown() override;

public:
    // The skill rows of the tables, as JSON objects, before the battle is made.
    virtual std::string skillRows() const;
    // Made again with the SystemConfig row's extra members ("\"showEnermyHp\": 1"); without
    // toMovePhase it stands right after the initial drop began.
    void remake(const std::string& systemMembers, int enemyHp = 1500, bool toMovePhase = true);
    static Hero* fighterRecord(int side, int hp, const std::string& ani, const std::vector<int>& skillKinds);
    SkillViewController* icon(int index) const;
    // Texts of the battle's floating messages now shown.
    std::vector<std::string> messages() const;
    // Design points to frame pixels.
    testing_support::Rgba pixel(float x, float y) const;
    testing_support::PixelGrid frame;

    // The stage of the player's fighter.
    std::string ownAni = "var/animation/hero/ani/1011";
    engine::Retained<HeroViewController> playerView;
    engine::Retained<HeroViewController> enemyView;
};

}  // namespace battle_test
