#pragma once

namespace engine {
class Dictionary;
}
namespace orn {
class PlayerModel;
}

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

    // The running endless-cave fight: its cave level, the first row of the current wave, the rows per
    // wave and the drop seed.
    struct CaveFight {
        int caveId = 0;
        int waveStart = 0;
        int waveSize = 0;
        int itemRandomKey = 0;
    };
    // False when no cave fight runs.
    virtual bool currentCaveFight(CaveFight& /*fight*/) const { return false; }

    // The installed context, or null.
    static ModelContext* current();
    // Null uninstalls. The context is not owned.
    static void install(ModelContext* context);
};
