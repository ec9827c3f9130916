// One frame of a screen under the tutorial overlay on the GL context: the overlay dimming around a
// rectangle (a stencil rectangle), around a circle (a 100-point stencil polygon) and in full, with its
// talk box, hand and skip button. The baseline, measured in the same run, is the same screen without
// the overlay. Target: at most twice the baseline's frame time; reported, not asserted.

#include <benchmark/benchmark.h>

#include <string>

#include "bench/BenchEngine.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/GL.h"
#include "engine/render/GLContext.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "screens/front/tutorial/TutoHelper.h"
#include "screens/front/tutorial/TutoLayer.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// 0: no overlay; 1: a rectangle's hole; 2: a circle's hole; 3: dimmed in full.
void BM_TutorialOverlayFrame(benchmark::State& state) {
    engine::setLogSink([](engine::LogLevel, const std::string&) {});
    auto clock = startBenchEngine();
    engine::FileUtils::getInstance().setSearchPaths({std::string(RILO_BENCH_PACKAGE_DIR) + "/"});
    engine::Director* director = engine::Director::getInstance();
    if (!engine::GLContext::create(640, 960)) {
        state.SkipWithError(("no GL context: " + engine::GLContext::lastError()).c_str());
        return;
    }
    engine::Scene* scene = engine::Scene::create();
    director->runWithScene(scene);
    // The screen below: a full-window layer, a panel picture and a few labels.
    scene->addChild(engine::LayerColor::create(engine::Color4B(90, 140, 120, 255), 320, 480));
    if (engine::Sprite* panel = engine::Sprite::create("ui/others/n_cell.png")) {
        panel->setPosition(engine::Point(160, 240));
        scene->addChild(panel);
    }
    for (int i = 0; i < 8; ++i) {
        engine::LabelTTF* label = engine::LabelTTF::create("Row " + std::to_string(i), "Arial", 12);
        label->setPosition(engine::Point(160, 60 + 45.0f * static_cast<float>(i)));
        scene->addChild(label);
    }
    const int mode = static_cast<int>(state.range(0));
    TutoHelper::getInstance()->reset();
    TutoHelper::getInstance()->stage = 5000;
    if (mode > 0) {
        TutoLayer* overlay = TutoLayer::create(-1800000);
        scene->addChild(overlay, 1800000);
        const engine::Rect hot = mode == 1 ? engine::Rect(85, 93, 106, 72)
                                 : mode == 2 ? engine::Rect(130, 339, 60, 0)
                                             : engine::Rect(0, 0, 0, 0);
        overlay->showTuto("totuDialogConfig:content:72", "TOTU_WENDY", engine::Point(0, 350), hot, mode == 3 ? 3 : 2,
                          1, "tutoAva1.png", 1, "", "", 0, 0);
    }
    clock->advance(kFrame);
    director->step(kFrame);  // the labels draw their glyphs once
    glFinish();
    for (auto _ : state) {
        clock->advance(kFrame);
        director->step(kFrame);
        glFinish();
    }
    state.counters["draw_calls"] = double(director->getDrawCallCount());
    TutoHelper::getInstance()->reset();
    engine::Director::resetInstance();
    engine::Clock::install(nullptr);
    engine::setLogSink(nullptr);
}
BENCHMARK(BM_TutorialOverlayFrame)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

}  // namespace
