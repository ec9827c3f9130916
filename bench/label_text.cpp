// TrueType labels: measuring and drawing the glyphs of a 40-character text, and setString with the
// text the label already shows (target: almost free, since nothing is measured or drawn again).
#include <benchmark/benchmark.h>

#include <string>

#include "engine/base/Object.h"
#include "engine/core/Director.h"
#include "engine/render/Font.h"
#include "engine/scene/Label.h"

namespace {

const std::string kText = "Hero level 42: attack 1234, defence 5678";  // 40 characters
static_assert(sizeof("Hero level 42: attack 1234, defence 5678") == 41, "40 characters");

engine::TextStyle style() {
    engine::TextStyle s;
    s.fontName = "Arial";
    s.fontSize = 12;
    s.dimensions = engine::Size(240, 0);
    return s;
}

void setUp() {
    engine::markMainThread();
    engine::Director::getInstance()->setContentScaleFactor(2);
}

void BM_MeasureLabelText(benchmark::State& state) {
    setUp();
    engine::FontLibrary& fonts = engine::FontLibrary::getInstance();
    const engine::TextStyle s = style();
    for (auto _ : state) benchmark::DoNotOptimize(fonts.measureText(kText, s));
}
BENCHMARK(BM_MeasureLabelText)->Unit(benchmark::kMicrosecond);

void BM_RenderLabelGlyphs(benchmark::State& state) {
    setUp();
    engine::FontLibrary& fonts = engine::FontLibrary::getInstance();
    const engine::TextStyle s = style();
    for (auto _ : state) {
        engine::RenderedText rendered;
        fonts.renderText(kText, s, rendered);
        benchmark::DoNotOptimize(rendered.alpha.data());
    }
}
BENCHMARK(BM_RenderLabelGlyphs)->Unit(benchmark::kMicrosecond);

void BM_SetStringSameText(benchmark::State& state) {
    setUp();
    engine::Retained<engine::LabelTTF> label(engine::LabelTTF::create(kText, "Arial", 12));
    engine::AutoreleasePool::getInstance().drain();
    for (auto _ : state) label->setString(kText);
    benchmark::DoNotOptimize(label->getContentSize());
}
BENCHMARK(BM_SetStringSameText)->Unit(benchmark::kNanosecond);

// For comparison: a changed text is measured again at once (its glyphs wait for the next draw).
void BM_SetStringNewText(benchmark::State& state) {
    setUp();
    engine::Retained<engine::LabelTTF> label(engine::LabelTTF::create(kText, "Arial", 12));
    engine::AutoreleasePool::getInstance().drain();
    const std::string other = "Hero level 43: attack 1234, defence 5678";
    bool flip = false;
    for (auto _ : state) {
        label->setString(flip ? kText : other);
        flip = !flip;
    }
    benchmark::DoNotOptimize(label->getContentSize());
}
BENCHMARK(BM_SetStringNewText)->Unit(benchmark::kMicrosecond);

}  // namespace
