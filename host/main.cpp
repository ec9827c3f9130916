// The desktop host: plays the part of the phone's host application. It copies the package into a
// writable directory, makes the GL context, launches the application, steps the frame loop on a
// virtual clock, saves the frames asked for as PNG and prints what the frames left behind.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "app/GameApp.h"
#include "app/GameData.h"
#include "app/HelloWorld.h"
#include "app/ProtectedCredential.h"
#include "engine/base/Clock.h"
#include "engine/base/Dictionary.h"
#include "engine/base/Log.h"
#include "engine/base/Object.h"
#include "engine/core/ActionManager.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/KeypadDispatcher.h"
#include "engine/core/Scheduler.h"
#include "engine/core/TouchDispatcher.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Image.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/Font.h"
#include "engine/render/GLContext.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Layer.h"
#include "host/FightScene.h"
#include "host/HostApplication.h"
#include "host/HostOptions.h"
#include "host/HostRecorder.h"
#include "host/HostScript.h"
#include "host/HostSteps.h"
#include "host/HostSummary.h"
#include "host/LessonScene.h"
#include "host/bridge/FakeHostBridge.h"
#include "net/QFResourceCenter.h"
#include "platform/KeyStore.h"
#include "platform/NativeCallbacks.h"
#include "screens/LibraryScreens.h"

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
        // The file layer reads a relative search path under the package: hand it an absolute one.
        dataDir = fs::absolute(options.dataDir).lexically_normal().string();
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

void printLaunch(const rilo_host::HostOptions& options, const char* clip) {
    engine::Director* director = engine::Director::getInstance();
    engine::Size design = director->getOpenGLView()->getDesignResolutionSize();
    std::string order;
    for (const auto& entry : engine::FileUtils::getInstance().getSearchResolutionsOrder())
        order += (order.empty() ? "\"" : ", \"") + entry + "\"";
    std::printf("launch: frame 1, %g x %g from %g x %g, resolution order [%s], tall %s, scale %g, 2001.ani %s\n",
                design.width, design.height, options.frameWidth, options.frameHeight, order.c_str(),
                GameData::getInstance()->tallScreen ? "yes" : "no", director->getContentScaleFactor(),
                clip);
}

void printRootLayers() {
    auto* scene = dynamic_cast<HelloWorld*>(GameData::getInstance()->mainScene);
    if (!scene) return;
    for (engine::Node* child : scene->getChildren()) {
        auto* layer = dynamic_cast<engine::Layer*>(child);
        if (!layer) continue;
        std::printf("layer: %s priority %d z %d%s\n", rilo_host::classNameOf(layer).c_str(),
                    layer->getTouchPriority(), layer->getZOrder(), layer->isVisible() ? "" : " (hidden)");
    }
}

