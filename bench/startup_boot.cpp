// The launch on the sample package up to the login chooser (the start-up screen's state 26), frame by
// frame on a virtual clock, as the desktop host runs it: definition, resource-centre passes on the main
// loop, version request, configuration and store manager. Each iteration boots a fresh game state on
// a fresh copy of the package, with its own key file; the copy and the resets are not timed. The CPU
// time is the figure (target: well under one second); "frames" is the simulated frames it took.
// The CPU time is the benchmark thread's: the software GL driver's worker threads are not in it.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/GameApp.h"
#include "app/GameData.h"
#include "app/HelloWorld.h"
#include "app/ScreenFactory.h"
#include "bench/BenchEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Object.h"
#include "engine/core/Director.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/GLContext.h"
#include "net/QFResourceCenter.h"
#include "platform/KeyStore.h"
#include "screens/LibraryScreens.h"
#include "screens/front/tutorial/TutoHelper.h"
#include "screens/front/startup/InitViewController.h"
#include "util/AudioManager.h"
#include "util/I18nManager.h"

namespace fs = std::filesystem;

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kMaxFrames = 1200;

void resetGame() {
    engine::Director::resetInstance();
    engine::AutoreleasePool::getInstance().drain();
    shutdownGameLibrary();
    QFResourceCenter::setStartHook(nullptr);
    setKeyStore(nullptr);
    clearScreenFactories();
    TutoHelper::getInstance()->reset();
    HelloWorld::resetModuleState();
    GameData::resetInstance();
    engine::AudioEngine::resetInstance();
    riloAudio::AudioManager::resetInstance();
    orn::I18nManager::resetForTesting();
}

void BM_StartupBootToChooser(benchmark::State& state) {
    engine::setLogSink([](engine::LogLevel, const std::string&) {});
    std::string pattern = (fs::temp_directory_path() / "rilo-bench-boot-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        state.SkipWithError("no temporary directory");
        return;
    }
    const fs::path root = pattern;
    long totalFrames = 0;
    long boots = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetGame();
        std::error_code error;
        const fs::path data = root / ("data" + std::to_string(boots));
        fs::copy(RILO_BENCH_PACKAGE_DIR, data, fs::copy_options::recursive, error);
        fs::remove(data / GameApp::kClipFile, error);
        const std::string dataDir = data.string() + "/";
        std::shared_ptr<engine::VirtualClock> clock = startBenchEngine();
        engine::FileUtils& files = engine::FileUtils::getInstance();
        files.setPackagePath(std::string(RILO_BENCH_PACKAGE_DIR) + "/");
        files.setWritablePath(dataDir);
        files.setSearchPaths({dataDir});
        if (!engine::GLContext::current() && !engine::GLContext::create(640, 960)) {
            state.SkipWithError("no GL context");
            break;
        }
        FileKeyStore keys((root / ("keys" + std::to_string(boots))).string());
        setKeyStore(&keys);
        registerLibraryScreens();
        QFResourceCenter::setStartHook([](QFResourceCenter& centre) { centre.startOnMainLoop(); });
        auto app = std::make_unique<GameApp>();
        state.ResumeTiming();

        if (!app->launch()) {
            state.SkipWithError("launch failed");
            break;
        }
        engine::Director* director = engine::Director::getInstance();
        int frames = 0;
        auto atChooser = [] {
            auto* screen = dynamic_cast<InitViewController*>(GameData::getInstance()->initScreen);
            return screen && screen->getState() == 26;
        };
        while (frames < kMaxFrames && !atChooser()) {
            clock->advance(kFrame);
            director->step(kFrame);
            ++frames;
        }

        state.PauseTiming();
        const bool reached = atChooser();
        app.reset();
        resetGame();
        engine::AutoreleasePool::getInstance().drain();
        state.ResumeTiming();
        if (!reached) {
            state.SkipWithError("the chooser was not reached");
            break;
        }
        totalFrames += frames;
        ++boots;
    }
    std::error_code error;
    fs::remove_all(root, error);
    engine::resetLogSink();
    if (boots > 0) state.counters["frames"] = static_cast<double>(totalFrames) / static_cast<double>(boots);
}
BENCHMARK(BM_StartupBootToChooser)->Unit(benchmark::kMillisecond);

}  // namespace
