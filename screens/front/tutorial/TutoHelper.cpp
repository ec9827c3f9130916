#include "screens/front/tutorial/TutoHelper.h"

#include "data/Equipment.h"
#include "data/Player.h"
#include "data/PlayerHero.h"
#include "engine/base/Array.h"
#include "engine/scene/Node.h"
#include "screens/front/tutorial/TutoOverlay.h"

TutoHelper* TutoHelper::getInstance() {
    static TutoHelper* helper = new TutoHelper();
    return helper;
}

bool TutoHelper::isInTuto() const {
    return stage != kFinishedStep;
}

bool TutoHelper::isShowCombine() const {
    return stage >= 4000 && stage <= 4998;
}

bool TutoHelper::isOnceTuto() const {
    return stage >= 7000 && stage <= 9998;
}

void TutoHelper::showNextStep() {
    if (!steps_) return;
    ++stepIndex;
    if (stepIndex > static_cast<int>(steps_->count())) {
        if (overlay_) overlay_->hideTuto();
        return;
    }
}

void TutoHelper::initTutoLayer() {
    steps_.reset(engine::Array::create());
    if (overlay_) overlay_->showOverlay();
}

void TutoHelper::showTutoFight() {
    initTutoLayer();
    showNextStep();
}

void TutoHelper::showPVEFight() {
    initTutoLayer();
    showNextStep();
}

void TutoHelper::showPVPFight() {
    initTutoLayer();
    showNextStep();
}

void TutoHelper::showCombineTuto() {
    initTutoLayer();
    showNextStep();
}

void TutoHelper::showRewardTuto() {
    initTutoLayer();
    showNextStep();
}

void TutoHelper::showOnceTuto() {
    initTutoLayer();
    showNextStep();
}

void TutoHelper::checkTutoStage() {
    stage = kFinishedStep;
}

void TutoHelper::cleanTutoStatus() {
    freezeMoveTimer = false;
    aiMoveRunning = false;
    stepIndex = 0;
    stage = kFinishedStep;
    steps_.reset();
    if (overlay_) overlay_->cleanTutoStatus();
}

orn::Player* TutoHelper::createPlayerTuto() {
    auto* player = new orn::Player();
    player->autorelease();
    player->sandbox = true;
    return player;
}

PlayerHero* TutoHelper::createPlayerHeroForTuto(int heroConfigId) {
    return PlayerHero::createPlayerHero(heroConfigId);
}

PlayerHero* TutoHelper::createPVPEnermyPlayerHero() {
    return PlayerHero::createPlayerHero(1010);
}

engine::Array* TutoHelper::getEquipmentForOpenGacha() {
    return engine::Array::create();
}

int TutoHelper::getEvolutaionMate() {
    return 45001;
}

Equipment* TutoHelper::getEvolutionResult() {
    auto* card = new Equipment();
    card->autorelease();
    return card;
}

engine::Array* TutoHelper::getEvolutionMate() {
    return engine::Array::create();
}

void TutoHelper::setTutoLayer(engine::Node* overlay) {
    layer = overlay;
    overlay_ = dynamic_cast<TutoOverlay*>(overlay);
}

void TutoHelper::reset() {
    layer = nullptr;
    overlay_ = nullptr;
    steps_.reset();
    stepIndex = 0;
    stepLogBase = 0;
    stage = 0;
    freezeMoveTimer = false;
    aiMoveRunning = false;
    logFinish = false;
}
