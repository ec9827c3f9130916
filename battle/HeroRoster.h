#pragma once

#include "app/FightRoster.h"

// The fight session's teams made of the battle's Hero records.
class HeroRoster : public FightRoster {
public:
    // The one roster, installed by the battle's registration.
    static HeroRoster* instance();

    engine::Object* ownFighter(PlayerHero* hero) override;
    engine::Object* chapterEnemy(BattleConfig* row) override;
    engine::Object* guildBoss(GuildBossConfig* row, int currentHp) override;
    engine::Object* caveEnemy(InifiniteCave* row) override;
    int heroGid(engine::Object* fighter) const override;
    int currentHp(engine::Object* fighter) const override;
};
