/*
 * Brings the game up, carries it through background and foreground changes, and tears its shared
 * services down. Launch settles the screen shape and file paths first, then sets the design size
 * and runs the first scene, because the scene relies on them. Going to the background schedules
 * the stamina reminder and coming back cancels it. GameData carries the results, such as the
 * tall-screen flag and the data directory, to the rest of the program.
 */
#include "app/GameApp.h"

#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/GameData.h"
#include "app/HelloWorld.h"
#include "app/ScreenFactory.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/NotificationCenter.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "net/OrnAMFManager.h"
#include "net/QFResourceCenter.h"
#include "platform/ZURGoldManager.h"
#include "platform/ZURManager.h"
#include "util/AudioManager.h"
#include "util/FileHelpers.h"
#include "util/I18nManager.h"
#include "util/Keys.h"

// Compares the distances to both shapes, so the switch lies midway at 1.6375. A 640 by 1136 frame
// has ratio 1.775 and is tall; 640 by 960 has 1.5 and is not; 768 by 1024 has about 1.33 and is
// not. The width must not be zero.
bool GameApp::isTallFrame(float frameWidth, float frameHeight) {
    const float ratio = frameHeight / frameWidth;
    return std::fabs(ratio - 1.5f) > std::fabs(ratio - 1.775f);
}

bool GameApp::applicationDidFinishLaunching() {
    engine::Director* director = engine::Director::getInstance();
    engine::FileUtils& files = engine::FileUtils::getInstance();
    GameData* game = GameData::getInstance();
    // 1. The host made the view; hand it over (again) so the director holds it.
    engine::GLView* view = director->getOpenGLView();
    director->setOpenGLView(view);
    // 2.
    orn::I18nManager::instance();
    // 3.
    files.loadFilenameLookupDictionaryFromFile(kLookupList);
    // 4.
    const engine::Size frame = view->getFrameSize();
    ZURManager::getInstance()->onGameStart();
    // The data directory is known now, and nothing has read a key yet.
    keys::loadSettings();
    // 5.
    float designHeight = kDesignHeight;
    std::vector<std::string> order;
    game->tallScreen = false;
    // The resource folder, the design height and the tallScreen flag change together; setting only
    // some of them would mix the layouts of the two shapes.
    if (isTallFrame(frame.width, frame.height)) {
        order.push_back("i5/");
        designHeight = kTallDesignHeight;
        game->tallScreen = true;
    }
    files.setSearchResolutionsOrder(order);
    // 6.
    const std::string dataDirectory = files.getWritablePath();
    game->dataDirectory = dataDirectory;
    files.setSearchPaths({dataDirectory});
    // 7.
    if (!quillfen_SaveFile(".nomedia", "", 0))
        engine::log(engine::LogLevel::Warning, "launch: could not write .nomedia");
    // 8. Only when missing: a newer copy the resource centre downloaded stays.
    std::error_code error;
    // The error_code overload does not throw. If the check itself fails it answers false, and the
    // copy is then attempted.
    if (!std::filesystem::exists(dataDirectory + kClipFile, error)) {
        if (!copyDataFromApkToSdCard(kClipFile, dataDirectory))
            engine::log(engine::LogLevel::Warning, "launch: the package has no %s", kClipFile);
        else
            engine::log(engine::LogLevel::Info, "launch: copied %s", kClipFile);
    }
    // 9.
    files.setPopupNotify(false);
    // 10.
    director->setContentScaleFactor(kResourceWidth / kDesignWidth);
    view->setDesignResolutionSize(kDesignWidth, designHeight, engine::ResolutionPolicy::ShowAll);
    // 11.
    director->setAnimationInterval(1.0 / 60.0);
    // 12.
    director->runWithScene(HelloWorld::scene());
    // 13.
    director->setDepthTest(false);
    // 14.
    engine::HttpClient::getInstance();
    return true;
}

void GameApp::applicationDidEnterBackground() {
    engine::Director::getInstance()->stopAnimation();
    engine::AudioEngine::getInstance().pauseBackgroundMusic();
    // Runs while the player's data is still in memory, since the process may be ended once it is
    // in the background.
    GameData::getInstance()->checkLocalNotification();
    engine::NotificationCenter::getInstance().postNotification("APPLICATION_ENTER_BACKGROUP");
}

void GameApp::applicationWillEnterForeground() {
    engine::Director::getInstance()->startAnimation();
    engine::AudioEngine::getInstance().resumeBackgroundMusic();
    riloAudio::AudioManager::getInstance()->initSound();
    GameData* game = GameData::getInstance();
    game->cancelLocalNotificationIfNeed();
    game->returnedFromBackground = true;
    // The cast yields null both when there is no main scene and when the scene is of another
    // class, and the check is then skipped.
    if (auto* scene = dynamic_cast<HelloWorld*>(game->mainScene)) scene->checkConfigChange(true);
    // Purchases confirmed while we were away are credited now.
    if (game->enteredGame) ZURGoldManager::getInstance()->checkNeedComitBuyIngot();
}

void shutdownGameLibrary() {
    // Runs first, so the steps can still use the services destroyed below.
    runShutdownSteps();
    HelloWorld::resetModuleState();
    QFResourceCenter::destroyInstance();
    orn::OrnAMFManager::shutdown();
    engine::HttpClient::destroyInstance();
    engine::TextureCache::destroyInstance();
}
