#pragma once

namespace engine {
class Dictionary;
}
namespace orn {
class Player;
class PlayerModel;
}  // namespace orn

// What the data model reads of the game state. data/ sits below app/, so GameData implements this
// and installs itself; tests install their own.
class ModelContext {
public:
    virtual ~ModelContext();

    // The configuration registry (section name -> row key -> row); null before the first packet.
    virtual engine::Dictionary* getConfigRegistry() const = 0;
    // Seconds of the game's clock (device clock plus the server's offset).
    virtual double now() const = 0;
    // A fresh id for a card made on this device.
    virtual int getUniId() = 0;
    // The host player, or null.
    virtual orn::PlayerModel* getHostPlayer() const { return nullptr; }

    // The running endless-cave fight. data/ may not see the combatants, so the game state hands over
    // how many enemies still live.
    struct CaveFight {
        int caveId = 0;         // the cave level being fought
        int waveStart = 0;      // index of the current wave's first row
        int waveSize = 0;       // rows per wave
        int itemRandomKey = 0;  // drop seed
        int aliveEnemies = 0;   // enemies of the fight with HP above 0
    };
    // False when no cave fight runs.
    virtual bool currentCaveFight(CaveFight& /*fight*/) const { return false; }

    // The installed context, or null.
    static ModelContext* current();
    // Null uninstalls. The context is not owned.
    static void install(ModelContext* context);
    // The installed context's host player as the player record; null without a context or a host
    // player, or when the host is not a player record.
    static orn::Player* hostPlayer();
};
