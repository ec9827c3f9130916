// The start-up's game definition: reading the sample and checking its addresses, which a broken file
// repeats every frame, against the property-list parse alone (the baseline of the same run). The
// figure that matters is the whole read against the 16.7 ms frame.

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/base/Dictionary.h"
#include "engine/base/Log.h"
#include "engine/base/Object.h"
#include "engine/platform/PropertyList.h"
#include "screens/front/startup/GameDefinition.h"

namespace {

const std::string& sample() {
    static const std::string text = [] {
        engine::markMainThread();
        std::ifstream in(std::string(RILO_BENCH_PACKAGE_DIR) + "/" + game_definition::kFileName,
                         std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }();
    return text;
}

void BM_PropertyListParseOnly(benchmark::State& state) {
    const std::string& text = sample();
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine::PropertyList::parse(text));
        engine::AutoreleasePool::getInstance().drain();
    }
}
BENCHMARK(BM_PropertyListParseOnly);

void BM_DefinitionReadAndCheck(benchmark::State& state) {
    const std::string& text = sample();
    for (auto _ : state) {
        benchmark::DoNotOptimize(game_definition::checked(engine::PropertyList::parse(text)));
        engine::AutoreleasePool::getInstance().drain();
    }
}
BENCHMARK(BM_DefinitionReadAndCheck);

// A file cut off mid-dictionary, as a broken download repeats it every frame.
void BM_CutDefinitionRefused(benchmark::State& state) {
    const std::string text = sample().substr(0, sample().size() / 2);
    engine::setLogSink([](engine::LogLevel, const std::string&) {});
    for (auto _ : state) {
        benchmark::DoNotOptimize(game_definition::checked(engine::PropertyList::parse(text)));
        engine::AutoreleasePool::getInstance().drain();
    }
    engine::resetLogSink();
}
BENCHMARK(BM_CutDefinitionRefused);

}  // namespace
