#include "app/GameData.h"

#include "app/DataManager.h"
#include "app/GameRemoteCallHost.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "net/OrnAMFManager.h"

namespace {
GameData* g_instance = nullptr;
}

GameData* GameData::getInstance() {
    if (!g_instance) g_instance = new GameData();
    return g_instance;
}

void GameData::resetInstance() {
    // The remote-call worker reads the network-error flag of this instance.
    orn::OrnAMFManager::shutdown();
    delete g_instance;
    g_instance = new GameData();
}

GameData::~GameData() {
    delete dataManager;
}

void GameData::initialize() {
    if (!dataManager) dataManager = new DataManager();
    dataManager->initialize();
    orn::OrnAMFManager::setHost(std::make_shared<GameRemoteCallHost>());
    orn::OrnAMFManager::instance();
}

void GameData::markNetworkFailure(const std::string& source) {
    std::lock_guard<std::mutex> lock(networkSourcesMutex_);
    failingNetworkSources_.insert(source);
    networkError.store(true);
}

void GameData::markNetworkRecovered(const std::string& source) {
    std::lock_guard<std::mutex> lock(networkSourcesMutex_);
    failingNetworkSources_.erase(source);
    networkError.store(!failingNetworkSources_.empty());
}

void GameData::clearNetworkError() {
    std::lock_guard<std::mutex> lock(networkSourcesMutex_);
    failingNetworkSources_.clear();
    networkError.store(false);
}

double GameData::now() const {
    return engine::Clock::get().wallSeconds() + serverTimeOffset;
}

void GameData::showCommonMessage(const std::string& text) {
    if (dialogHook)
        dialogHook(text);
    else
        engine::log(engine::LogLevel::Info, "message: %s", text.c_str());
}

void GameData::showCommonMessage(const std::string& text, int flag) {
    if (toastHook)
        toastHook(text, flag);
    else
        engine::log(engine::LogLevel::Info, "toast: %s", text.c_str());
}

bool GameData::hasNamedHostPlayer() const {
    const char* name = hostPlayerNameHook ? hostPlayerNameHook() : nullptr;
    return name && *name;
}

void GameData::savePlayerInfo() {
    if (savePlayerInfoHook) savePlayerInfoHook();
}
