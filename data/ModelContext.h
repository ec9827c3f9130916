#pragma once

namespace engine {
class Dictionary;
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

    // The installed context, or null.
    static ModelContext* current();
    // Null uninstalls. The context is not owned.
    static void install(ModelContext* context);
};
