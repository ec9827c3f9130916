// The home town's refresh on the sample package: with the hit-map path unchanged (the table walk that
// follows every reply; target under 50 us) and after a relogin (decode, picture, clips; target within
// one 16.7 ms frame). Baselines measured in the same run: the bare walk over the HomeConfig rows, and
// decoding the hit-map PNG alone.

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include "app/GameData.h"
#include "bench/BenchEngine.h"
#include "data/ConfigPacket.h"
#include "data/GameConfig.h"
#include "data/HomeConfig.h"
#include "engine/base/Dictionary.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Image.h"
#include "engine/platform/NotificationCenter.h"
#include "engine/render/GLContext.h"
#include "engine/scene/Scene.h"
#include "net/QFResourceCenter.h"
#include "screens/front/home/HomeViewController.h"
#include "util/Keys.h"

namespace {

// The engine, the sample's configuration registry and a home town in a running scene; null when the
// package cannot be read.
HomeViewController* startTown(benchmark::State& state) {
    engine::setLogSink([](engine::LogLevel, const std::string&) {});
    startBenchEngine();
    GameData::resetInstance();
    engine::FileUtils& files = engine::FileUtils::getInstance();
    files.setPackagePath(std::string(RILO_BENCH_PACKAGE_DIR) + "/");
    files.setSearchPaths({std::string(RILO_BENCH_PACKAGE_DIR) + "/"});
    if (!engine::GLContext::current() && !engine::GLContext::create(640, 960)) {
        state.SkipWithError("no GL context");
        return nullptr;
    }
    QFResourceCenter::setStartHook([](QFResourceCenter& centre) { centre.startOnMainLoop(); });
    std::ifstream in(std::string(RILO_BENCH_PACKAGE_DIR) + "/amf/1100003.amf", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    orn::OrnASObject* body = ConfigPacket::decode(bytes, keys::defaultConfigKey());
    if (!body) {
        state.SkipWithError("no sample configuration packet");
        return nullptr;
    }
    GameData::getInstance()->setConfigRegistry(GameConfig::createGameConfig(body));
    engine::Scene* scene = engine::Scene::create();
    engine::Director::getInstance()->runWithScene(scene);
    HomeViewController* home = HomeViewController::create(-100000);
    if (!home || !HomeViewController::getHitMap()) {
        state.SkipWithError("the sample town did not build");
        return nullptr;
    }
    scene->addChild(home);
    return home;
}

void stopTown() {
    engine::Director::resetInstance();
    engine::AutoreleasePool::getInstance().drain();
    QFResourceCenter::setStartHook(nullptr);
    GameData::resetInstance();
    engine::resetLogSink();
}

void BM_HomeRefreshUnchanged(benchmark::State& state) {
    HomeViewController* home = startTown(state);
    if (home) {
        for (auto _ : state) {
            home->refreshData();
            benchmark::DoNotOptimize(home->getBuildings());
            engine::AutoreleasePool::getInstance().drain();
        }
        engine::AutoreleasePool::getInstance().drain();
    }
    stopTown();
}
BENCHMARK(BM_HomeRefreshUnchanged)->Unit(benchmark::kMicrosecond);

void BM_HomeRefreshRebuild(benchmark::State& state) {
    HomeViewController* home = startTown(state);
    if (home) {
        for (auto _ : state) {
            state.PauseTiming();
            engine::NotificationCenter::getInstance().postNotification("PLAYER_RELOGIN_EVENT");
            engine::AutoreleasePool::getInstance().drain();
            state.ResumeTiming();
            home->refreshData();
        }
        engine::AutoreleasePool::getInstance().drain();
    }
    stopTown();
}
BENCHMARK(BM_HomeRefreshRebuild)->Unit(benchmark::kMicrosecond);

// Baseline of the unchanged refresh: collecting the type-1 rows, nothing else.
void BM_BaselineHomeConfigWalk(benchmark::State& state) {
    if (startTown(state)) {
        engine::Dictionary* rows = GameConfig::getConfig("HomeConfig");
        for (auto _ : state) {
            engine::Array* buildings = engine::Array::create();
            for (const auto& entry : *rows) {
                auto* row = dynamic_cast<HomeConfig*>(entry.second);
                if (row && row->type == 1) buildings->addObject(row);
            }
            benchmark::DoNotOptimize(buildings);
            engine::AutoreleasePool::getInstance().drain();
        }
    }
    stopTown();
}
BENCHMARK(BM_BaselineHomeConfigWalk)->Unit(benchmark::kMicrosecond);

// Baseline of the rebuild: decoding the hit-map PNG alone.
void BM_BaselineHitMapDecode(benchmark::State& state) {
    if (startTown(state)) {
        const std::string path = engine::FileUtils::getInstance().fullPathForFilename("ui/home/town_hit.png");
        for (auto _ : state) {
            engine::Image* image = engine::Image::createWithImageFile(path);
            benchmark::DoNotOptimize(image);
            engine::AutoreleasePool::getInstance().drain();
        }
    }
    stopTown();
}
BENCHMARK(BM_BaselineHitMapDecode)->Unit(benchmark::kMicrosecond);

}  // namespace
