/*
 * Bridges the remote-call client to the GameData singleton, which supplies the timeout and data
 * directory and receives network state changes and service replies. The network flag works
 * differently: its address is taken once at construction and read directly afterwards, so that
 * GameData instance has to outlive the host.
 */
#include "app/GameRemoteCallHost.h"

#include "app/DataManager.h"
#include "app/GameData.h"
#include "app/cppCallback.h"
#include "net/OrnAMFCall.h"

GameRemoteCallHost::GameRemoteCallHost() : networkError_(&GameData::getInstance()->networkError) {}

bool GameRemoteCallHost::isNetworkBlocked() const {
    return networkError_->load();
}

int GameRemoteCallHost::requestTimeout() const {
    return GameData::getInstance()->requestTimeout;
}

std::string GameRemoteCallHost::dataDirectory() const {
    return GameData::getInstance()->dataDirectory;
}

void GameRemoteCallHost::markNetworkFailure(const std::string& source) {
    GameData::getInstance()->markNetworkFailure(source);
}

void GameRemoteCallHost::markNetworkRecovered(const std::string& source) {
    GameData::getInstance()->markNetworkRecovered(source);
}

void GameRemoteCallHost::handleServiceReply(const std::string& action, orn::OrnASObject* reply,
                                            cppCallback* success, cppCallback* failure) {
    GameData* game = GameData::getInstance();
    // The next line dereferences dataManager, so a GameData that has none yet is initialized
    // first.
    if (!game->dataManager) game->initialize();
    game->dataManager->handleServiceReply(action, reply, success, failure);
}

void setRemoteCallCallbacks(orn::OrnAMFCall* call, cppCallback* success, cppCallback* failure) {
    if (!call) return;
    // An absent callback is paired with an empty token, so a null pointer is never dereferenced
    // here.
    call->setCallbacks(success, success ? success->livenessToken() : std::weak_ptr<void>(), failure,
                       failure ? failure->livenessToken() : std::weak_ptr<void>());
}
