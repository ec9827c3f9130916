/*
 * Builds the smallest player that game code can work with, for tests to extend before use.
 */
#include "tests/support/SamplePlayer.h"

#include "data/PlayerHero.h"
#include "engine/base/Array.h"
#include "engine/base/Dictionary.h"

namespace testing_support {

engine::Retained<orn::Player> makeSampleHostPlayer() {
    engine::Retained<orn::Player> player(new orn::Player());
    // Gives up the reference that came with new, leaving the Retained handle as the owner.
    player->release();
    player->uuid = "host";
    player->name = "Ayla";
    player->money = 1000;
    player->gold = 1000;
    player->tutoFinish = true;
    player->tutoStage = 20;
    player->equipCardCapacity = 50;
    player->skillCardCapacity = 50;
    // Empty collections rather than null ones, so code can add to them straight away, as is done
    // with the hero below.
    player->heroes.reset(engine::Array::create());
    player->skills.reset(engine::Array::create());
    player->equipments.reset(engine::Array::create());
    player->items.reset(engine::Dictionary::create());
    auto* main = new PlayerHero();
    main->autorelease();
    main->gid = 1;
    main->configID = 1;
    main->level = 1;
    player->heroes->addObject(main);
    return player;
}

}  // namespace testing_support
