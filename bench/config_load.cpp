// The configuration load of start-up, stage by stage (decipher, inflate, AMF decode, registry), and
// the whole of GameData::updateGameConfig on the same packet.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/GameData.h"
#include "bench/ConfigPacketGenerator.h"
#include "data/ConfigPacket.h"
#include "data/GameConfig.h"
#include "engine/base/Object.h"
#include "engine/platform/FileUtils.h"
#include "net/amf/OrnAMFCodec.h"
#include "net/amf/OrnAMFMessage.h"
#include "util/Keys.h"
#include "util/Xxtea.h"

namespace {

const bench_support::ConfigPacketShape kShape{35, 300, 20, true};

struct Stages {
    std::string amf;       // the AMF packet
    std::string deflated;  // compressed
    std::string packet;    // compressed and enciphered: the file as downloaded
};

const Stages& stages() {
    static const Stages s = [] {
        Stages out;
        out.amf = bench_support::makeConfigPacket(kShape);
        uLongf size = compressBound(out.amf.size());
        out.deflated.assign(size, '\0');
        compress2(reinterpret_cast<Bytef*>(&out.deflated[0]), &size,
                  reinterpret_cast<const Bytef*>(out.amf.data()), out.amf.size(), Z_BEST_COMPRESSION);
        out.deflated.resize(size);
        out.packet = out.deflated;
        xxtea::encipherBytes(&out.packet[0], out.packet.size(), keys::configKey());
        return out;
    }();
    return s;
}

orn::OrnASObject* decodeBody(const std::string& amf) {
    orn::OrnAMFCodec* codec = orn::OrnAMFCodec::create();
    codec->appendBytes(amf.data(), static_cast<uint32_t>(amf.size()));
    orn::OrnAMFMessage* message = codec->outputMessage();
    orn::OrnAMFMessageBody* body = message ? (*message)[0] : nullptr;
    return body ? body->getValue() : nullptr;
}

void BM_Decipher(benchmark::State& state) {
    std::string bytes = stages().packet;
    for (auto _ : state) {
        xxtea::decipherBytes(&bytes[0], bytes.size(), keys::configKey());
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_Decipher)->Unit(benchmark::kMillisecond);

void BM_Inflate(benchmark::State& state) {
    const std::string& deflated = stages().deflated;
    std::string out(stages().amf.size(), '\0');
    for (auto _ : state) {
        uLongf size = out.size();
        uncompress(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(deflated.data()),
                   deflated.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
}
BENCHMARK(BM_Inflate)->Unit(benchmark::kMillisecond);

void BM_Decode(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(decodeBody(stages().amf));
        engine::AutoreleasePool::getInstance().drain();
    }
}
BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond);

void BM_Registry(benchmark::State& state) {
    engine::Retained<orn::OrnASObject> body(decodeBody(stages().amf));
    for (auto _ : state) {
        benchmark::DoNotOptimize(GameConfig::createGameConfig(body.get()));
        engine::AutoreleasePool::getInstance().drain();
    }
}
BENCHMARK(BM_Registry)->Unit(benchmark::kMillisecond);

void BM_UpdateGameConfig(benchmark::State& state) {
    char pattern[] = "/tmp/rilo-bench-XXXXXX";
    const std::string directory = std::string(mkdtemp(pattern)) + "/";
    std::filesystem::create_directories(directory + "amf");
    std::ofstream(directory + "amf/7.amf", std::ios::binary) << stages().packet;
    engine::FileUtils::getInstance().setSearchPaths({directory});
    GameData* game = GameData::getInstance();
    game->configVersion = 7;
    for (auto _ : state) {
        game->updateGameConfig(false);
        benchmark::DoNotOptimize(game->configRegistry);
        engine::AutoreleasePool::getInstance().drain();
    }
    if (!game->systemConfig) state.SkipWithError("the packet did not load");
    game->setConfigRegistry(nullptr);
    std::filesystem::remove_all(directory);
}
BENCHMARK(BM_UpdateGameConfig)->Unit(benchmark::kMillisecond);

}  // namespace
