// Pre-rendered particle sequences: the layer's CPU side for a screen full of sequences, ".pd"
// parsing against the codec's own byte reads over the same bytes, and (for orientation) the same
// layer frame with its GL uploads under the software renderer.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Clock.h"
#include "engine/core/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Image.h"
#include "engine/render/GLContext.h"
#include "engine/render/QuadRenderer.h"
#include "engine/render/TextureCache.h"
#include "pvp/codec/CodecBuffer.h"
#include "ui/particles/PdFormat.h"
#include "ui/particles/QFPPCreator.h"
#include "ui/particles/QFPPLayer.h"

using namespace engine;

namespace {

constexpr int kSequences = 60;
constexpr int kDraws = 500;
constexpr double kFrame = 1.0 / 60.0;

// A sequence of `draws` draws of `quads` quads each, one draw a frame.
std::string sequenceFile(int draws, int quads) {
    std::vector<t_draw_key> headers;
    CodecOutputBuffer vertices;
    for (int d = 0; d < draws; ++d) {
        headers.push_back({d, GL_SRC_ALPHA, GL_ONE, 0, quads});
        for (int q = 0; q < quads; ++q) {
            t_one_draw::Vertex quad[4];
            for (int j = 0; j < 4; ++j) {
                const auto c = static_cast<std::uint8_t>((d * 7 + q * 3 + j) % 251);
                quad[j] = {float((q * 13 + j * 5) % 300), float((d + q * 11 + j * 7) % 200), 0, c, 200, 100, 255,
                           float(j == 1 || j == 2), float(j >= 2)};
            }
            pd::writeQuad(vertices, quad);
        }
    }
    return pd::writeFile(headers, vertices);
}

struct Files {
    std::string dir;
    std::string pd;
    std::string prefix;
};

const Files& files() {
    static const Files f = [] {
        Files made;
        made.dir = (std::filesystem::temp_directory_path() / ("bench_sequences_" + std::to_string(::getpid()))).string();
        std::filesystem::create_directories(made.dir);
        made.pd = made.dir + "/s.pd";
        made.prefix = made.dir + "/img";
        FileUtils::writeFileAtomically(made.pd, sequenceFile(kDraws, 4));
        std::vector<uint8_t> rgba(8 * 8 * 4, 255), png;
        std::string error;
        encodePng(rgba.data(), 8, 8, png, error);
        FileUtils::writeFileAtomically(made.prefix + "000.png", png.data(), png.size());
        return made;
    }();
    return f;
}

// Sixty looping sequences, each with a completion observer and one observer a tenth frame.
struct Screen {
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    Retained<QFPPLayer> layer;
    long posts = 0;

