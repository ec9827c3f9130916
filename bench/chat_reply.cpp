// The home town's chat reply handler on replies of 20 and of 1,000 chat lines: parse, shape checks
// and keeping the 20 newest (target: 1,000 lines within one 16.7 ms frame, trimming linear in the
// lines). Baseline measured in the same run: parsing the same body with the JSON reader alone.

#include <benchmark/benchmark.h>
#include <json/json.h>

#include <memory>
#include <string>

#include "app/GameData.h"
#include "bench/BenchEngine.h"
#include "engine/base/Log.h"
#include "screens/front/home/HomeViewController.h"

namespace {

std::string replyOf(int lines) {
    std::string body = "{\"curID\":" + std::to_string(lines) + ",\"messages\":[";
    for (int i = 0; i < lines; ++i) {
        if (i) body += ",";
        body += "{\"type\":" + std::to_string(i % 3) + ",\"msg\":\"line number " + std::to_string(i) +
                " of the world room\",\"name\":\"Player " + std::to_string(i % 50) + "\",\"gm\":false}";
    }
    return body + "]}";
}

void BM_ChatReplyParseOnly(benchmark::State& state) {
    const std::string body = replyOf(static_cast<int>(state.range(0)));
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    for (auto _ : state) {
        Json::Value root;
        std::string errors;
        benchmark::DoNotOptimize(reader->parse(body.data(), body.data() + body.size(), &root, &errors));
        benchmark::DoNotOptimize(root);
    }
}
BENCHMARK(BM_ChatReplyParseOnly)->Arg(20)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_ChatReply(benchmark::State& state) {
    engine::setLogSink([](engine::LogLevel, const std::string&) {});
    startBenchEngine();
    GameData::resetInstance();
    const std::string body = replyOf(static_cast<int>(state.range(0)));
    HomeViewController* home = HomeViewController::create(0);
    if (!home) {
        state.SkipWithError("no home town");
    } else {
        home->retain();
        for (auto _ : state) {
            home->applyChatReply(body.data(), body.size());
            benchmark::DoNotOptimize(home->getChatMessages()->count());
            engine::AutoreleasePool::getInstance().drain();
        }
        home->release();
    }
    engine::AutoreleasePool::getInstance().drain();
    GameData::resetInstance();
    engine::resetLogSink();
}
BENCHMARK(BM_ChatReply)->Arg(20)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
