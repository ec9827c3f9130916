#pragma once

namespace engine {
class Array;
class Object;
}  // namespace engine
class BattleConfig;
class GuildBossConfig;
class InifiniteCave;
class PlayerHero;

// What the fight session needs of the battle's combatants. app/ never sees battle/: the battle
// registers one roster, and the teams travel in GameData as engine arrays of its fighters.
class FightRoster {
public:
    virtual ~FightRoster() = default;

    // Each builder answers a new fighter (autoreleased), or null when the row cannot make one.
    // The own side's fighter from an owned hero.
    virtual engine::Object* ownFighter(PlayerHero* hero) = 0;
    // A chapter enemy from one of its battle rows.
    virtual engine::Object* chapterEnemy(BattleConfig* row) = 0;
    // A guild boss entering at currentHp.
    virtual engine::Object* guildBoss(GuildBossConfig* row, int currentHp) = 0;
    // An enemy of an endless-cave wave.
    virtual engine::Object* caveEnemy(InifiniteCave* row) = 0;

    // The gid of the owned hero behind a fighter (0 for none), and its current HP.
    virtual int heroGid(engine::Object* fighter) const = 0;
    virtual int currentHp(engine::Object* fighter) const = 0;

    // The fighters of a team with HP above 0 (0 for a null team).
    int livingCount(engine::Array* team) const;
};

// The battle installs its roster at registration; null uninstalls. Not owned.
void setFightRoster(FightRoster* roster);
FightRoster* fightRoster();
