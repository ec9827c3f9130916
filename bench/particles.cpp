// Particle frames: 20 nodes of 200 live particles each, stepped at 0.02 s in 60 fps frames, through
// the recording device (stepping, simulation, vertex fill, device calls) and, for orientation,
// through the GL device under the software renderer; and loading an effect at the format's limits.
// Baselines in the same run: copying the frame's vertex bytes, and reading the effect's bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchEngine.h"
#include "engine/base/Clock.h"
#include "engine/base/Object.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/render/GLContext.h"
#include "engine/scene/Scene.h"
#include "tests/support/RecordingDevice.h"
#include "ui/particles/PPContext.h"
#include "ui/particles/PPNode.h"
#include "ui/particles/ParticleClock.h"

using namespace engine;

namespace {

// Each of the kNodes nodes plays kBusyEffect, whose burst of 200 is written out in the effect
// text. kParticles only feeds the byte count below, so a change to one of the two 200s has to be
// made to the other as well.
constexpr int kNodes = 20;
constexpr int kParticles = 200;
constexpr double kFrame = 1.0 / 60.0;
// The cast comes first so that the whole product is worked out in size_t. 20 nodes x 200 particles
// x 96 bytes gives 384,000 bytes for the copy baseline.
constexpr size_t kVertexBytesPerFrame = static_cast<size_t>(kNodes) * kParticles * 4 * 24;

// 200 particles that live for the whole run, spread out and falling.
const char* const kBusyEffect = R"(pyro 1
texture softdisc 32
emitter cloud
  burst 200
  life 1000 1000
  speed 10 60
  spread 180
  gravity 0 5
  size 6 6
  color 255 200 100 255 255 200 100 255
  seed 5
end
)";

// 32 emitters over 8 textures of the largest size.
std::string limitEffect() {
    // With i % 4 over eight textures, each shape is used twice.
    const char* shapes[] = {"disc", "softdisc", "square", "ring"};
    std::string text = "pyro 1\n";
    for (int i = 0; i < 8; ++i) text += std::string("texture ") + shapes[i % 4] + " 256 255 255 255 255\n";
    for (int i = 0; i < 32; ++i) {
        text += "emitter e" + std::to_string(i) + "-P:" + std::to_string(i) + ",0;D:0.1;S:0.02;\n";
        // Emitters share textures in turn: i % 8 stays within the eight declared above, so each
        // texture serves four emitters. Seeds run from 1 to 32, which gives every emitter its own.
        text +=
            "  texture " + std::to_string(i % 8) +
            "\n  blend 4 1\n  rate 50\n  time 2\n  burst 10\n  life 0.5 1\n  speed 10 20\n  direction 270\n"
            "  spread 45\n  gravity 0 40\n  size 4 1\n  color 255 255 255 255 255 0 0 0\n  seed " +
            std::to_string(i + 1) + "\nend\n";
    }
    return text;
}

// Brings the engine up for one benchmark and takes it down at the end of the scope. The clock
// member is initialised before the constructor body runs, so startBenchEngine() has finished by
// the time the body uses the director.
struct Engine {
    std::shared_ptr<VirtualClock> clock = startBenchEngine();
    Engine() {
        PPLib::resetParticleClock();
        Director::getInstance()->runWithScene(Scene::create());
        AutoreleasePool::getInstance().drain();
    }
    // The order matters: the director and the pool let go of the scene and its nodes first, and
    // only then is the shared particle context purged. The clock is uninstalled while the clock
    // member is still alive, because members are destroyed after this body.
    ~Engine() {
        Director::resetInstance();
        AutoreleasePool::getInstance().drain();
        PPLib::PPContext::purgeSharedPPContext();
        Clock::install(nullptr);
    }
    // The clock and the director move by the same 1/60 s, so code that reads the time and code
    // that is handed the delta stay in agreement.
    void frame() {
        clock->advance(kFrame);
        Director::getInstance()->step(kFrame);
    }
    // Twenty started nodes of the busy effect from a context, run until every particle is out.
    void addNodes(PPLib::PPContext* context) {
        // takePPFile() is given a writable char pointer, hence the copy of the constant text.
        std::string text = kBusyEffect;
        PPLib::PPFile* file = context->takePPFile(text.data(), static_cast<int>(text.size()), "busy");
        Scene* scene = Director::getInstance()->getRunningScene();
        for (int i = 0; i < kNodes; ++i) {
            PPLib::PPNode* node = PPLib::PPNode::createWithPPFile(file, nullptr, true);
            // Ten columns 16 apart in two rows 200 apart. Integer division picks the row: i = 13
            // lands at x = 16 * 3 + 80 = 128 and y = 100 + 200 * 1 = 300.
            node->setPosition(16.0f * static_cast<float>(i % 10) + 80,
                              100.0f + 200.0f * static_cast<float>(i / 10));
            scene->addChild(node);
        }
        context->releasePPFile(file);
        // These three frames, 0.05 s in all, run before the caller's timing loop and so stay out
        // of the measurement.
        for (int i = 0; i < 3; ++i) frame();
    }
};

