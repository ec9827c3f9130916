#pragma once

#include <functional>
#include <string>

#include "data/ModelContext.h"

class DataManager;
class MainSceneHooks;

// The process-wide game state. This holds what the request gateway reads and writes; the rest of the
// game state joins it with the game-state code.
class GameData : public ModelContext {
public:
    static GameData* getInstance();
    // A fresh instance with every field at its default (tests).
    static void resetInstance();

    // Creates the gateway.
    void initialize();

    // The device clock plus the offset taken from the last reply's "systime".
    double now() const override;

    // The registry of the last decoded configuration packet (retained), or null.
    engine::Dictionary* getConfigRegistry() const override { return configRegistry; }
    // Replaces the registry, retaining the new one and releasing the old.
    void setConfigRegistry(engine::Dictionary* registry);
    // The stored counter "UNIDFORGAME" (1 on a fresh install) plus one, stored and flushed: 2, 3, ...
    int getUniId() override;

    // The common message dialog with one OK button.
    void showCommonMessage(const std::string& text);
    // A floating toast on the top layer; flag 0 draws it orange, anything else yellow.
    void showCommonMessage(const std::string& text, int flag);

    // True when a host player exists and its name is not empty: only then is the save file written.
    bool hasNamedHostPlayer() const;
    void savePlayerInfo();

    float serverTimeOffset = 0.0f;
    int guildEventFlag = 0;
    std::string clientDownloadUrl;
    int configChange = 0;
    int configVersion = 0;
    engine::Dictionary* configRegistry = nullptr;
    int warnState = 0;
    DataManager* dataManager = nullptr;
    MainSceneHooks* mainScene = nullptr;

    // Seams until their owners exist: the message presenter (the common dialog and the top layer), and
    // the host player's name and the save file (the player record). Tests observe them too.
    std::function<void(const std::string&)> dialogHook;
    std::function<void(const std::string&, int)> toastHook;
    std::function<const char*()> hostPlayerNameHook;  // null when there is no host player
    std::function<void()> savePlayerInfoHook;

private:
    GameData() = default;
    ~GameData() override;
    GameData(const GameData&) = delete;
    GameData& operator=(const GameData&) = delete;
};
