#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Object.h"
#include "engine/platform/FileUtils.h"
#include "net/FileMd5.h"
#include "util/Md5.h"

namespace engine {
class Node;
class Scheduler;
class Texture2D;
}  // namespace engine

// Keeps the resource files of the local resource directory current against the server's "md5.txt", on
// a background thread that makes one pass a second, and hands screens their files and movie-clip
// packages. Only files whose MD5 matches the manifest are installed, and only under the local
// directory.
//
// Locks: lock B (waiting loads and their status) is always taken before lock A (configuration,
// manifest, lists, digest cache, urgent list, textures to drop). No callback runs under either.
class QFResourceCenter : public engine::Object {
public:
    enum State { kConfigured = 0, kStarted = 1, kFetchingManifest = 2, kFetchingNeeded = 3, kReady = 4 };

    static constexpr int kWorkerCount = 5;
    static constexpr int kIdleThreshold = 5000;
    static constexpr int kMaxIdleReads = 11;
    static constexpr int kMaxFailedAttempts = 4;
    static constexpr std::size_t kMaxManifestLine = 1023;
    static constexpr const char* kManifestName = "md5.txt";

    // (full path, error: 0 success, updated: a new copy was fetched)
    using LoadCallback = std::function<void(const std::string& path, int error, bool updated)>;
    // (paths answered so far with success, names answered before this one, names, this answer's error)
    using ListCallback =
        std::function<void(const std::vector<std::string>& paths, int answeredBefore, int total, int error)>;
    // The stage, or null when it could not be built.
    using StageCallback = std::function<void(engine::Node* stage)>;

    // Builds movie-clip stages; the movie-clip code registers one, which also attaches the particle
    // events. Main thread only.
    class StageLoader {
    public:
        virtual ~StageLoader() = default;
        virtual engine::Node* loadStage(const std::string& aniPath, engine::Texture2D* texture) = 0;
    };

    // The download-everything hook. Read through a copy taken under its own lock, so the start-up
    // screen may install it while the thread runs.
    class DownloadAllHook {
    public:
        DownloadAllHook& operator=(std::function<bool()> hook);
        std::function<bool()> get() const;

    private:
        mutable std::mutex mutex_;
        std::function<bool()> hook_;
    };

    // The device shows the tall-screen "i5/" variants.
    static std::atomic<bool> s_isI5;
    static DownloadAllHook s_downloadAll;

    // The process-wide centre; its thread and its tick start with its first init.
    static QFResourceCenter* sharedInstance();
    // Stops and joins the shared centre's thread (process exit).
    static void destroyInstance();
    static void setStageLoader(std::shared_ptr<StageLoader> loader);
    // What the shared centre's first init runs in place of start(): a driver that makes the passes
    // and ticks itself (the test fixtures and the host, on the virtual clock). Null restores start().
    using StartHook = std::function<void(QFResourceCenter& centre)>;
    static void setStartHook(StartHook hook);

    QFResourceCenter();
    ~QFResourceCenter() override;

    // The local directory (created, "/" appended); then, when the address (without a leading
    // "http://") has a "/": host and port before it, base path from it, and state 0.
    void init(const std::string& address, const std::string& localDirectory);
    int getState() const { return state_.load(std::memory_order_seq_cst); }
    void setState(int state) { state_.store(state, std::memory_order_seq_cst); }

    // Answers at once, before returning, with the full path of the engine's file search ("" when it
    // finds none; the caller checks the path), error 0 and updated false. Mode and owner have no effect.
    void loadResource(const std::string& name, int mode, const LoadCallback& callback, engine::Object* owner);
    // Every name in turn, each answer calling back; nothing for an empty list. A name the search cannot
    // find answers error 1 and adds no path. The owner is kept alive until the last answer.
    void loadResource(const std::vector<std::string>& names, int mode, const ListCallback& callback,
                      engine::Object* owner);
    // "%s.png" into the texture cache and a stage from "%s.ani" with it; the texture leaves the cache
    // again unless kept. Null (logged) while no stage loader is registered.
    engine::Node* loadTaxAniNode(const std::string& name, bool keepTexture);
    // Both files through the list form, then the stage (texture kept) to the callback.
    void loadTaxAniNode(const std::string& name, const StageCallback& callback, engine::Object* owner);
    engine::Node* loadQfxAniNode(const char* name, bool keepTexture) {
        return loadTaxAniNode(name, keepTexture);
    }

    static bool isI5FileName(const std::string& name);
    static std::string chargeI5FileName(const std::string& name, bool toPlain);

