/*
 * Gives the director a 320x480 design space and runs the first scene; without a scene the launch
 * returns false and nothing runs. Entering the background and the foreground stop and restart the
 * director's animation as a pair.
 */
#include "host/HostApplication.h"

#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Scene.h"
#include "host/TestCard.h"

namespace rilo_host {

bool HostApplication::applicationDidFinishLaunching() {
    engine::Director* director = engine::Director::getInstance();
    engine::FileUtils::getInstance().loadFilenameLookupDictionaryFromFile("zh-en/local_ui.plist");
    director->getOpenGLView()->setDesignResolutionSize(320, 480, engine::ResolutionPolicy::ShowAll);
    // Two content pixels per design point, so a 640x960 frame shows such art one to one.
    director->setContentScaleFactor(2.0f);
    director->setAnimationInterval(1.0 / 60.0);
    engine::Scene* scene = scene_ == "testcard" ? createTestCardScene() : engine::Scene::create();
    if (!scene) return false;
    director->runWithScene(scene);
    return true;
}

void HostApplication::applicationDidEnterBackground() {
    engine::Director::getInstance()->stopAnimation();
}

void HostApplication::applicationWillEnterForeground() {
    engine::Director::getInstance()->startAnimation();
}

}  // namespace rilo_host
