/*
 * Finds the main scene's page container, creates screens by name and pushes them onto it.
 */
#include "screens/front/home/PageContainer.h"

#include "app/GameData.h"
#include "app/HelloWorld.h"
#include "app/ScreenFactory.h"
#include "engine/base/Log.h"
#include "ui/kit/CustomerLayer.h"
#include "util/AudioManager.h"

namespace {
constexpr int kPagePriority = -301000;
}

HelloWorld* runningMainScene() {
    return dynamic_cast<HelloWorld*>(GameData::getInstance()->mainScene);
}

// The container is looked up before the screen is created, so nothing is made that could not be
// shown. Callers must check for null: a missing scene or container is logged, a failed creation is
// not.
CustomerLayer* pushOnPageContainer(const std::string& className, bool animated) {
    HelloWorld* scene = runningMainScene();
    auto* container = scene ? dynamic_cast<CustomerLayer*>(scene->getPageContainer()) : nullptr;
    if (!container) {
        engine::log(engine::LogLevel::Warning, "no page container for %s", className.c_str());
        return nullptr;
    }
    auto* screen = dynamic_cast<CustomerLayer*>(createScreen(className, kPagePriority));
    if (!screen) return nullptr;
    container->pushNormalLayer(screen, animated);
    return screen;
}

void playOpenSound() {
    riloAudio::AudioManager::getInstance()->playSound("open.wav");
}
