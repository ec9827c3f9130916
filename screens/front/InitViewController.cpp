/*
 * Starts the game from its first frame: one version request goes out through GameData's data
 * manager, and the reply stores the version, loads the configuration and lets the main scene enter
 * the game. The two callback members carry the reply back here, and GameData's initScreen points
 * to this screen while it lives.
 */
#include "screens/front/InitViewController.h"

#include "app/DataManager.h"
#include "app/GameData.h"
#include "app/HelloWorld.h"
#include "engine/base/Log.h"
#include "net/amf/OrnASObject.h"
#include "screens/PlaceholderLabel.h"

bool InitViewController::init() {
    if (!CustomerLayer::init()) return false;
    showPlaceholderName(this, "InitViewController", 300);
    scheduleUpdate();
    return true;
}

InitViewController::InitViewController()
    : success_(this, &InitViewController::onVersion), failure_(this, &InitViewController::onVersionFailed) {
    GameData::getInstance()->initScreen = this;
}

InitViewController::~InitViewController() {
    success_.setInvalid();
    failure_.setInvalid();
    GameData* game = GameData::getInstance();
    // A newer screen may have registered itself by now, so only this screen's own entry is
    // cleared.
    if (game->initScreen == this) game->initScreen = nullptr;
}

// No login and no host player: the version, the tables, then the home town.
void InitViewController::update(float) {
    // Updates arrive every frame; the flag keeps the request to one per screen.
    if (sent_) return;
    sent_ = true;
    GameData* game = GameData::getInstance();
    if (!game->dataManager) return;
    game->dataManager->send("GameConfigAction.getConfigVersion", &success_, &failure_,
                            orn::OrnASObject::objectArrayWithCapacity(0), false, false, false);
}

void InitViewController::onVersion(orn::OrnASObject* payload, std::string) {
    if (!payload) {
        engine::log(engine::LogLevel::Warning, "getConfigVersion: no version in the reply");
        return;
    }
    GameData* game = GameData::getInstance();
    game->configVersion = payload->getIntValue();
    game->updateGameConfig(false);
    // Without a configuration the game is not entered and this screen stays up.
    if (!game->getConfigRegistry()) {
        engine::log(engine::LogLevel::Warning, "getConfigVersion: configuration %d not loaded",
                    game->configVersion);
        return;
    }
    if (auto* scene = dynamic_cast<HelloWorld*>(game->mainScene)) scene->enterGame();
}

void InitViewController::onVersionFailed(orn::GameError*, std::string action) {
    engine::log(engine::LogLevel::Warning, "%s failed", action.c_str());
}
