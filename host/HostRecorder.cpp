/*
 * Sits between the game and its message presenter and turns what passes into lines. attach takes
 * the presenter's place in GameData and keeps the former one to forward to; detach puts it back
 * and clears both gateway observers. Those observers hold this object's pointer, so detach must
 * run before the recorder is destroyed.
 */
#include "host/HostRecorder.h"

#include "app/DataManager.h"
#include "app/GameData.h"
#include "app/HelloWorld.h"
#include "engine/core/Director.h"

namespace rilo_host {

uint64_t currentFrame() {
    return engine::Director::getInstance()->getTotalFrames() + 1;
}

long currentTick() {
    auto* scene = dynamic_cast<HelloWorld*>(GameData::getInstance()->mainScene);
    // Zero when the main scene is null or of another class.
    return scene ? scene->getTickCount() : 0;
}

void HostRecorder::attach() {
    GameData* game = GameData::getInstance();
    // A second attach must not store this object as its own forward_, or showDialog would call
    // itself without end.
    if (game->messagePresenter != this) {
        forward_ = game->messagePresenter;
        game->setMessagePresenter(this);
    }
    if (!game->dataManager) return;
    game->dataManager->setRequestObserver(
        [this](const std::string& action, orn::OrnASObject* arguments, bool, bool, bool) {
            note("request: " + action + " at frame " + std::to_string(currentFrame()));
            if (requestListener_) requestListener_(action, arguments);
        });
    game->dataManager->setReplyObserver([this](const std::string& action, const std::string& outcome) {
        note("reply: " + action + " delivered at tick " + std::to_string(currentTick()) + " (frame " +
             std::to_string(currentFrame()) + "): " + outcome);
    });
}

void HostRecorder::detach() {
    GameData* game = GameData::getInstance();
    // A presenter installed after attach is left in place.
    if (game->messagePresenter == this) game->setMessagePresenter(forward_);
    if (game->dataManager) {
        game->dataManager->setRequestObserver(nullptr);
        game->dataManager->setReplyObserver(nullptr);
    }
}

void HostRecorder::showDialog(const CommonDialogRequest& request) {
    note("dialog: \"" + request.text + "\" style " + std::to_string(request.style) + " at frame " +
         std::to_string(currentFrame()));
    if (forward_) forward_->showDialog(request);
}

void HostRecorder::showToast(const std::string& text, int flag) {
    note("toast: \"" + text + "\" at frame " + std::to_string(currentFrame()));
    if (forward_) forward_->showToast(text, flag);
}

}  // namespace rilo_host
