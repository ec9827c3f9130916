// Movie clips on the CPU: a stage's per-frame pass and batch rebuild, the worst-case rebuild, and
// parsing a large compact file against a loop that only expands its quads.
//
// Targets: 50 instances of 40 quads all changing frame every step, under 0.5 ms a frame (3% of
// 16.7 ms; BM_FrameBudgetBaseline copies the same batch bytes once, for scale); a 16,384-quad
// rebuild under 2 ms; parsing within 3x of BM_ExpandCompactQuadsOnly.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/base/Clock.h"
#include "engine/base/Object.h"
#include "tools/anipack/AniSource.h"
#include "ui/movieclip/QFXMovieClipStage.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

anipack::Package clipPackage(int frames, int quadsPerFrame, int frameRate) {
    anipack::Package package;
    package.version = 2;
    package.frameRate = frameRate;
    anipack::Clip clip;
    clip.name = "c";
    for (int f = 0; f < frames; ++f) {
        std::vector<anipack::Quad> quads(static_cast<std::size_t>(quadsPerFrame));
        for (int q = 0; q < quadsPerFrame; ++q)
            for (int v = 0; v < 4; ++v)
                quads[static_cast<std::size_t>(q)].v[v] = anipack::Vertex{
                    float(q + v), float(f + v), 0, (v & 2) ? 1.0f : 0.0f, (v & 1) ? 1.0f : 0.0f};
        clip.frames.push_back(quads);
    }
    package.clips.push_back(clip);
    return package;
}

engine::Retained<QFXMovieClipStage> loadStage(const anipack::Package& package) {
    std::vector<uint8_t> bytes;
    std::string error;
    anipack::encodeAni(package, false, bytes, error);
    QFXStreamData stream(bytes.data(), bytes.size());
    return engine::Retained<QFXMovieClipStage>(
        QFXMovieClipStage::createWithANIAndTexture(&stream, nullptr, true, "bench.ani"));
}

void BM_StageUpdateAndRebuild50x40(benchmark::State& state) {
    engine::markMainThread();
    auto clock = std::make_shared<engine::VirtualClock>();
    engine::Clock::install(clock);
    {
        // 60 frames a second on a 60 Hz step: every instance changes frame every step.
        auto stage = loadStage(clipPackage(60, 40, 60));
        for (int i = 0; i < 50; ++i) {
            QFXMovieClipInstance* instance = stage->createMovieClipInstanceByName("c");
            instance->setRepeat(-1);
            instance->setPosition(float(i), float(i));
        }
        for (auto _ : state) {
            clock->advance(kFrame);
            stage->update(float(kFrame));
            stage->draw();  // without a context: the batch rebuild only
            benchmark::DoNotOptimize(stage->getBatchQuadCount());
        }
        state.counters["quads"] = stage->getBatchQuadCount();
        engine::AutoreleasePool::getInstance().drain();
    }
    engine::Clock::install(nullptr);
}
BENCHMARK(BM_StageUpdateAndRebuild50x40)->Unit(benchmark::kMicrosecond);

void BM_FrameBudgetBaseline(benchmark::State& state) {
    std::vector<uint8_t> from(50 * 40 * sizeof(qfxV3F_C4B2_T2F_Quad), 7), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FrameBudgetBaseline)->Unit(benchmark::kMicrosecond);

void BM_Rebuild16384Quads(benchmark::State& state) {
    engine::markMainThread();
    {
        auto stage = loadStage(clipPackage(1, QFXMovieClipStage::kMaxQuadsPerDraw, 24));
        QFXMovieClipInstance* instance = stage->createMovieClipInstanceByName("c");
        float x = 0;
        for (auto _ : state) {
            instance->setPosition(x += 1, 0);  // new transformed quads, then the batch
            stage->setBatchDirty();
            stage->draw();
            benchmark::DoNotOptimize(stage->getBatchQuadCount());
        }
        engine::AutoreleasePool::getInstance().drain();
    }
}
BENCHMARK(BM_Rebuild16384Quads)->Unit(benchmark::kMicrosecond);

// 20,000 compact quads (about 1 MB): 1,000 frames of 20.
std::vector<uint8_t> largeCompactFile() {
    std::vector<uint8_t> bytes;
    std::string error;
    anipack::encodeAni(clipPackage(1000, 20, 24), false, bytes, error);
    return bytes;
}

void BM_ParseLargeCompactFile(benchmark::State& state) {
    engine::markMainThread();
    const std::vector<uint8_t> bytes = largeCompactFile();
    for (auto _ : state) {
        QFXStreamData stream(bytes.data(), bytes.size());
        auto* stage = QFXMovieClipStage::createWithANIAndTexture(&stream, nullptr, true, "bench.ani");
        benchmark::DoNotOptimize(stage);
        engine::AutoreleasePool::getInstance().drain();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ParseLargeCompactFile)->Unit(benchmark::kMicrosecond);

// The floor: the same quads expanded from 56 to 112 bytes and nothing else.
void BM_ExpandCompactQuadsOnly(benchmark::State& state) {
    const std::vector<uint8_t> bytes = largeCompactFile();
    constexpr std::size_t kQuads = 20000, kCompact = 56;
    const uint8_t* first =
        bytes.data() + bytes.size() - 4 - kQuads * kCompact;  // before "fileCount", "hasTexture"
    for (auto _ : state) {
        QFXStreamData copy(bytes.data(), bytes.size());
        std::vector<qfxV3F_C4B2_T2F_Quad> quads(kQuads);
        const uint8_t* at = first;
        for (auto& quad : quads) {
            qfxV3F_C4B2_T2F* v[4] = {&quad.tl, &quad.bl, &quad.tr, &quad.br};
            for (int i = 0; i < 4; ++i) {
                const uint8_t* p = at + 8 + i * 12;
                std::memcpy(&v[i]->x, p, 4);
                std::memcpy(&v[i]->y, p + 4, 4);
                v[i]->z = 0;
                std::memcpy(v[i]->mcolor, at, 4);
                std::memcpy(v[i]->acolor, at + 4, 4);
                v[i]->u = static_cast<uint16_t>(p[8] | p[9] << 8) / 65535.0f;
                v[i]->v = static_cast<uint16_t>(p[10] | p[11] << 8) / 65535.0f;
            }
            at += kCompact;
        }
        benchmark::DoNotOptimize(quads.data());
        benchmark::DoNotOptimize(copy.getData());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ExpandCompactQuadsOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
