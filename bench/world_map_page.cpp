// Tab 1's page as the main scene builds it: the world map with its picture, the decoded colour map
// and 36 name plates over a registry of 36 shown areas, then its first frame (headless: no GL
// context, so the frame visits and updates without drawing). The baseline, measured in the same
// run, decodes the colour map alone: the page's largest single step. Target: the page within one
// 16.7 ms frame; reported, not asserted.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/GameData.h"
#include "bench/BenchEngine.h"
#include "data/AreaConfig.h"
#include "data/Player.h"
#include "engine/base/Array.h"
#include "engine/base/Dictionary.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Image.h"
#include "engine/scene/Scene.h"
#include "screens/front/adventure/AreaViewController.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kAreas = 36;

// The engine, data and scene both benchmarks start from. The clock member is initialised through
// startBenchEngine before the constructor body runs, so the engine is started before the body
// touches its singletons.
struct World {
    std::shared_ptr<engine::VirtualClock> clock = startBenchEngine();
    engine::Retained<orn::Player> player;

    World() {
        engine::setLogSink([](engine::LogLevel, const std::string&) {});
        engine::FileUtils::getInstance().setSearchPaths({std::string(RILO_BENCH_PACKAGE_DIR) + "/"});
        GameData::resetInstance();
        engine::Dictionary* registry = engine::Dictionary::create();
        engine::Dictionary* areas = engine::Dictionary::create();
        for (int id = 1; id <= kAreas; ++id) {
            auto* area = new AreaConfig();
            area->autorelease();
            area->id = id;
            // The multipliers and remainders scatter the plates over 280 by 440 points: area 8
            // lands at 296 % 280 = 16 and 424 % 440 = 424.
            area->x = (id * 37) % 280;
            area->y = (id * 53) % 440;
            area->showInMap = 1;
            area->colors.reset(engine::Array::create());
            // A different colour for each area: id 1 gives 1, 0, 254, and ids up to 36 keep the
            // three parts within 0 to 255.
            for (int c : {id, 0, 255 - id}) area->colors->addObject(engine::Integer::create(c));
            area->preIds.reset(engine::Array::create());
            // Chains the areas one after another; area 1 gets the single 0 that
            // AreaConfig::getStatus takes as no prerequisite. With areas 1 to 8 in fMissSet below,
            // those read 2, area 9 reads 1 and areas 10 to 36 read 0, so all three states occur.
            area->preIds->addObject(engine::Integer::create(id - 1));
            areas->setObject(area, id);
        }
        registry->setObject(areas, "AreaConfig");
        GameData::getInstance()->setConfigRegistry(registry);
        player.reset(new orn::Player());
        // The reset took its own reference, so this drops the one from new and leaves player
        // holding the object.
        player->release();
        player->fMissSet = "1,2,3,4,5,6,7,8";
        GameData::getInstance()->setHostPlayer(player.get());
        engine::Director::getInstance()->runWithScene(engine::Scene::create());
        engine::AutoreleasePool::getInstance().drain();
    }
    ~World() {
        // The scene goes first and the pool is emptied, so nodes are destroyed while the player
        // and the registry still exist.
        engine::Director::resetInstance();
        engine::AutoreleasePool::getInstance().drain();
        player.reset();
        GameData::resetInstance();
        engine::Clock::install(nullptr);
        engine::setLogSink(nullptr);
    }
};

void BM_WorldMapPage(benchmark::State& state) {
    World world;
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    for (auto _ : state) {
        AreaViewController* page = AreaViewController::create(-301000);
        if (!page || page->getNameViews()->count() != kAreas) {
            state.SkipWithError("the page was not built with its plates");
            break;
        }
        scene->addChild(page);
        world.clock->advance(kFrame);
        engine::Director::getInstance()->step(static_cast<float>(kFrame));
        // Taking the page down stays out of the measured time; without the drain, objects waiting
        // in the pool would pile up from pass to pass.
        state.PauseTiming();
        page->removeFromParentAndCleanup(true);
        engine::AutoreleasePool::getInstance().drain();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WorldMapPage)->Unit(benchmark::kMillisecond);

void BM_ColorMapDecodeBaseline(benchmark::State& state) {
    World world;
    // The name is resolved once, through the search path World has set, so the loop times just
    // loading and decoding.
    const std::string path =
        engine::FileUtils::getInstance().fullPathForFilename("ui/map/map_color_block.png");
    for (auto _ : state) {
        engine::Retained<engine::Image> image(
            engine::Image::createWithImageFile(path, engine::ImageFormat::Png));
        if (!image) {
            state.SkipWithError("no colour map in the package");
            break;
        }
        benchmark::DoNotOptimize(image->getData());
    }
}
BENCHMARK(BM_ColorMapDecodeBaseline)->Unit(benchmark::kMillisecond);

}  // namespace
