/*
 * Turns a fight's data rows into fresh Hero records and reads numbers back from them. Callers hold
 * each result as a plain engine object, so the readers cast it back to Hero before asking
 * anything.
 */
#include "battle/HeroRoster.h"

#include "battle/Hero.h"

namespace {

// A fresh record filled by one builder, or null when the builder refuses its row.
template <typename Build>
Hero* built(Build build) {
    Hero* hero = Hero::create();
    return hero && build(hero) ? hero : nullptr;
}

}  // namespace

HeroRoster* HeroRoster::instance() {
    static HeroRoster roster;
    return &roster;
}

engine::Object* HeroRoster::ownFighter(PlayerHero* hero) {
    return built([&](Hero* h) { return h->initWithPlayerHero(hero, 0, false); });
}

engine::Object* HeroRoster::chapterEnemy(BattleConfig* row) {
    return built([&](Hero* h) { return h->initWithBattleHero(row, 1); });
}

engine::Object* HeroRoster::guildBoss(GuildBossConfig* row, int currentHp) {
    return built([&](Hero* h) { return h->initWithGuildBoss(row, 1, currentHp); });
}

engine::Object* HeroRoster::caveEnemy(InifiniteCave* row) {
    return built([&](Hero* h) { return h->initWithInifinite(row); });
}

// Null, an object of another class and a Hero with no PlayerHero behind it all answer 0, so
// callers can pass whatever a team slot holds.
int HeroRoster::heroGid(engine::Object* fighter) const {
    auto* hero = dynamic_cast<Hero*>(fighter);
    PlayerHero* owned = hero ? hero->getPlayerHero() : nullptr;
    return owned ? owned->gid : 0;
}

int HeroRoster::currentHp(engine::Object* fighter) const {
    auto* hero = dynamic_cast<Hero*>(fighter);
    return hero ? hero->getCurHp() : 0;
}
