// One typed post reaching ten observers (a downloader completion, a PvP command).
#include <benchmark/benchmark.h>

#include <string>

#include "util/QFNotificationCenter.h"

namespace {

void BM_PostToTenObservers(benchmark::State& state) {
    QFNotificationCenter center;
    long total = 0;
    for (int i = 0; i < 10; ++i) {
        center.addObserver<std::string>(
            "DOWNLOAD_DONE", [&total](int index, std::string path) { total += index + path.size(); });
    }
    center.addObserver<>("DOWNLOAD_DONE", [&total](int) { ++total; });  // another signature, skipped
    const std::string path = "ui/cardlist/card_bg_r.jpg";
    for (auto _ : state) {
        center.postNotification("DOWNLOAD_DONE", path);
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_PostToTenObservers);

}  // namespace