    // Main thread, every second: drops the textures of files the thread replaced and answers the
    // waiting loads that are done.
    void tick(float dt = 0);

    // The thread (one pass a second) and the tick on the director's scheduler.
    void start();
    // No thread: pass() then tick() on the director's scheduler once a second (the start hook of the
    // fixtures and the host, so the passes follow the virtual clock).
    void startOnMainLoop();
    // Stops and joins the thread and unschedules the tick.
    void stop();
    bool isStarted() const { return running_.load(); }

    // One pass of the background thread. Tests call it on their own thread with the thread not started.
    void pass();
    // Waits up to `milliseconds` until a busy worker's socket has something to read (tests and
    // benchmarks drive the passes); false when none did.
    bool waitForActivity(int milliseconds) const;

    // A load that waits for the thread: called back from tick once fetched, or after four failed
    // attempts. An owner that has gone (its handle expired) drops the load.
    void addWaitingLoad(const std::string& name, const LoadCallback& callback,
                        std::weak_ptr<void> owner = std::weak_ptr<void>(), bool hasOwner = false);
    // Fetched before other background work.
    void addUrgentResource(const std::string& name);

    // The manifest reader: the local copy of "md5.txt" into the manifest and the two lists; state 3.
    void readManifest(const std::string& path);

    std::string getHost() const;
    int getPort() const;
    std::string getBasePath() const;
    std::string getLocalDirectory() const;
    std::map<std::string, std::string> getManifest() const;
    std::vector<std::string> getNeededList() const;
    std::vector<std::string> getBackgroundList() const;
    int getIdlePasses() const { return idlePasses_; }
    std::size_t waitingLoadCount() const;

private:
    struct Worker {
        int id = 0;
        int socket = -1;
        bool busy = false;
        bool assigned = false;
        std::string name;
        std::string requestPath;
        std::function<void(const std::string&)> completion;
        std::string header;
        bool headerDone = false;
        bool done = false;
        int64_t contentLength = 0;
        int64_t length = 0;
        int status = 0;
        int idlePasses = 0;
        std::unique_ptr<engine::AtomicFileWriter> file;
        MD5_CTX digest{};
    };
    struct WaitingLoad {
        LoadCallback callback;
        std::weak_ptr<void> owner;
        bool hasOwner = false;
    };
    struct Config {
        std::string host;
        int port = 80;
        std::string basePath;
        std::string localDirectory;
    };

    Config config() const;
    void readWorker(Worker& worker, const Config& config);
    // False when the reply is refused.
    bool takeBytes(Worker& worker, const char* data, std::size_t length, const Config& config);
    void finishWorker(Worker& worker, const Config& config);
    // The attempt failed without a finished reply (refused, cut, no answer, no connection).
    void failWorker(Worker& worker);
    void countFailure(const std::string& name);
    void resetWorker(Worker& worker);
    Worker* freeWorker();
    int freeWorkerCount() const;
    void assign(Worker& worker, const std::string& name, std::function<void(const std::string&)> completion);
    // False when the host could not be resolved.
    bool startFetch(Worker& worker, const Config& config, int state);
    std::string localDigest(const std::string& name, const Config& config);
    bool needsFetch(const std::string& name, const Config& config);
    void threadLoop();

    std::atomic<int> state_{kConfigured};

    mutable std::mutex lockA_;
    Config config_;
    std::map<std::string, std::string> digestCache_;
    std::map<std::string, std::string> manifest_;
    std::vector<std::string> backgroundList_;
    std::vector<std::string> neededList_;
    std::vector<std::string> urgentList_;
    std::map<std::string, int> failedAttempts_;
    std::vector<std::string> texturesToDrop_;

    mutable std::mutex lockB_;
    std::map<std::string, int> statusMap_;
    std::map<std::string, std::vector<WaitingLoad>> waitingLoads_;

    // Touched by the pass only.
    Worker workers_[kWorkerCount];
    std::set<std::string> inFlight_;
    int idlePasses_ = 0;

    std::atomic<bool> running_{false};
    std::thread thread_;
    std::mutex sleepMutex_;
    std::condition_variable sleepWake_;
    engine::Scheduler* scheduler_ = nullptr;  // retained while the tick is scheduled
    bool startOnInit_ = false;
    bool hookStarted_ = false;
    bool mainLoopPasses_ = false;  // scheduled by startOnMainLoop
    void mainLoopPass(float dt);  // the start hook ran in place of start()
};