    Screen() {
        markMainThread();
        Clock::install(clock);
        layer = QFPPLayer::create();
        for (int i = 0; i < kSequences; ++i) {
            auto node = QFPPNode::createWithANIFileAndTextureFile(files().pd, files().prefix);
            if (!node) continue;
            node->setRepeat(-1);
            node->setPosition({float(i * 5), float(i * 7)});
            for (int f = 0; f < kDraws; f += 10) node->addEnterFrameEvent(f, [this](int, int) { ++posts; });
            node->addCompleteEvent([this](int) { ++posts; });
            layer->addPPNode(node);
        }
    }
    ~Screen() {
        layer.reset();
        TextureCache::destroyInstance();
        Clock::install(nullptr);
    }
    // Halfway through the run, so every scan reaches the middle of the draws.
    void advanceTo(int frame) { clock->advance(frame / 60.0); }
};

void BM_LayerFrameCpu(benchmark::State& state) {
    Screen screen;
    if (hasContext()) {
        state.SkipWithError("a GL context is current: run this one alone or first");
        return;
    }
    screen.layer->draw();
    screen.advanceTo(kDraws / 2);
    for (auto _ : state) {
        screen.clock->advance(kFrame);
        screen.layer->draw();
    }
    state.counters["sequences"] = double(screen.layer->getPPNodeCount());
    state.counters["posts"] = double(screen.posts);
}
BENCHMARK(BM_LayerFrameCpu)->Unit(benchmark::kMicrosecond);

// The yardstick: the same sixty scans over the same draws, without clock, posts or the layer.
void BM_LayerFrameScanBaseline(benchmark::State& state) {
    auto node = QFPPNode::createWithANIFileAndTextureFile(files().pd, files().prefix);
    if (!node) {
        state.SkipWithError("no sequence");
        return;
    }
    const PdDraws& draws = node->getDraws();
    int frame = kDraws / 2;
    for (auto _ : state) {
        ++frame;
        for (int s = 0; s < kSequences; ++s) {
            const int current = frame % kDraws;
            std::size_t i = 0;
            for (; i < draws.size(); ++i) {
                if (draws[i]->quadCount == 0) continue;
                if (draws[i]->frame > current) break;
            }
            benchmark::DoNotOptimize(i);
        }
    }
    TextureCache::destroyInstance();
}
BENCHMARK(BM_LayerFrameScanBaseline)->Unit(benchmark::kMicrosecond);

// For orientation: the same frame drawn, each sequence uploading and drawing its current draw.
void BM_LayerFrameGl(benchmark::State& state) {
    if (!GLContext::create(640, 960)) {
        state.SkipWithError(("no GL context: " + GLContext::lastError()).c_str());
        return;
    }
    Screen screen;
    screen.layer->draw();
    screen.advanceTo(kDraws / 2);
    const long before = drawCallCount();
    long frames = 0;
    for (auto _ : state) {
        screen.clock->advance(kFrame);
        screen.layer->draw();
        ++frames;
    }
    glFinish();
    state.counters["draws_per_frame"] = frames ? double(drawCallCount() - before) / double(frames) : 0.0;
}
BENCHMARK(BM_LayerFrameGl)->Unit(benchmark::kMicrosecond);

// A file of 400 draws of 50 quads: 80,000 vertices.
const std::string& parseFile() {
    static const std::string file = sequenceFile(400, 50);
    return file;
}
constexpr double kParseVertices = 400.0 * 50 * 4;

void BM_ParsePd(benchmark::State& state) {
    const std::string& file = parseFile();
    for (auto _ : state) {
        PdDraws draws;
        std::string error;
        benchmark::DoNotOptimize(pd::readDraws(file.data(), file.size(), draws, error));
        benchmark::DoNotOptimize(draws.data());
    }
    state.counters["vertices_per_s"] = benchmark::Counter(kParseVertices, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ParsePd)->Unit(benchmark::kMicrosecond);

// The codec's byte layer over the same bytes in the same order, keeping nothing: the yardstick.
void BM_ParsePdByteLayer(benchmark::State& state) {
    const std::string& file = parseFile();
    CodecInputBuffer in(file.data(), static_cast<int>(file.size()));
    for (auto _ : state) {
        in.position = 0;
        const int count = in.readint(-1);
        std::vector<int> quads(static_cast<std::size_t>(count));
        for (int d = 0; d < count; ++d) {
            for (int k = 0; k < 4; ++k) benchmark::DoNotOptimize(in.readint(-1));
            quads[static_cast<std::size_t>(d)] = in.readint(-1);
        }
        for (int q : quads) {
            for (int v = 0; v < q * 4; ++v) {
                benchmark::DoNotOptimize(in.readfloat(-1, 1.0f));
                benchmark::DoNotOptimize(in.readfloat(-1, 1.0f));
                for (int c = 0; c < 4; ++c) benchmark::DoNotOptimize(in.readByte(-1));
                if (v % 4 == 0) benchmark::DoNotOptimize(in.readByte(-1));
            }
        }
    }
    state.counters["vertices_per_s"] = benchmark::Counter(kParseVertices, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ParsePdByteLayer)->Unit(benchmark::kMicrosecond);

// For orientation: one effect that emits for 1 s, converted start to finish (kit, recording,
// PNG encoding and atomic writes).
void BM_ConvertOneSecondEffect(benchmark::State& state) {
    markMainThread();
    const std::string effect = files().dir + "/second.pyro";
    FileUtils::writeFileAtomically(effect, std::string("pyro 1\ntexture softdisc 32\nemitter flame\n  blend 4 1\n"
                                                       "  rate 60\n  time 1\n  life 0.3 0.5\n  speed 20 60\n"
                                                       "  spread 40\n  size 12 2\n  seed 3\nend\n"));
    Retained<QFPPCreator> creator(QFPPCreator::createStandalone());
    for (auto _ : state) {
        creator->convert(effect, files().dir + "/second", nullptr, nullptr, 1.0f / 60);
        creator->handle();
    }
    if (creator->getFailedCount() > 0) state.SkipWithError("the conversion failed");
}
BENCHMARK(BM_ConvertOneSecondEffect)->Unit(benchmark::kMillisecond);

}  // namespace
