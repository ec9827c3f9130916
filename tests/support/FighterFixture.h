#pragma once

#include <string>
#include <vector>

#include "battle/BattleContext.h"
#include "battle/Hero.h"
#include "battle/HeroViewController.h"
#include "battle/SkillActionView.h"
#include "data/Skill.h"
#include "data/SystemConfig.h"
#include "tests/support/BattleFixture.h"

class HeroShowAction;

namespace testing_support {

// The two fighters of a duel as the battle layer would hold them, with the round result panel's
// calls recorded.
class TwoFighterContext : public BattleContext {
public:
    HeroViewController* getHeroViewController(int side) override;
    float getValueScale() const override { return valueScale; }
    int getFightMode() const override { return fightMode; }
    bool isFightFinished() const override { return fightFinished; }
    int getOnlineMatchMode() const override { return matchMode; }
    int getTowerFloor() const override { return towerFloor; }
    QFXMovieClipStage* getEffectStage() const override { return nullptr; }
    void jsPlayAddAttack(int percent) override;
    void jsPlayAddDefence(int percent) override;
    void jsPlayAttack(int kind, int value) override;
    void jsPlaySkill(SkillActionView* skill) override;

    engine::Retained<HeroViewController> player;
    engine::Retained<HeroViewController> enemy;
    float valueScale = 1.0f;
    int fightMode = 0;
    bool fightFinished = false;
    int matchMode = 0;
    int towerFloor = 0;
    std::vector<std::string> panel;  // "addAttack(50)", "attack(1,120)", "skill(2001)"
};

// A skill view that records what the show nodes ask of it and finishes their nodes at once.
class RecordingSkillView : public SkillActionView {
public:
    static RecordingSkillView* create(Skill* skill);
    Skill* getSkill() const override { return skill.get(); }
    void skillIconRelease(HeroShowAction* node) override;
    void showSkillStartAni(HeroShowAction* node) override;
    void showSkillEndAni(HeroShowAction* node) override;

    engine::Retained<Skill> skill;
    std::vector<std::string> calls;
    bool answers = true;  // false: never reports an animation's end
};

// Fighters on the battle harness (no battle layer made): the registry holds a SystemConfig row at its
// defaults (tests change it through config()), a hero kind 11 with growth row 1001 whose owned heroes have
// 1000 HP and 200 SP, a soldier kind 3001 and a guild boss 5001; engine::Random is seeded per test.
class FighterFixture : public BattleFixture {
protected:
    FighterFixture() = default;
    explicit FighterFixture(Options options) : BattleFixture(options) {}
    static constexpr uint64_t kSeed = 20251227;
    void SetUp() override;
    void TearDown() override;

public:
    // The tables above plus extra sections given as JSON members ("\"Section\": [...]").
    void loadTables(const std::string& extraSections = "");
    SystemConfig* config() const { return SystemConfig::current(); }

    // An owned hero of growth row 1001 at a level, and its record on a side.
    static PlayerHero* ownedHero(int level = 10);
    static Hero* ownedRecord(int side, int level = 10);
    // Equipment of kind id (its row from loadTables' extra sections) at level 1.
    static Equipment* item(int kind);
    // The host player with skills gid 1..n of kind 2001 in set 0 ("skillInfo" of nine parts).
    void hostPlayerWithSkills(int n);

    // Views of both records, registered as the running battle's fighters.
    void fight(Hero* playerRecord, Hero* enemyRecord);
    HeroViewController* player() const { return context.player.get(); }
    HeroViewController* enemy() const { return context.enemy.get(); }

    TwoFighterContext context;
};

}  // namespace testing_support
