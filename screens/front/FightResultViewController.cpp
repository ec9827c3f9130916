/*
 * Publishes itself in GameData as the current result screen while it is up, and announces the
 * fight's outcome when it closes. initWithResult has to come before removeFromView, since the
 * notification carries the dictionary built there.
 */
#include "screens/front/FightResultViewController.h"

#include "app/GameData.h"
#include "engine/base/Value.h"
#include "engine/platform/NotificationCenter.h"
#include "screens/PlaceholderLabel.h"
#include "util/AudioManager.h"

bool FightResultViewController::init() {
    if (!CustomerLayer::init()) return false;
    showPlaceholderName(this, "FightResultViewController", 260);
    return true;
}

FightResultViewController::~FightResultViewController() {
    GameData* game = GameData::getInstance();
    if (game->fightResultScreen == this) game->fightResultScreen = nullptr;
}

void FightResultViewController::onEnter() {
    CustomerLayer::onEnter();
    GameData::getInstance()->fightResultScreen = this;
}

void FightResultViewController::onExit() {
    GameData* game = GameData::getInstance();
    // Clears the entry only while it is still this screen's, so that a newer result screen keeps
    // its own.
    if (game->fightResultScreen == this) game->fightResultScreen = nullptr;
    CustomerLayer::onExit();
}

void FightResultViewController::initWithResult(orn::OrnASObject*, int result) {
    result_ = engine::Dictionary::create();
    // A result of 0 is posted as {"win": 0}; a second call replaces the whole dictionary.
    result_->setObject(engine::Integer::create(result), "win");
}

void FightResultViewController::removeFromView() {
    // An observer of the notification may release this screen, and the removal below still needs
    // it alive.
    engine::Retained<FightResultViewController> keep(this);
    riloAudio::AudioManager::getInstance()->playSound("close.wav");
    // Posted before the removal, so observers run while this screen has not yet detached itself.
    engine::NotificationCenter::getInstance().postNotification("PLAYER_FIGHT_WIN_WITH_NPC", result_.get());
    removeFromParentAndCleanup(true);
}
