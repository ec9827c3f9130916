// The desktop host: plays the part of the phone's host application. It copies the package into a
// writable directory, makes the GL context, launches the application, steps the frame loop on a
// virtual clock, saves the frames asked for as PNG and prints what the frames left behind.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/core/ActionManager.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Scheduler.h"
#include "engine/core/TouchDispatcher.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Image.h"
#include "engine/render/Font.h"
#include "engine/render/GLContext.h"
#include "host/HostApplication.h"
#include "host/HostOptions.h"
#include "host/bridge/FakeHostBridge.h"
#include "ui/movieclip/MovieClipStageLoader.h"

namespace fs = std::filesystem;

namespace {

// A fresh writable directory holding a copy of the package, so a run never changes the repository. A
// directory named with --data keeps what an earlier run left there (a save file, replaced resources)
// and only gains the package files it lacks.
bool prepareDataDirectory(const rilo_host::HostOptions& options, std::string& dataDir) {
    std::error_code error;
    if (!fs::is_directory(options.packageDir)) {
        std::fprintf(stderr, "rilo-host: package directory %s not found\n", options.packageDir.c_str());
        return false;
    }
    if (options.dataDir.empty()) {
        std::string pattern = (fs::temp_directory_path() / "rilo-data-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::fprintf(stderr, "rilo-host: cannot create a data directory\n");
            return false;
        }
        dataDir = pattern;
    } else {
        dataDir = options.dataDir;
        fs::create_directories(dataDir, error);
    }
    fs::copy(options.packageDir, dataDir, fs::copy_options::recursive | fs::copy_options::skip_existing, error);
    if (error) {
        std::fprintf(stderr, "rilo-host: cannot copy the package: %s\n", error.message().c_str());
        return false;
    }
    if (dataDir.back() != '/') dataDir += '/';
    return true;
}

// The whole frame buffer, letter-box bars included.
bool saveFrame(const std::string& path) {
    engine::GLContext* context = engine::GLContext::current();
    if (!context) return false;
    context->bindFrame();
    std::vector<uint8_t> rgba =
        engine::GLContext::readPixels(0, 0, context->frameWidth(), context->frameHeight());
    return engine::savePngFile(path, rgba.data(), context->frameWidth(), context->frameHeight());
}

}  // namespace

