#include "screens/front/startup/ChooseLoginView.h"

#include <climits>

#include "app/DataManager.h"
#include "app/GameData.h"
#include "app/ProtectedCredential.h"
#include "data/GameError.h"
#include "data/HeroConfig.h"
#include "data/Player.h"
#include "data/PlayerHeroConfig.h"
#include "engine/base/Log.h"
#include "net/amf/OrnASObject.h"
#include "platform/ZURManager.h"
#include "screens/PlaceholderLabel.h"
#include "screens/front/startup/InitViewController.h"

namespace {

// The selectable starting hero of the lowest id.
PlayerHeroConfig* firstSelectableHero() {
    engine::Dictionary* rows = GameConfig::getConfig("PlayerHeroConfig");
    if (!rows) return nullptr;
    PlayerHeroConfig* best = nullptr;
    for (const auto& entry : *rows) {
        auto* row = dynamic_cast<PlayerHeroConfig*>(entry.second);
        if (row && row->select == 1 && (!best || row->id < best->id)) best = row;
    }
    return best;
}

orn::OrnASObject* textValue(const std::string& value) {
    return orn::OrnASObject::objectWithString(value.c_str(), orn::kStringLength);
}

}  // namespace

ChooseLoginView::ChooseLoginView()
    : success_(this, &ChooseLoginView::onCreated), failure_(this, &ChooseLoginView::onCreateFailed) {}

ChooseLoginView::~ChooseLoginView() {
    success_.setInvalid();
    failure_.setInvalid();
}

bool ChooseLoginView::init() {
    if (!CustomerLayer::init()) return false;
    showPlaceholderName(this, "ChooseLoginView", 240);
    return true;
}

void ChooseLoginView::enterCreateView() {
    GameData* game = GameData::getInstance();
    PlayerHeroConfig* hero = firstSelectableHero();
    HeroConfig* kind = hero ? hero->getConfig() : nullptr;
    if (!hero || !kind || !game->dataManager) {
        engine::log(engine::LogLevel::Warning, "login chooser: no selectable starting hero");
        return;
    }
    orn::OrnASObject* arguments = orn::OrnASObject::objectArrayWithCapacity(4);
    orn::appendAmfArgument(arguments, textValue(kind->getName()));
    orn::appendAmfArgument(arguments, orn::OrnASObject::objectWithInt(hero->id));
    orn::appendAmfArgument(arguments, textValue(game->getDeviceID()));
    orn::appendAmfArgument(arguments, textValue(ZURManager::getInstance()->getDeviceInfo()));
    engine::log(engine::LogLevel::Info, "start-up: creating an account with hero %d", hero->id);
    game->dataManager->send("PlayerAction.createPlayerWithHero", &success_, &failure_, arguments, false, true,
                            true);
}

void ChooseLoginView::onCreated(orn::OrnASObject* reply, std::string) {
    GameData* game = GameData::getInstance();
    orn::OrnASObject* player = reply ? reply->valueForKey("player") : nullptr;
    orn::Player* created = player ? orn::Player::generateByAmf(player) : nullptr;
    if (!created) {
        engine::log(engine::LogLevel::Warning, "login chooser: the creation reply holds no player");
        return;
    }
    game->setHostPlayer(created);
    if (orn::OrnASObject* token = reply->valueForKey("sessionToken"))
        game->sessionToken = token->getStringValue();
    if (orn::OrnASObject* password = reply->valueForKey("password"))
        game->autoLoginCredential = password->getStringValue();
    if (auto* screen = dynamic_cast<InitViewController*>(game->initScreen)) screen->createPlayerSucc();
}

void ChooseLoginView::onCreateFailed(orn::GameError* error, std::string action) {
    engine::log(engine::LogLevel::Warning, "%s failed", action.c_str());
    if (error && !error->errorMessage.empty())
        GameData::getInstance()->showCommonMessage(error->errorMessage);
}
