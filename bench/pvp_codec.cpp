// Throughput of the PvP codec: the byte layer that particle sequences load through, the growth
// of an output buffer, and a whole Command encoded and decoded.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "pvp/codec/CodecBuffer.h"
#include "pvp/codec/CodecInput.h"
#include "pvp/codec/CodecMaps.h"
#include "pvp/codec/CodecOutput.h"
#include "pvp/model/Model.h"

namespace {

// About 1 MB of varints, a mix of 1-, 2- and 3-byte ones, and how many there are.
struct VarintData {
    std::unique_ptr<CodecOutputBuffer> bytes = std::make_unique<CodecOutputBuffer>();
    int count = 0;
};

const VarintData& varintData() {
    static const VarintData data = [] {
        VarintData d;
        std::mt19937 random(7);
        const int limits[] = {64, 8192, 1048576};
        while (d.bytes->position < (1 << 20)) {
            d.bytes->write(static_cast<int>(random() % limits[random() % 3]));
            ++d.count;
        }
        return d;
    }();
    return data;
}

// Reads `values` values from the start of the data on every iteration.
template <class Read>
void readLoop(benchmark::State& state, int values, Read read) {
    const VarintData& data = varintData();
    CodecInputBuffer in(data.bytes->data, data.bytes->position);
    for (auto _ : state) {
        in.position = 0;
        for (int i = 0; i < values; ++i) benchmark::DoNotOptimize(read(in));
    }
    state.SetBytesProcessed(state.iterations() * data.bytes->position);
}

void BM_ReadInt(benchmark::State& state) {
    readLoop(state, varintData().count, [](CodecInputBuffer& in) { return in.readint(-1); });
}
BENCHMARK(BM_ReadInt);

void BM_ReadFloat(benchmark::State& state) {
    readLoop(state, varintData().count,
             [](CodecInputBuffer& in) { return in.readfloat(-1, CodecBuffer::PRECISION); });
}
BENCHMARK(BM_ReadFloat);

void BM_ReadByte(benchmark::State& state) {
    readLoop(state, varintData().bytes->position, [](CodecInputBuffer& in) { return in.readByte(-1); });
}
BENCHMARK(BM_ReadByte);

// The same varint loop with neither the map nor the bound checks: the yardstick for the above.
void BM_ReadIntBaseline(benchmark::State& state) {
    const VarintData& data = varintData();
    // The logical bytes: what the loop would see if the wire carried them unmapped.
    std::vector<std::int8_t> plain;
    for (int i = 0; i < data.bytes->position; ++i)
        plain.push_back(static_cast<std::int8_t>(READ_MAP[static_cast<unsigned char>(data.bytes->data[i])]));
    for (auto _ : state) {
        const std::int8_t* p = plain.data();
        for (int i = 0; i < data.count; ++i) {
            std::uint32_t value = 0;
            unsigned shift = 0;
            std::int8_t byte;
            while ((byte = *p++) < 0) {
                value += static_cast<std::uint32_t>(byte & 0x7F) << shift;
                shift += 7;
            }
            value += static_cast<std::uint32_t>(byte & 0x3F) << shift;
            benchmark::DoNotOptimize(static_cast<int>((byte & 0x40) ? 0u - value : value));
        }
    }
    state.SetBytesProcessed(state.iterations() * data.bytes->position);
}
BENCHMARK(BM_ReadIntBaseline);

// Varints appended to a fresh buffer that grows in 256-byte steps, up to the given size.
void BM_WriteVarints(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    for (auto _ : state) {
        CodecOutputBuffer out;
        for (int i = 0; out.position < size; ++i)
            out.write(i % 3 == 0 ? i & 63 : i % 3 == 1 ? i & 8191 : i & 1048575);
        benchmark::DoNotOptimize(out.data);
    }
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_WriteVarints)->Arg(64 << 10)->Arg(4 << 20);

std::shared_ptr<std::vector<int>> ints(std::vector<int> values) {
    return std::make_shared<std::vector<int>>(std::move(values));
}

void encodeDecode(benchmark::State& state, const std::shared_ptr<model::GameObject>& payload) {
    auto cmd = std::make_shared<model::Command>();
    cmd->setCommand("PlayData");
    cmd->setKey("17:Rowan");
    cmd->setMid(4211);
    cmd->setGameData(payload);
    int bytes = 0;
    for (auto _ : state) {
        auto out = CodecOutput::encode(cmd, -1);
        auto back = CodecInput::decode<model::Command>(out->data, out->position, 0);
        benchmark::DoNotOptimize(back);
        bytes = out->position;
    }
    state.counters["frame_bytes"] = bytes;
}

void BM_EncodeDecodePlayerCommand(benchmark::State& state) {
    auto player = std::make_shared<model::Player>();
    player->setName("Rowan of the Northern Reach");
    player->setDeclare("Come and find out what the tower holds.");
    player->setHeroConfig(1042);
    player->setHeroLevel(37);
    player->setMaxHP(12840);
    player->setCurrentHP(12840);
    player->setMaxSP(300);
    player->setParams(ints({112, 58, 11, 2310}));
    player->setEquipmentConfig(ints({3001, 3102, 3203, 3304, 3305, 0, 3407, 0, 3409}));
    player->setEquipmentLevel(ints({10, 12, 9, 4, 4, 0, 2, 0, 1}));
    player->setSkillConfigs(ints({2001, 2017, 2040}));
    player->setSkillLevels(ints({3, 1, 5}));
    encodeDecode(state, player);
}
BENCHMARK(BM_EncodeDecodePlayerCommand);

void BM_EncodeDecodePlayDataCommand(benchmark::State& state) {
    auto data = std::make_shared<model::PlayData>();
    data->setSkills(ints({0, 2}));
    data->setBalls(ints({7, 3, 0, 12, 4, 180, 50123}));
    data->setCombo(5);
    encodeDecode(state, data);
}
BENCHMARK(BM_EncodeDecodePlayDataCommand);

}  // namespace