int main(int argc, char** argv) {
    rilo_host::HostOptions options;
    std::string error;
    if (!rilo_host::parseHostOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "rilo-host: %s\n%s", error.c_str(), rilo_host::hostUsage());
        return 2;
    }
    if (options.help) {
        std::fputs(rilo_host::hostUsage(), stdout);
        return 0;
    }

    std::string dataDir;
    if (!prepareDataDirectory(options, dataDir)) return 1;
    std::printf("data directory: %s\n", dataDir.c_str());

    // Wall time starts from the real clock; from then on only the frames move it.
    auto clock = std::make_shared<engine::VirtualClock>(engine::SystemClock().wallSeconds());
    engine::Clock::install(clock);
    engine::markMainThread();

    std::string packageDir = options.packageDir;
    if (packageDir.back() != '/') packageDir += '/';
    engine::FileUtils& files = engine::FileUtils::getInstance();
    files.setPackagePath(packageDir);
    files.setWritablePath(dataDir);
    files.setSearchPaths({dataDir});

    // The phone's Java side: every method present, answers from the script when one is given.
    auto bridge = FakeHostBridge::withAllMethods();
    if (!options.bridgeScript.empty()) {
        auto script = files.getStringFromFile(options.bridgeScript);
        std::string scriptError;
        if (!script || !bridge->loadScript(*script, &scriptError)) {
            std::fprintf(stderr, "rilo-host: cannot use bridge script %s: %s\n", options.bridgeScript.c_str(),
                         script ? scriptError.c_str() : "not readable");
            return 2;
        }
    }
    installHostBridge(bridge);

    engine::Director* director = engine::Director::getInstance();
    director->getOpenGLView()->setFrameSize(options.frameWidth, options.frameHeight);
    if (!engine::GLContext::create(static_cast<int>(options.frameWidth),
                                   static_cast<int>(options.frameHeight))) {
        std::fprintf(stderr, "rilo-host: no GL context: %s\n", engine::GLContext::lastError().c_str());
        return 1;
    }
    // Layouts depend on the fonts' metrics: a missing one is an error (logged), not a quiet fallback.
    if (!engine::FontLibrary::getInstance().checkMappedFonts())
        std::fprintf(stderr, "rilo-host: error: mapped font files are missing (see the log)\n");

    registerMovieClipStageLoader();
    rilo_host::HostApplication application(options.scene);
    if (!application.launch()) {
        std::fprintf(stderr, "rilo-host: launch failed\n");
        return 1;
    }

    bool screenshotsOk = true;
    auto screenshot = [&](long frame, const std::string& path) {
        if (saveFrame(path)) {
            std::printf("screenshot: frame %ld -> %s\n", frame, path.c_str());
        } else {
            std::fprintf(stderr, "rilo-host: cannot save frame %ld to %s\n", frame, path.c_str());
            screenshotsOk = false;
        }
    };
    long frames = 0;
    unsigned long long drawCallsTotal = 0;
    unsigned int drawCallsMax = 0, drawCallsLast = 0;
    for (long i = 0; i < options.frames; ++i) {
        clock->advance(options.dt);
        if (!director->step(options.dt)) break;
        ++frames;
        drawCallsLast = director->getDrawCallCount();
        drawCallsTotal += drawCallsLast;
        drawCallsMax = std::max(drawCallsMax, drawCallsLast);
        for (const auto& shot : options.screenshots)
            if (shot.first == frames) screenshot(frames, shot.second);
    }
    for (const auto& shot : options.screenshots)
        if (shot.first > frames) {
            std::fprintf(stderr, "rilo-host: no frame %ld to save to %s (%ld frames ran)\n", shot.first,
                         shot.second.c_str(), frames);
            screenshotsOk = false;
        }
    if (!options.screenshotLast.empty()) {
        if (frames > 0) {
            screenshot(frames, options.screenshotLast);
        } else {
            std::fprintf(stderr, "rilo-host: no frame ran to save to %s\n", options.screenshotLast.c_str());
            screenshotsOk = false;
        }
    }

    engine::GLView* view = director->getOpenGLView();
    engine::Size design = view->getDesignResolutionSize();
    engine::Rect viewport = view->getViewPortRect();
    engine::TouchDispatcher* touches = director->getTouchDispatcher();
    std::printf("frames: %ld\n", frames);
    std::printf("simulated seconds: %.3f\n", director->getTotalTime());
    std::printf("design size: %g x %g\n", design.width, design.height);
    std::printf("viewport: (%g, %g, %g, %g)\n", viewport.origin.x, viewport.origin.y, viewport.size.width,
                viewport.size.height);
    std::printf("nodes: %zu\n", director->runningNodeCount());
    std::printf("draw calls per frame: last %u, max %u, mean %.1f\n", drawCallsLast, drawCallsMax,
                frames > 0 ? static_cast<double>(drawCallsTotal) / static_cast<double>(frames) : 0.0);
    std::printf("scheduled selectors: %zu\n", director->getScheduler()->scheduledSelectorCount());
    std::printf("running actions: %zu\n",
                static_cast<std::size_t>(director->getActionManager()->totalRunningActions()));
    std::printf("touch dispatch: %s, %zu delegates\n", touches->isDispatchEvents() ? "on" : "off",
                touches->delegateCount());
    if (!touches->isDispatchEvents()) std::printf("warning: touch dispatch is still off\n");
    std::printf("bridge calls: %zu\n", bridge->calls().size());
    std::printf("audio calls: %zu\n", engine::AudioEngine::getInstance().logSize());
    std::printf("log lines: debug %ld, info %ld, warning %ld, error %ld\n",
                engine::logLineCount(engine::LogLevel::Debug), engine::logLineCount(engine::LogLevel::Info),
                engine::logLineCount(engine::LogLevel::Warning),
                engine::logLineCount(engine::LogLevel::Error));
    auto unloadable = files.getUnloadableFiles();
    std::printf("files that could not be loaded: %zu\n", unloadable.size());
    for (const auto& file : unloadable) std::printf("  %s: %s\n", file.name.c_str(), file.reason.c_str());
    return screenshotsOk ? 0 : 1;
}
