/*
 * Builds the world the main scene boots in, and takes it down again. Set-up clears the
 * process-wide state, copies the package into the writable directory, writes the configuration
 * packet over that copy, installs the hooks and key store, and only then launches. Stepping the
 * virtual clock afterwards drives the start-up screen until GameData reports that the game was
 * entered. Tear-down drops the scene first, then the library and the global pointers into this
 * fixture.
 */
#include "tests/support/MainSceneFixture.h"

#include <json/json.h>

#include <cmath>
#include <filesystem>

#include "app/GameData.h"
#include "app/ScreenFactory.h"
#include "data/ConfigPacket.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/NotificationCenter.h"
#include "engine/render/TextureCache.h"
#include "net/QFResourceCenter.h"
#include "platform/KeyStore.h"
#include "screens/LibraryScreens.h"
#include "screens/front/tutorial/TutoHelper.h"
#include "tests/support/GlContext.h"
#include "tools/configpack/ConfigSource.h"
#include "util/AudioManager.h"
#include "util/I18nManager.h"
#include "util/Keys.h"

namespace fs = std::filesystem;

namespace testing_support {

// Installed as the configuration key and also used to encipher the packet, so the launch can
// decipher what the fixture wrote.
const xxtea::Key MainSceneFixture::kConfigKey{0x0badf00du, 0x12345678u, 0x9abcdef0u, 0x0fedcba9u};

void MainSceneFixture::SetUp() {
    SaveDirTest::SetUp();
    // These objects live as long as the process, so whatever an earlier test left in them would
    // otherwise reach this one.
    GameData::resetInstance();
    engine::AudioEngine::resetInstance();
    riloAudio::AudioManager::resetInstance();
    orn::I18nManager::resetForTesting();
    TutoHelper::getInstance()->reset();
    HelloWorld::resetModuleState();
    clearScreenFactories();
    // The launch runs its own first scene.
    engine::Director::resetInstance();

    // The package: the built one, whose files the host would copy into the writable directory.
    std::error_code error;
    // The error_code overload turns a failed copy into a test failure with its message instead of
    // an exception.
    fs::copy(RILO_TEST_PACKAGE_DIR, package.path(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
    ASSERT_FALSE(error) << error.message();
    fs::copy(package.path(), data.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing,
             error);
    ASSERT_FALSE(error) << error.message();
    fs::remove(data.file(GameApp::kClipFile), error);
    // With installKey false neither the key nor a packet is put in place here; a subclass can
    // still call writePacket from beforeLaunch.
    if (options_.installKey) {
        keys::installConfigKey(kConfigKey);
        writePacket(kConfigKey);
    }

    engine::Director* director = engine::Director::getInstance();
    director->getOpenGLView()->setFrameSize(static_cast<float>(options_.frameWidth),
                                            static_cast<float>(options_.frameHeight));
    if (options_.withGl) {
        ASSERT_TRUE(ensureGlContext(options_.frameWidth, options_.frameHeight));
    }
    registerLibraryScreens();
    // The resource centre's passes run on the director's scheduler, on the virtual clock.
    QFResourceCenter::setStartHook([](QFResourceCenter& centre) { centre.startOnMainLoop(); });
    // The fixture owns the store and the library gets only a raw pointer, which TearDown clears.
    keyStore_ = std::make_unique<FileKeyStore>(keyDir_.file("keys"));
    setKeyStore(keyStore_.get());
    beforeLaunch();
    if (options_.launch) {
        ASSERT_TRUE(app_.launch());
    } else {
        // Without GameApp's launch, the search path and the design size have to be set here before
        // the scene is created.
        engine::FileUtils::getInstance().setSearchPaths({data.path()});
        director->getOpenGLView()->setDesignResolutionSize(320, 480, engine::ResolutionPolicy::ShowAll);
        director->runWithScene(HelloWorld::scene());
    }
    drainPool();
}

void MainSceneFixture::TearDown() {
    // The director goes first, so its scene is released while the game data and hooks it may use
    // still exist.
    engine::Director::resetInstance();
    drainPool();
    shutdownGameLibrary();
    GameData* game = GameData::getInstance();
    game->setMessagePresenter(nullptr);
    QFResourceCenter::setStageLoader(nullptr);
    QFResourceCenter::setStartHook(nullptr);
    setKeyStore(nullptr);
    clearScreenFactories();
    TutoHelper::getInstance()->reset();
    GameData::resetInstance();
    engine::AudioEngine::resetInstance();
    riloAudio::AudioManager::resetInstance();
    orn::I18nManager::resetForTesting();
    SaveDirTest::TearDown();
}

void MainSceneFixture::writePacket(const xxtea::Key& key) {
    Json::Value sections(Json::objectValue);
    Json::Value row(Json::objectValue);
    row["gid"] = 1;
    row["needBackKey"] = options_.needBackKey;
    row["shopIsVisible"] = options_.shopIsVisible;
    // Indexing a missing table yields a null value, which append turns into an array, so no table
    // needs creating beforehand.
    sections["SystemConfig"].append(row);
    Json::Value pack(Json::objectValue);
    pack["gid"] = 1;
    pack["count"] = 60;
    pack["price"] = 1;
    // This field carries a "1," prefix before the product, while anProductID holds the bare name.
    pack["productID"] = std::string("1,") + kGemPackProduct;
    pack["anProductID"] = kGemPackProduct;
    sections["IngotConfig"].append(pack);
    // The starting heroes the start-up's account creation picks from.
    for (int i = 0; i < 3; ++i) {
        Json::Value hero(Json::objectValue);
        // The hero's hcid must match the gid of a HeroConfig row, so both are derived from i: for
        // i = 2, hero 1003 points to 1013 and has select 0.
        hero["gid"] = 1001 + i;
        hero["hcid"] = 1011 + i;
        hero["select"] = i < 2 ? 1 : 0;
        sections["PlayerHeroConfig"].append(hero);
        Json::Value kind(Json::objectValue);
        kind["gid"] = 1011 + i;
        sections["HeroConfig"].append(kind);
    }
    std::string error;
    orn::OrnASObject* body = configpack::bodyFromSources(sections, error);
    ASSERT_NE(body, nullptr) << error;
    // An empty result means that encoding failed, with the reason in error.
    const std::string bytes = ConfigPacket::encode(body, key, &error);
    ASSERT_FALSE(bytes.empty()) << error;
    ASSERT_TRUE(configpack::writePacket(data.file("amf/1100003.amf"), bytes, error)) << error;
}

void MainSceneFixture::ticks(int n) {
    // Rounded, because the quotient of two inexact fractions can fall just under a whole number
    // and the cast would then lose a frame. One tick is 0.1 s, or 6 frames of 1/60 s; ten ticks
    // are 60.
    step(static_cast<int>(std::lround(n * kTick / kFrame)));
}

bool MainSceneFixture::bootToEntry(int maxFrames) {
    GameData* game = GameData::getInstance();
    // The flag is tested before each step, so a game already entered costs no frames. It is read
    // again after the loop, so entering on the very last frame still counts.
    for (int frame = 0; frame < maxFrames && !game->enteredGame; ++frame) step(1);
    return game->enteredGame;
}

HelloWorld* MainSceneFixture::mainScene() const {
    // Null when there is no main scene yet or it is of another type.
    return dynamic_cast<HelloWorld*>(GameData::getInstance()->mainScene);
}

}  // namespace testing_support
