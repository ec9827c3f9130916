// The CPU side of one drawn frame with 500 sprites in one batch and 20 TrueType labels, through a
// real GL context (Mesa's software renderer here: the numbers are for orientation, and GPU time,
// which llvmpipe spends on other threads, is not waited for).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/BenchEngine.h"
#include "engine/base/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/render/GLContext.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

constexpr int kSprites = 500;
constexpr int kLabels = 20;
constexpr double kFrame = 1.0 / 60.0;

// A 256 x 256 sheet of sixteen 64 x 64 cells.
Texture2D* sheet() {
    ImagePixels pixels;
    pixels.width = pixels.height = 256;
    pixels.hasAlpha = true;
    pixels.bytes.resize(256 * 256 * 4);
    for (size_t i = 0; i < pixels.bytes.size(); ++i) pixels.bytes[i] = static_cast<uint8_t>(i * 37 % 251);
    return Texture2D::createWithPixels(pixels);
}

void BM_BatchedSpritesAndLabelsFrame(benchmark::State& state) {
    auto clock = startBenchEngine();
    Director* director = Director::getInstance();
    if (!GLContext::create(640, 960)) {
        state.SkipWithError(("no GL context: " + GLContext::lastError()).c_str());
        return;
    }
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(sheet(), kSprites);
    scene->addChild(batch);
    for (int i = 0; i < kSprites; ++i) {
        Sprite* sprite = Sprite::createWithTexture(batch->getTexture(),
                                                   Rect((i % 4) * 32.0f, (i / 4 % 4) * 32.0f, 32, 32));
        sprite->setPosition(float(i % 25) * 13, float(i / 25) * 24);
        sprite->setRotation(float(i % 360));
        batch->addChild(sprite);
    }
    std::vector<LabelTTF*> labels;
    for (int i = 0; i < kLabels; ++i) {
        LabelTTF* label = LabelTTF::create("Score " + std::to_string(i * 1000), "Arial", 12);
        label->setPosition(160, 20 + float(i) * 22);
        scene->addChild(label);
        labels.push_back(label);
    }
    clock->advance(kFrame);
    director->step(kFrame);  // the labels draw their glyphs once
    for (auto _ : state) {
        clock->advance(kFrame);
        director->step(kFrame);
    }
    state.counters["draw_calls"] = double(director->getDrawCallCount());
    state.counters["nodes"] = double(director->runningNodeCount());
    Director::resetInstance();
    Clock::install(nullptr);
}
BENCHMARK(BM_BatchedSpritesAndLabelsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