// With a fixed start the texture cache's decodes finish before the frame that would take them, so
// asynchronous loads land at the same frame on every run. Bounded, in case a decode hangs.
void waitForIdleTextureWorker() {
    engine::TextureCache& cache = engine::TextureCache::getInstance();
    for (int waited = 0; waited < 5000 && !cache.workerIdle(); ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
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
    // The launch copies this one file out of the package itself, when the data directory lacks it.
    const std::string lesson = rilo_host::LessonScene::lessonOf(options.scene);
    const bool library = options.scene.empty() || options.scene == "fight" || !lesson.empty();
    std::unique_ptr<rilo_host::FightScene> fight;
    if (options.scene == "fight") fight = std::make_unique<rilo_host::FightScene>(options.areaId, options.chapterIndex);
    const bool clipWasThere =
        !options.dataDir.empty() && fs::exists(fs::path(options.dataDir) / GameApp::kClipFile);
    if (!prepareDataDirectory(options, dataDir)) return 1;
    if (library && !clipWasThere) {
        std::error_code removeError;
        fs::remove(dataDir + GameApp::kClipFile, removeError);
    }
    std::printf("data directory: %s\n", dataDir.c_str());

    // Wall time starts from the real clock or the time given; from then on only the frames move it.
    auto clock = std::make_shared<engine::VirtualClock>(
        options.fixedStart ? options.startTime : engine::SystemClock().wallSeconds());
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

    // The protected credential's key file: the one named, or the library's default beside the data
    // directory. Either way it stays outside the settings store.
    std::unique_ptr<FileKeyStore> keys;
    if (!options.keystore.empty()) {
        keys = std::make_unique<FileKeyStore>(options.keystore);
        setKeyStore(keys.get());
    }
    std::printf("key store: %s\n", options.keystore.empty() ? defaultKeyStorePath(dataDir).c_str()
                                                              : options.keystore.c_str());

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

    std::vector<rilo_host::ScriptEvent> script;
    if (!options.script.empty()) {
        // A path as the user typed it, from the working directory (not the game's search path).
        std::ifstream in(options.script, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string scriptError;
        if (!in.good() && !in.eof()) scriptError = "not readable";
        if (!scriptError.empty() || !rilo_host::parseHostScript(text, script, scriptError)) {
            std::fprintf(stderr, "rilo-host: cannot use script %s: %s\n", options.script.c_str(), scriptError.c_str());
            return 2;
        }
    }

    // The run ends after the frame in which the library asked to end, however it asked.
    std::string endReason;
    director->setEndHook([&endReason] {
        if (endReason.empty()) endReason = "director ended";
    });

    std::unique_ptr<engine::Application> application;
    rilo_host::HostRecorder recorder;
    // The start-up screen's log lines (states, route, entry) with the frame they came in, kept for the
    // summary; every line still goes to stderr as before.
    long currentFrame = 0;
    std::vector<std::pair<long, std::string>> startupStates;
    std::vector<std::string> startupLines;
    if (library) {
        engine::setLogSink([&](engine::LogLevel level, const std::string& line) {
            std::fprintf(stderr, "[%s] %s\n", engine::logLevelName(level), line.c_str());
            static const std::string kState = "start-up: state ";
            if (line.compare(0, kState.size(), kState) == 0) {
                startupStates.emplace_back(currentFrame, line.substr(kState.size()));
            } else if (line.compare(0, 16, "start-up: route ") == 0 ||
                       line == "start-up: entering the game") {
                startupLines.push_back(line + " at frame " + std::to_string(currentFrame));
            }
        });
        registerLibraryScreens();
        // The resource centre's passes run on the director's scheduler, frame by frame.
        QFResourceCenter::setStartHook([](QFResourceCenter& centre) { centre.startOnMainLoop(); });
        application = std::make_unique<GameApp>();
    } else {
        application = std::make_unique<rilo_host::HostApplication>(options.scene);
    }
    if (!application->launch()) {
        std::fprintf(stderr, "rilo-host: launch failed\n");
        engine::resetLogSink();
        return 1;
    }
    if (library) {
        recorder.attach();
        if (fight)
            recorder.addRequestListener([&fight](const std::string& action, orn::OrnASObject* arguments) {
                fight->onRequest(action, arguments);
            });
        printLaunch(options, !fs::exists(dataDir + GameApp::kClipFile) ? "missing" : clipWasThere ? "kept" : "copied");
        printRootLayers();
    }

    // `--scene lesson:<name>`: the lesson starts once the game is entered.
    engine::Retained<rilo_host::LessonScene> lessonScene;
    if (library && !lesson.empty()) {
        lessonScene.reset(new rilo_host::LessonScene(lesson));
        lessonScene->release();
    }

    // The script's runner: timed lines and steps, the stages' screenshots and records.
    rilo_host::StageSummary summary(options.shotsDir, bridge, saveFrame);
    recorder.addRequestListener([&summary](const std::string& action, orn::OrnASObject* arguments) {
        summary.noteRequest(action, arguments);
    });
    bool stagesOk = true;
    rilo_host::ScriptRunner::Actions actions;
    actions.background = [&application] { application->enterBackground(); };
    actions.foreground = [&application] { application->enterForeground(); };
    actions.note = [&recorder](const std::string& line) { recorder.note(line); };
    actions.notify = [&bridge](const std::string& name) {
        bridge->runOnHostThread([&name] { naviteNotifyEvent(name.c_str()); });
    };
    actions.stage = [&](const std::string& name) {
        if (!summary.stage(name, static_cast<long>(rilo_host::currentFrame()), director->getTotalTime(),
                           clock->wallSeconds())) {
            std::fprintf(stderr, "rilo-host: cannot save the screenshot of stage %s\n", name.c_str());
            stagesOk = false;
        }
        std::printf("stage: %s at frame %ld\n", name.c_str(), static_cast<long>(rilo_host::currentFrame()));
    };
    bool missed = false;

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
    long ranFrames = 0;
    // Frames begin (the clock moves, the script's runner may act) and then run. A step that plays by
    // itself (a lesson) runs frames from inside the runner: each runs the begun frame and begins the next.
    long begun = 0;
    bool runEnded = false;
    auto beginFrame = [&] {
        ++begun;
        currentFrame = begun;
        clock->advance(options.dt);
        if (options.fixedStart) waitForIdleTextureWorker();
    };
    // False when the run ends with this frame.
    auto runFrame = [&]() -> bool {
        // In the background the frame loop is stopped: time passes, nothing runs.
        if (!director->isAnimating()) {
            ++ranFrames;
            return true;
        }
        const bool stepped = director->step(options.dt);
        ++ranFrames;
        if (lessonScene) lessonScene->afterFrame(begun);
        if (endReason.empty() && !bridge->callsOf("exitCurGame").empty()) endReason = "exitCurGame";
        if (endReason.empty() && !bridge->callsOf("restartCurGame").empty()) endReason = "restartCurGame";
        if (!stepped && endReason.empty()) endReason = "director ended";
        if (!stepped) return false;
        ++frames;
        drawCallsLast = director->getDrawCallCount();
        drawCallsTotal += drawCallsLast;
        drawCallsMax = std::max(drawCallsMax, drawCallsLast);
        for (const auto& shot : options.screenshots)
            if (shot.first == frames) screenshot(frames, shot.second);
        if (fight) {
            fight->afterFrame(frames);
            if (fight->finished() && endReason.empty()) endReason = "fight over";
        }
        return endReason.empty();
    };
    actions.lesson = [&](int untilStage, long& framesRun, std::string& stepError) {
        auto run = [&](int n) {
            for (int k = 0; k < n && !runEnded; ++k) {
                if (!runFrame()) {
                    runEnded = true;
                    break;
                }
                beginFrame();
            }
        };
        const bool ok = rilo_host::playRunningLesson(untilStage, run, framesRun, stepError);
        if (runEnded && stepError.empty()) stepError = "the run ended: " + endReason;
        return ok && !runEnded;
    };
    // The `battle` step's player: the fight is already started by the script.
    rilo_host::FightScene battlePlayer(-1, 0);
    actions.battle = [&battlePlayer](long frame) { return battlePlayer.playBattle(frame); };
    if (library && !fight)
        recorder.addRequestListener([&battlePlayer](const std::string& action, orn::OrnASObject* arguments) {
            battlePlayer.onRequest(action, arguments);
        });
    rilo_host::ScriptRunner runner(script, actions);
    // With steps the script decides the length of the run: each step has its frame bound.
    const bool scripted = runner.hasSteps();
    while (scripted || begun < options.frames) {
        beginFrame();
        const double now = static_cast<double>(begun) * options.dt;
        const rilo_host::ScriptRunner::Result result = runner.advance(now, begun);
        if (result == rilo_host::ScriptRunner::Result::Missed) {
            std::printf("missed: %s\n", runner.missReport().c_str());
            std::fprintf(stderr, "rilo-host: missed step, %s\n", runner.missReport().c_str());
            missed = true;
            break;
        }
        if (runEnded) break;
        if (scripted && result == rilo_host::ScriptRunner::Result::Finished) break;
        if (!runFrame()) break;
    }
    // What the last steps made (a stage's readings, a tap's touches) goes before the library shuts down.
    engine::AutoreleasePool::getInstance().drain();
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

    if (library) {
        GameData* game = GameData::getInstance();
        auto* scene = dynamic_cast<HelloWorld*>(game->mainScene);
        for (const std::string& line : recorder.lines()) std::printf("%s\n", line.c_str());
        engine::Dictionary* registry = game->getConfigRegistry();
        std::printf("configuration: version %d, %u sections\n", game->configVersion,
                    registry ? static_cast<unsigned>(registry->count()) : 0u);
        std::printf("entered game: %s, tab %d\n", game->enteredGame ? "yes" : "no",
                    scene ? scene->getCurrentTab() : -1);
        std::printf("ticks: %ld\n", rilo_host::currentTick());
        std::string states;
        for (const auto& state : startupStates)
            states +=
                (states.empty() ? "" : ", ") + state.second + " (frame " + std::to_string(state.first) + ")";
        std::printf("start-up: states %s\n", states.empty() ? "none" : states.c_str());
        for (const std::string& line : startupLines) std::printf("%s\n", line.c_str());
        if (lessonScene)
            for (const std::string& line : lessonScene->summary()) std::printf("%s\n", line.c_str());
        const std::string stored =
            engine::UserDefault::getInstance().getStringForKey(ProtectedCredential::kSettingKey, "");
        std::printf("credential: %s\n", stored.empty()                        ? "none"
                                        : ProtectedCredential::load().empty() ? "unreadable"
                                                                              : "stored (protected)");
        for (const std::string& line : engine::AudioEngine::getInstance().logLines())
            std::printf("audio: %s\n", line.c_str());
        std::map<std::string, int> byMethod;
        for (const auto& call : bridge->calls()) ++byMethod[call.method];
        for (const auto& entry : byMethod) std::printf("bridge: %s x %d\n", entry.first.c_str(), entry.second);
        recorder.detach();
    }
    if (!endReason.empty()) std::printf("ended: %s at frame %ld\n", endReason.c_str(), ranFrames);
    lessonScene.reset();
    if (library) {
        shutdownGameLibrary();
        engine::resetLogSink();
    }
    if (!options.summaryJson.empty() && !summary.write(options.summaryJson, clock->wallSeconds()))
        screenshotsOk = false;
    if (missed) return 3;
    if (fight && !fight->hasResult()) {
        std::printf("fight: no result\n");
        return 3;
    }
    return screenshotsOk && stagesOk ? 0 : 1;
}
