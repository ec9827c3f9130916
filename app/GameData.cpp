#include "app/GameData.h"

#include "app/DataManager.h"
#include "engine/base/Clock.h"
#include "engine/base/Dictionary.h"
#include "engine/base/Log.h"
#include "engine/platform/UserDefault.h"

namespace {
GameData* g_instance = nullptr;
}

GameData* GameData::getInstance() {
    if (!g_instance) {
        g_instance = new GameData();
        ModelContext::install(g_instance);
    }
    return g_instance;
}

void GameData::resetInstance() {
    delete g_instance;
    g_instance = new GameData();
    ModelContext::install(g_instance);
}

GameData::~GameData() {
    delete dataManager;
    if (configRegistry) configRegistry->release();
}

void GameData::setConfigRegistry(engine::Dictionary* registry) {
    if (registry) registry->retain();
    if (configRegistry) configRegistry->release();
    configRegistry = registry;
}

int GameData::getUniId() {
    auto& settings = engine::UserDefault::getInstance();
    const int stored = settings.getIntegerForKey("UNIDFORGAME", 1);
    settings.setIntegerForKey("UNIDFORGAME", stored + 1);
    settings.flush();
    return stored + 1;
}

void GameData::initialize() {
    if (!dataManager) dataManager = new DataManager();
    dataManager->initialize();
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