void BM_VertexCopyBaseline(benchmark::State& state) {
    std::vector<uint8_t> from(kVertexBytesPerFrame, 7), to(kVertexBytesPerFrame);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        // Together with ClobberMemory() this makes the compiler treat the copied bytes as used, so
        // the memcpy can't be optimised away.
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_VertexCopyBaseline)->Unit(benchmark::kMicrosecond);

void BM_NodeFrameRecordingDevice(benchmark::State& state) {
    Engine engine;
    auto* device = new testing_support::RecordingDevice();
    std::unique_ptr<PPLib::PPContext> context(PPLib::PPContext::createPPContent(device));
    engine.addNodes(context.get());
    long quads = 0;
    for (auto _ : state) {
        // Clearing before every frame keeps the recording from growing with the iteration count
        // and lets quads add up single frames.
        device->clear();
        engine.frame();
        quads += device->quadsRendered;
    }
    // An average over all iterations. With one quad for each live particle it reads 20 * 200 =
    // 4000; a lower figure means that less was drawn than the copy baseline assumes.
    state.counters["quads/frame"] = static_cast<double>(quads) / static_cast<double>(state.iterations());
    // Locals are destroyed in reverse order, so context would go before engine. Dropping the scene
    // and draining the pool here removes the nodes while their context still exists; the Engine
    // destructor then repeats both steps.
    Director::resetInstance();
    AutoreleasePool::getInstance().drain();
}
BENCHMARK(BM_NodeFrameRecordingDevice)->Unit(benchmark::kMicrosecond);

void BM_NodeFrameGlDevice(benchmark::State& state) {
    // Checked before Engine is built, so a machine without GL skips the benchmark with nothing to
    // take down.
    if (!GLContext::create(640, 960)) {
        state.SkipWithError("no GL context");
        return;
    }
    Engine engine;
    engine.addNodes(PPLib::PPContext::sharedPPContext());
    for (auto _ : state) engine.frame();
}
BENCHMARK(BM_NodeFrameGlDevice)->Unit(benchmark::kMicrosecond);

void BM_EffectReadBaseline(benchmark::State& state) {
    const std::string text = limitEffect();
    std::vector<unsigned char> out(text.size());
    for (auto _ : state) {
        // A new reader for each iteration starts again at the first byte, and out is large enough
        // for the whole text.
        PPLib::PPMemPyroFileIO reader(reinterpret_cast<const unsigned char*>(text.data()),
                                      static_cast<long>(text.size()));
        benchmark::DoNotOptimize(reader.Read(out.data(), static_cast<long>(out.size())));
    }
}
BENCHMARK(BM_EffectReadBaseline)->Unit(benchmark::kMicrosecond);

void BM_LoadEffectAtTheLimits(benchmark::State& state) {
    Engine engine;
    const std::string text = limitEffect();
    auto* device = new testing_support::RecordingDevice();
    std::unique_ptr<PPLib::PPContext> context(PPLib::PPContext::createPPContent(device));
    // Both kinds of recording are off, so calls and pixels don't pile up over the iterations and
    // weigh on the load time.
    device->recordCalls = false;
    device->keepTexturePixels = false;
    int n = 0;
    for (auto _ : state) {
        // A new name each time: the context parses it and makes its textures.
        const std::string name = "limits" + std::to_string(n++);
        PPLib::PPFile* file =
            context->takePPFile(const_cast<char*>(text.data()), static_cast<int>(text.size()), name.c_str());
        // The emitter count is checked as well as the pointer, so that a partial load can't pass
        // as a fast one.
        if (!file || file->getData()->GetNumEmitters() != 32) {
            state.SkipWithError("the effect did not load");
            break;
        }
        context->releasePPFile(file);
    }
}
BENCHMARK(BM_LoadEffectAtTheLimits)->Unit(benchmark::kMicrosecond);

}  // namespace
