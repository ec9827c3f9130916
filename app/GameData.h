#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <set>
#include <string>

class DataManager;
class MainSceneHooks;

// The process-wide game state. This holds what the request gateway reads and writes; the rest of the
// game state joins it with the game-state code.
class GameData {
public:
    static GameData* getInstance();
    // A fresh instance with every field at its default (tests).
    static void resetInstance();

    // Creates the gateway and the remote-call client.
    void initialize();

    // Network-error flag, kept per source ("remote-call", the start-up steps): set while any source is
    // failing. The remote-call worker reads it from its own thread.
    void markNetworkFailure(const std::string& source);
    void markNetworkRecovered(const std::string& source);
    // Clears every source (the main scene's network-error dialog).
    void clearNetworkError();

    // The device clock plus the offset taken from the last reply's "systime".
    double now() const;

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
    int warnState = 0;
    // Seconds a remote call may take to send or to answer.
    int requestTimeout = 30;
    // The external data directory (the resource and download files).
    std::string dataDirectory;
    std::atomic<bool> networkError{false};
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
    std::mutex networkSourcesMutex_;
    std::set<std::string> failingNetworkSources_;
    ~GameData();
    GameData(const GameData&) = delete;
    GameData& operator=(const GameData&) = delete;
};
