// Loading the configuration packet: each stage alone (decipher, inflate, AMF decode, registry), the
// whole load against zlib's inflate alone (meant to stay within twice it), row lookups in the
// registry, and GameData::updateGameConfig reading the packet from the data directory.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/GameData.h"

#include "bench/ConfigPacketGenerator.h"
#include "data/ConfigPacket.h"
#include "data/ConfigSections.h"
#include "data/GameConfig.h"
#include "data/ModelContext.h"
#include "engine/base/Dictionary.h"
#include "engine/base/Log.h"
#include "engine/base/Object.h"
#include "engine/platform/FileUtils.h"
#include "net/amf/OrnAMFCodec.h"
#include "net/amf/OrnAMFMessage.h"
#include "util/Keys.h"
#include "util/Xxtea.h"

namespace {

// Times each step between an enciphered configuration packet and a row read from its registry.
// Most benchmarks start from the one packet that packet() builds, and each prepares its input
// before its loop so that only its own stage is timed. Those that create autoreleased engine
// objects in the loop drain the pool after every pass with the timer paused, which keeps memory
// flat and leaves the freeing out of the result. kKey only has to match between encode and decode
// here; the load from a file uses keys::configKey() instead.
const xxtea::Key kKey{0x11111111u, 0x22222222u, 0x33333333u, 0x44444444u};
constexpr int kRows = 10000;

// Built on first use and then shared by reference, so the benchmarks that decipher in place copy
// it first. The thread is marked before any engine object is made, and the pool is drained here so
// that the temporary body is not freed inside a caller's timed loop.
const std::string& packet() {
    static const std::string bytes = [] {
        engine::markMainThread();
        std::string out = ConfigPacket::encode(bench_support::makeGameConfigBody(kRows), kKey);
        engine::AutoreleasePool::getInstance().drain();
        return out;
    }();
    return bytes;
}

// Minimal context for registry lookups: it keeps the registry alive, its clock stands at 0, and
// getUniId counts up from 2.
class BenchModel : public ModelContext {
public:
    engine::Dictionary* getConfigRegistry() const override { return registry.get(); }
    double now() const override { return 0.0; }
    int getUniId() override { return ++ids; }
    engine::Retained<engine::Dictionary> registry;
    int ids = 1;
};

void BM_Decipher(benchmark::State& state) {
    std::string bytes = packet();
    for (auto _ : state) {
        // Works in place, so the second pass deciphers the output of the first. The bytes turn to
        // noise, but the work in XXTEA depends on the length, not the content.
        xxtea::decipherBytes(&bytes[0], bytes.size(), kKey);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_Decipher)->Unit(benchmark::kMillisecond);

void BM_InflateOnly(benchmark::State& state) {
    std::string plain = packet();
    xxtea::decipherBytes(&plain[0], plain.size(), kKey);
    std::vector<Bytef> out(64u * 1024u * 1024u);
    for (auto _ : state) {
        // uncompress reads the capacity from size and overwrites it with the inflated length, so
        // it is set back to the full 64 MiB on each pass.
        uLongf size = out.size();
        if (uncompress(out.data(), &size, reinterpret_cast<const Bytef*>(plain.data()),
                       static_cast<uLong>(plain.size())) != Z_OK)
            state.SkipWithError("the packet did not inflate");
        benchmark::DoNotOptimize(out.data());
    }
    // Counts compressed bytes, as BM_Decipher and BM_LoadRegistry do, so the three rates can be
    // compared directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(packet().size()));
}
BENCHMARK(BM_InflateOnly)->Unit(benchmark::kMillisecond);

// Decipher, inflate and AMF decode, without the registry: where the whole load spends its time.
void BM_DecodePacket(benchmark::State& state) {
    const std::string& bytes = packet();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ConfigPacket::decode(bytes, kKey));
        state.PauseTiming();
        engine::AutoreleasePool::getInstance().drain();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DecodePacket)->Unit(benchmark::kMillisecond);

// The AMF decode alone, on the packet's inflated bytes.
void BM_AmfDecode(benchmark::State& state) {
    static const std::string amf = bench_support::makeConfigPacket(kRows);
    for (auto _ : state) {
        orn::OrnAMFCodec* codec = orn::OrnAMFCodec::create();
        codec->appendBytes(amf.data(), static_cast<uint32_t>(amf.size()));
        benchmark::DoNotOptimize(codec->outputMessage());
        state.PauseTiming();
        engine::AutoreleasePool::getInstance().drain();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AmfDecode)->Unit(benchmark::kMillisecond);

// Building the registry alone from a decoded body.
void BM_Registry(benchmark::State& state) {
    // Retained because the drain in each pass would otherwise free the autoreleased body that the
    // next pass reads.
    engine::Retained<orn::OrnASObject> body(ConfigPacket::decode(packet(), kKey));
    for (auto _ : state) {
        benchmark::DoNotOptimize(GameConfig::createGameConfig(body.get()));
        state.PauseTiming();
        engine::AutoreleasePool::getInstance().drain();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Registry)->Unit(benchmark::kMillisecond);

void BM_LoadRegistry(benchmark::State& state) {
    const std::string& bytes = packet();
    for (auto _ : state) {
        orn::OrnASObject* body = ConfigPacket::decode(bytes, kKey);
        if (!body) state.SkipWithError("the packet did not decode");
        engine::Dictionary* registry = GameConfig::createGameConfig(body);
        benchmark::DoNotOptimize(registry);
        state.PauseTiming();
        engine::AutoreleasePool::getInstance().drain();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_LoadRegistry)->Unit(benchmark::kMillisecond);

void BM_RowLookup(benchmark::State& state) {
    BenchModel model;
    // The model takes its reference before the drain below, which would otherwise free the new
    // registry.
    model.registry.reset(GameConfig::createGameConfig(ConfigPacket::decode(packet(), kKey)));
    engine::AutoreleasePool::getInstance().drain();
    ModelContext::install(&model);
    const auto& sections = configSections();
    const int perSection = kRows / static_cast<int>(sections.size());
    std::size_t s = 0;
    int id = 0;
    for (auto _ : state) {
        // Ids run from 1000 to 999 + perSection. With 40 sections perSection is 250: the ids go
        // 1000, 1013, 1026 and so on to 1247, then wrap to 1010, since (247 + 13) % 250 = 10.
        benchmark::DoNotOptimize(GameConfig::getConfig(sections[s].name, 1000 + id));
        s = (s + 7) % sections.size();
        id = (id + 13) % perSection;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    // The model lives in this stack frame, so it is uninstalled before the function returns.
    ModelContext::install(nullptr);
}
BENCHMARK(BM_RowLookup);

void BM_UpdateGameConfig(benchmark::State& state) {
    char pattern[] = "/tmp/rilo-bench-XXXXXX";
    if (!mkdtemp(pattern)) {
        state.SkipWithError("no temporary directory");
        return;
    }
    const std::string directory = std::string(pattern) + "/";
    std::filesystem::create_directories(directory + "amf");
    {
        // The inner scope closes the stream, and so flushes it, before the load reads the file.
        // The file name carries the version: amf/7.amf goes with configVersion 7 below.
        std::ofstream file(directory + "amf/7.amf", std::ios::binary);
        file << ConfigPacket::encode(bench_support::makeGameConfigBody(kRows), keys::configKey());
    }
    engine::AutoreleasePool::getInstance().drain();
    engine::FileUtils::getInstance().setSearchPaths({directory});
    GameData* game = GameData::getInstance();
    game->configVersion = 7;
    for (auto _ : state) {
        game->updateGameConfig(false);
        benchmark::DoNotOptimize(game->configRegistry);
        state.PauseTiming();
        engine::AutoreleasePool::getInstance().drain();
        state.ResumeTiming();
    }
    // Checked once after the loop, so a load that produced no systemConfig is reported as an error
    // and not as a fast time.
    if (!game->systemConfig) state.SkipWithError("the packet did not load");
    game->setConfigRegistry(nullptr);
    std::filesystem::remove_all(directory);
}
BENCHMARK(BM_UpdateGameConfig)->Unit(benchmark::kMillisecond);

}  // namespace
