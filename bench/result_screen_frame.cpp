// One frame of the fight result screen as a won chapter fight leaves it: the panel, the banner, stars,
// caption and three drop clips on the main scene's animation layer, and the six firework nodes
// running. The baseline, measured first in the same run (the first frames of a process cost more), is a frame of the same main scene without the
// screen; the difference is the screen's share. Drawn through the real GL context; the CPU time is the
// benchmark thread's (the software driver's worker threads are not in it). Target: the screen's share
// under 2 % of the 16.7 ms frame; reported, not asserted.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/GameApp.h"
#include "app/GameData.h"
#include "app/HelloWorld.h"
#include "app/ScreenFactory.h"
#include "bench/BenchEngine.h"
#include "data/AreaConfig.h"
#include "data/Player.h"
#include "data/PlayerHero.h"
#include "engine/base/Array.h"
#include "engine/base/Dictionary.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/GLContext.h"
#include "engine/scene/Scene.h"
#include "net/QFResourceCenter.h"
#include "net/amf/OrnASObject.h"
#include "screens/LibraryScreens.h"
#include "screens/front/adventure/FightResultViewController.h"
#include "screens/front/tutorial/TutoHelper.h"
#include "util/AudioManager.h"
#include "util/I18nManager.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

orn::OrnASObject* intMember(const char* key, int value) {
    orn::OrnASObject* node = orn::OrnASObject::objectWithInt(value);
    node->setMemberName(key);
    return node;
}

struct Scene {
    std::shared_ptr<engine::VirtualClock> clock = startBenchEngine();
    engine::Retained<orn::Player> player;
    bool ready = false;

    Scene() {
        engine::setLogSink([](engine::LogLevel, const std::string&) {});
        engine::FileUtils& files = engine::FileUtils::getInstance();
        files.setPackagePath(std::string(RILO_BENCH_PACKAGE_DIR) + "/");
        files.setSearchPaths({std::string(RILO_BENCH_PACKAGE_DIR) + "/"});
        if (!engine::GLContext::current() && !engine::GLContext::create(640, 960)) return;
        GameData::resetInstance();
        engine::Dictionary* registry = engine::Dictionary::create();
        registry->setObject(engine::Dictionary::create(), "SystemConfig");
        GameData::getInstance()->setConfigRegistry(registry);
        player.reset(new orn::Player());
        player->release();
        player->heroes.reset(engine::Array::create());
        auto* hero = new PlayerHero();
        hero->autorelease();
        hero->gid = 1;
        hero->level = 1;
        player->heroes->addObject(hero);
        GameData::getInstance()->setHostPlayer(player.get());
        registerLibraryScreens();
        engine::Director::getInstance()->runWithScene(HelloWorld::scene());
        step(2);
        ready = true;
    }
    ~Scene() {
        engine::Director::resetInstance();
        engine::AutoreleasePool::getInstance().drain();
        shutdownGameLibrary();
        clearScreenFactories();
        TutoHelper::getInstance()->reset();
        HelloWorld::resetModuleState();
        player.reset();
        GameData::resetInstance();
        engine::AudioEngine::resetInstance();
        riloAudio::AudioManager::resetInstance();
        orn::I18nManager::resetForTesting();
        engine::Clock::install(nullptr);
        engine::resetLogSink();
    }
    void step(int frames) {
        for (int i = 0; i < frames; ++i) {
            clock->advance(kFrame);
            engine::Director::getInstance()->step(static_cast<float>(kFrame));
            engine::AutoreleasePool::getInstance().drain();
        }
    }
    // A won fight's result with three stars and a gem drop, its clips and firework running.
    bool openResult() {
        auto* screen = dynamic_cast<FightResultViewController*>(
            createScreen("FightResultViewController", FightResultViewController::kTouchPriority));
        if (!screen) return false;
        engine::Director::getInstance()->getRunningScene()->addChild(screen, FightResultViewController::kZOrder);
        orn::OrnASObject* reply = orn::OrnASObject::objectWithoutClassName(4);
        reply->appendChild(intMember("chapterStars", 3));
        reply->appendChild(intMember("gainGold", 40));
        reply->appendChild(intMember("gainExp", 20));
        reply->appendChild(intMember("gainMoney", 5));
        screen->initWithResult(reply, 1);
        // Past the clips' delays: every clip and the firework are on.
        step(40);
        return screen->getPyroNodes() && screen->getPyroNodes()->count() == 6;
    }
};

void BM_MainSceneFrameBaseline(benchmark::State& state) {
    Scene scene;
    if (!scene.ready) {
        state.SkipWithError("no GL context");
        return;
    }
    for (auto _ : state) scene.step(1);
}
BENCHMARK(BM_MainSceneFrameBaseline)->Unit(benchmark::kMicrosecond);

void BM_ResultScreenFrame(benchmark::State& state) {
    Scene scene;
    if (!scene.ready || !scene.openResult()) {
        state.SkipWithError("no result screen with its firework (GL context, package)");
        return;
    }
    for (auto _ : state) scene.step(1);
}
BENCHMARK(BM_ResultScreenFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
