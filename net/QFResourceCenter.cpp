/*
 * Keeps a local directory in step with a server by comparing MD5 digests from a fetched manifest
 * with those of the local files, and fetching what differs over several non-blocking connections.
 * init() sets the server and directory; then pass() runs about once a second, on its own thread or
 * on the main loop, and moves each download from assigned to busy to done. tick() runs on the
 * scheduler, drops replaced textures and answers the waiting loads from the statuses that pass()
 * left. lockB_ guards the waiting loads and their statuses, lockA_ the configuration, manifest,
 * lists and digests. Code that needs both takes lockB_ first.
 */
#include "net/QFResourceCenter.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/render/TextureCache.h"
#include "net/NetUtil.h"

std::atomic<bool> QFResourceCenter::s_isI5{false};
QFResourceCenter::DownloadAllHook QFResourceCenter::s_downloadAll;

namespace {

std::mutex g_sharedMutex;
QFResourceCenter* g_shared = nullptr;
std::mutex g_startHookMutex;
QFResourceCenter::StartHook g_startHook;

QFResourceCenter::StartHook startHook() {
    std::lock_guard<std::mutex> lock(g_startHookMutex);
    return g_startHook;
}

std::mutex g_loaderMutex;
std::shared_ptr<QFResourceCenter::StageLoader> g_stageLoader;

// Hands out a shared copy, so a loader replaced by setStageLoader() stays alive until a load
// already using it has ended.
std::shared_ptr<QFResourceCenter::StageLoader> stageLoader() {
    std::lock_guard<std::mutex> lock(g_loaderMutex);
    return g_stageLoader;
}

constexpr std::size_t kReceiveBlock = 1024;

// Takes hex digits of either case. readManifest() lowers the case first, because digests are later
// compared as plain text.
bool isHexDigest(const std::string& text) {
    if (text.size() != 32) return false;
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

bool startsWith(const std::string& text, const char* prefix) {
    // A text shorter than the prefix compares unequal, so no separate length check is needed.
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// The decimal indices after the keyword of an index line.
std::vector<long> indicesOf(const std::string& line, std::size_t keywordLength) {
    std::vector<long> indices;
    const char* at = line.c_str() + keywordLength;
    for (;;) {
        while (*at == ' ' || *at == '\t') ++at;
        if (!*at) break;
        char* end = nullptr;
        // strtol stops at the first character that is not a digit, so "needFile 3 x 7" gives 3 and
        // 7, and "12ab" gives 12 before "ab" is skipped as a word. A number too large for long is
        // clamped, and the caller's range check then drops it.
        const long index = std::strtol(at, &end, 10);
        if (end == at) {
            // Not a number: skip the word.
            while (*at && *at != ' ' && *at != '\t') ++at;
            continue;
        }
        indices.push_back(index);
        at = end;
    }
    return indices;
}

void makeDirectories(const std::string& directory) {
    // Searching from position 1 skips the leading slash: "/a/b/c" makes "/a", "/a/b" and, after
    // the loop, "/a/b/c". Results are ignored because a directory that already exists also reports
    // an error.
    for (std::size_t slash = directory.find('/', 1); slash != std::string::npos;
         slash = directory.find('/', slash + 1)) {
        ::mkdir(directory.substr(0, slash).c_str(), 0755);
    }
    ::mkdir(directory.c_str(), 0755);
}

}  // namespace

// --- hooks and the shared instance ---

QFResourceCenter::DownloadAllHook& QFResourceCenter::DownloadAllHook::operator=(std::function<bool()> hook) {
    std::lock_guard<std::mutex> lock(mutex_);
    hook_ = std::move(hook);
    return *this;
}

// Returns a copy, so that pass() calls the hook with no lock held and the hook may itself be
// replaced meanwhile.
std::function<bool()> QFResourceCenter::DownloadAllHook::get() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return hook_;
}

// Creation happens under the mutex, so two threads asking at once get the same object. Only this
// instance has startOnInit_ set here, which lets its first init() start it.
QFResourceCenter* QFResourceCenter::sharedInstance() {
    std::lock_guard<std::mutex> lock(g_sharedMutex);
    if (!g_shared) {
        g_shared = new QFResourceCenter();
        g_shared->startOnInit_ = true;
    }
    return g_shared;
}

void QFResourceCenter::destroyInstance() {
    QFResourceCenter* center = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_sharedMutex);
        // The pointer is taken out under the mutex but stopped after it is released: stop() joins
        // the pass thread, which would block forever if it asked for the shared instance while the
        // mutex was held here.
        std::swap(center, g_shared);
    }
    if (!center) return;
    center->stop();
    center->release();
}

void QFResourceCenter::setStartHook(StartHook hook) {
    std::lock_guard<std::mutex> lock(g_startHookMutex);
    g_startHook = std::move(hook);
}

void QFResourceCenter::setStageLoader(std::shared_ptr<StageLoader> loader) {
    std::lock_guard<std::mutex> lock(g_loaderMutex);
    g_stageLoader = std::move(loader);
}

QFResourceCenter::QFResourceCenter() {
    for (int i = 0; i < kWorkerCount; ++i) workers_[i].id = i;
}

QFResourceCenter::~QFResourceCenter() {
    // The thread has to be joined before the workers are reset, because pass() uses them without a
    // lock.
    stop();
    for (Worker& worker : workers_) resetWorker(worker);
}

// --- thread and tick ---

void QFResourceCenter::start() {
    // The exchange makes a second call do nothing while the thread is running.
    if (running_.exchange(true)) return;
    scheduler_ = engine::Director::getInstance()->getScheduler();
    // Retained so that stop() can unschedule from the very scheduler used here.
    scheduler_->retain();
    scheduler_->scheduleSelector(schedule_selector(QFResourceCenter::tick), this, 1.0f, false);
    thread_ = std::thread([this] { threadLoop(); });
}

// The alternative to start(): no thread is made, and the scheduler runs pass() and tick() one
// after the other. A download that finishes in the pass is therefore answered in the same call.
void QFResourceCenter::startOnMainLoop() {
    if (mainLoopPasses_ || isStarted()) return;
    mainLoopPasses_ = true;
    scheduler_ = engine::Director::getInstance()->getScheduler();
    scheduler_->retain();
    scheduler_->scheduleSelector(schedule_selector(QFResourceCenter::mainLoopPass), this, 1.0f, false);
}

void QFResourceCenter::mainLoopPass(float dt) {
    pass();
    tick(dt);
}

// Can be called repeatedly, and in either mode. It waits for a pass in progress to end, so it must
// not be called from the pass thread, which cannot join itself. Waiting loads are kept and not
// answered.
void QFResourceCenter::stop() {
    if (mainLoopPasses_ && scheduler_) {
        scheduler_->unscheduleSelector(schedule_selector(QFResourceCenter::mainLoopPass), this);
        mainLoopPasses_ = false;
    }
    // Taking sleepMutex_ for a moment after clearing running_ closes the gap between the thread's
    // test of running_ and its sleep. Without it the notification could fall into that gap, and
    // the thread would sleep its full second.
    if (running_.exchange(false)) {
        { std::lock_guard<std::mutex> lock(sleepMutex_); }
        sleepWake_.notify_all();
    }
    if (thread_.joinable()) thread_.join();
    if (scheduler_) {
        scheduler_->unscheduleSelector(schedule_selector(QFResourceCenter::tick), this);
        scheduler_->release();
        scheduler_ = nullptr;
    }
}

void QFResourceCenter::threadLoop() {
    while (running_.load()) {
        pass();
        std::unique_lock<std::mutex> lock(sleepMutex_);
        sleepWake_.wait_for(lock, std::chrono::seconds(1), [this] { return !running_.load(); });
    }
}

// --- configuration ---

void QFResourceCenter::init(const std::string& address, const std::string& localDirectory) {
    // The shared centre's thread starts with its first configuration.
    if (startOnInit_ && !isStarted() && !hookStarted_) {
        // A start hook takes the place of start(). hookStarted_ keeps later calls of init() from
        // running it again.
        QFResourceCenter::StartHook hook = startHook();
        if (hook) {
            hookStarted_ = true;
            hook(*this);
        } else {
            start();
        }
    }
    // Local paths are built by joining this text and a name directly, so it has to end with a
    // slash. The directory is stored even when the address below is refused.
    std::string local = localDirectory;
    if (local.empty() || local.back() != '/') local += '/';
    makeDirectories(local.substr(0, local.size() - 1));
    {
        std::lock_guard<std::mutex> lock(lockA_);
        config_.localDirectory = local;
    }

    std::string rest = address;
    if (startsWith(rest, "http://")) rest.erase(0, 7);
    const std::size_t slash = rest.find('/');
    // An address without a slash after the host leaves the former server settings and the state as
    // they were.
    if (slash == std::string::npos) return;
    if (netutil::hasControlCharacters(rest)) {
        engine::log(engine::LogLevel::Warning, "resource centre: address with control characters refused");
        return;
    }
    std::string host = rest.substr(0, slash);
    std::string base = rest.substr(slash);
    if (base.back() != '/') base += '/';
    int port = 80;
    const std::size_t colon = host.find(':');
    if (colon != std::string::npos) {
        port = std::atoi(host.c_str() + colon + 1);
        host.resize(colon);
        // atoi gives 0 for a port that is missing or not a number, so this range check refuses
        // those as well.
        if (port <= 0 || port > 65535) {
            engine::log(engine::LogLevel::Warning, "resource centre: address with a bad port refused");
            return;
        }
    }
    {
        std::lock_guard<std::mutex> lock(lockA_);
        config_.host = host;
        config_.port = port;
        config_.basePath = base;
    }
    // The state changes last, so a pass that sees it also finds the new server settings.
    setState(kConfigured);
}

// Copies everything under one lock, so a pass works with a host, port and path that belong
// together even if init() runs meanwhile.
QFResourceCenter::Config QFResourceCenter::config() const {
    std::lock_guard<std::mutex> lock(lockA_);
    return config_;
}

std::string QFResourceCenter::getHost() const {
    return config().host;
}
int QFResourceCenter::getPort() const {
    return config().port;
}
std::string QFResourceCenter::getBasePath() const {
    return config().basePath;
}
std::string QFResourceCenter::getLocalDirectory() const {
    return config().localDirectory;
}

// A copy, so callers can loop over it while lockA_ is free for needsFetch() or for a new manifest.
std::map<std::string, std::string> QFResourceCenter::getManifest() const {
    std::lock_guard<std::mutex> lock(lockA_);
    return manifest_;
}

std::vector<std::string> QFResourceCenter::getNeededList() const {
    std::lock_guard<std::mutex> lock(lockA_);
    return neededList_;
}

std::vector<std::string> QFResourceCenter::getBackgroundList() const {
    std::lock_guard<std::mutex> lock(lockA_);
    return backgroundList_;
}

std::size_t QFResourceCenter::waitingLoadCount() const {
    std::lock_guard<std::mutex> lock(lockB_);
    std::size_t count = 0;
    // Counts callbacks and not names: two loads waiting for the same file count as two.
    for (const auto& entry : waitingLoads_) count += entry.second.size();
    return count;
}

// --- names ---

bool QFResourceCenter::isI5FileName(const std::string& name) {
    // The first directory or the last one has to be "i5": "i5/a.png" and "ui/i5/a.png" qualify,
    // "ui/i5/b/a.png" does not.
    if (startsWith(name, "i5/")) return true;
    const std::size_t slash = name.rfind('/');
    if (slash == std::string::npos) return false;
    const std::string directory = name.substr(0, slash);
    return directory.size() >= 3 && directory.compare(directory.size() - 3, 3, "/i5") == 0;
}

// Converts between the two forms of a name: "ui/a.png" becomes "ui/i5/a.png", and "a.png" becomes
// "i5/a.png". With toPlain the "i5" directory is taken out instead. A name already in the wanted
// form comes back unchanged.
std::string QFResourceCenter::chargeI5FileName(const std::string& name, bool toPlain) {
    const bool i5 = isI5FileName(name);
    if (toPlain) {
        if (!i5) return name;
        if (startsWith(name, "i5/")) return name.substr(3);
        // In "ui/i5/a.png" the last slash is at 5, so the first 3 characters, "ui/", are joined to
        // "a.png".
        const std::size_t slash = name.rfind('/');
        // The text before the last "/" ends with "/i5": drop that segment.
        return name.substr(0, slash - 2) + name.substr(slash + 1);
    }
    if (i5) return name;
    const std::size_t slash = name.rfind('/');
    if (slash == std::string::npos) return "i5/" + name;
    return name.substr(0, slash + 1) + "i5/" + name.substr(slash + 1);
}

// --- loads on the main thread ---

void QFResourceCenter::loadResource(const std::string& name, int, const LoadCallback& callback,
                                    engine::Object*) {
    // The file search is thread-safe by itself; the callback runs with no lock held, so it may ask for more.
    const std::string path = engine::FileUtils::getInstance().fullPathForFilename(name);
    // The answer comes before the method returns, and its error is 0 even when the path is empty;
    // the list overload tests for that itself.
    if (callback) callback(path, 0, false);
}

// Calls back once per name with the paths found so far, the position, the total and that name's
// error. Failed names add no path, so the list can be shorter than the count of answers. An empty
// list of names gets no callback at all.
void QFResourceCenter::loadResource(const std::vector<std::string>& names, int mode,
                                    const ListCallback& callback, engine::Object* owner) {
    if (names.empty()) return;
    // The owner and this centre stay alive through every answer, whatever the callback does.
    engine::Retained<engine::Object> keepOwner(owner);
    engine::Retained<engine::Object> keepSelf(this);
    auto paths = std::make_shared<std::vector<std::string>>();
    const int total = static_cast<int>(names.size());
    for (int i = 0; i < total; ++i) {
        // The lambda below writes this through a reference, which works because the single-name
        // overload answers before it returns.
        int error = 0;
        loadResource(
            names[i], mode,
            [&](const std::string& path, int answer, bool) {
                // A name the search cannot find is a failed answer here, so a full list means every file.
                error = answer == 0 && path.empty() ? 1 : answer;
                if (error == 0) paths->push_back(path);
            },
            owner);
        if (callback) callback(*paths, i, total, error);
    }
}

engine::Node* QFResourceCenter::loadTaxAniNode(const std::string& name, bool keepTexture) {
    std::shared_ptr<StageLoader> loader = stageLoader();
    if (!loader) {
        engine::log(engine::LogLevel::Warning, "resource centre: no movie-clip loader for %s", name.c_str());
        return nullptr;
    }
    if (!engine::checkMainThread("loadTaxAniNode")) return nullptr;
    auto& files = engine::FileUtils::getInstance();
    // No "%s.png": the stage reads its embedded texture.
    const std::string png = files.fullPathForFilename(name + ".png");
    engine::Texture2D* texture = png.empty() ? nullptr : engine::TextureCache::getInstance().addImage(png);
    // Keeps the texture alive to the end of this method, also after the cache has given it up
    // below.
    engine::Retained<engine::Texture2D> keep(texture);
    engine::Node* stage = loader->loadStage(files.fullPathForFilename(name + ".ani"), texture);
    if (!keepTexture && texture) engine::TextureCache::getInstance().removeTexture(texture);
    return stage;
}

void QFResourceCenter::loadTaxAniNode(const std::string& name, const StageCallback& callback,
                                      engine::Object* owner) {
    const std::vector<std::string> names{name + ".ani", name + ".png"};
    loadResource(
        names, 0,
        [callback, name](const std::vector<std::string>& paths, int answeredBefore, int total, int) {
            // Earlier answers are passed over, so the callback runs once, after both names have
            // been tried.
            if (answeredBefore + 1 != total) return;
            engine::Node* stage = nullptr;
            std::shared_ptr<StageLoader> loader = stageLoader();
            // If either file is missing there are fewer than two paths, and the callback gets a
            // null stage.
            if (paths.size() == 2 && loader && engine::checkMainThread("loadTaxAniNode")) {
                std::string ani = paths[0];
                std::string png = paths[1];
                // A path ending in "g" is the .png, so the two are put in order by their ending.
                if (!ani.empty() && ani.back() == 'g') std::swap(ani, png);
                engine::Texture2D* texture = engine::TextureCache::getInstance().addImage(png);
                stage = loader->loadStage(ani, texture);
            } else if (!loader) {
                engine::log(engine::LogLevel::Warning, "resource centre: no movie-clip loader for %s",
                            name.c_str());
            }
            if (callback) callback(stage);
        },
        owner);
}

// Queues a load that pass() fetches and tick() answers. A refused name is answered at once on the
// calling thread, with error 2 and an empty path.
void QFResourceCenter::addWaitingLoad(const std::string& name, const LoadCallback& callback,
                                      std::weak_ptr<void> owner, bool hasOwner) {
    if (!netutil::isSafeRelativeName(name)) {
        engine::log(engine::LogLevel::Warning, "resource centre: name refused");
        if (callback) callback(std::string(), 2, false);
        return;
    }
    std::lock_guard<std::mutex> lock(lockB_);
    // emplace leaves an existing status alone, so a second load for a waiting name shares its
    // fetch and its count of failures.
    statusMap_.emplace(name, 0);
    // hasOwner is stored separately because an empty weak_ptr also reports expired; without it,
    // loads that never had an owner would be thrown away by tick().
    waitingLoads_[name].push_back(WaitingLoad{callback, std::move(owner), hasOwner});
}

void QFResourceCenter::addUrgentResource(const std::string& name) {
    if (!netutil::isSafeRelativeName(name)) return;
    std::lock_guard<std::mutex> lock(lockA_);
    if (std::find(urgentList_.begin(), urgentList_.end(), name) == urgentList_.end())
        urgentList_.push_back(name);
}

void QFResourceCenter::tick(float) {
    std::vector<std::string> drop;
    {
        std::lock_guard<std::mutex> lock(lockA_);
        // Swapped out so that the texture cache is used with no lock held. The old textures go
        // before the callbacks below run, since a callback may load the same path again.
        drop.swap(texturesToDrop_);
    }
    if (!drop.empty() && engine::checkMainThread("resource centre tick")) {
        for (const std::string& path : drop) engine::TextureCache::getInstance().removeTextureForKey(path);
    }

    // Answers are collected under lockB_ and run after it is released, because a callback may call
    // addWaitingLoad(), which takes the same lock. Each one holds its own copy of the load, as the
    // originals are erased.
    std::vector<std::function<void()>> answers;
    const std::string local = getLocalDirectory();
    {
        std::lock_guard<std::mutex> lockB(lockB_);
        for (auto it = waitingLoads_.begin(); it != waitingLoads_.end();) {
            std::vector<WaitingLoad>& loads = it->second;
            // Loads whose owner is gone are dropped without an answer.
            loads.erase(
                std::remove_if(loads.begin(), loads.end(),
                               [](const WaitingLoad& load) { return load.hasOwner && load.owner.expired(); }),
                loads.end());
            // 0 means still pending, a positive value is the HTTP status of a finished fetch, and
            // a negative one counts failures. The load is given up with error 2 once the value
            // reaches -kMaxFailedAttempts. The callback's last argument is true for a 200, when a
            // new file was written, and false for a 304.
            const int status = statusMap_[it->first];
            bool leave = loads.empty();
            if (status >= 1) {
                const std::string path = local + it->first;
                const int error = status == 200 || status == 304 ? 0 : 1;
                for (const WaitingLoad& load : loads)
                    answers.emplace_back([load, path, error, status] {
                        if (load.callback) load.callback(path, error, status == 200);
                    });
                leave = true;
            } else if (status < -(kMaxFailedAttempts - 1)) {
                for (const WaitingLoad& load : loads)
                    answers.emplace_back([load] {
                        if (load.callback) load.callback(std::string(), 2, false);
                    });
                leave = true;
            }
            if (leave) {
                // Both entries go together, so a later request for this name starts again from 0.
                statusMap_.erase(it->first);
                it = waitingLoads_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& answer : answers) answer();
}

// --- the manifest ---

void QFResourceCenter::readManifest(const std::string& path) {
    // Runs as the completion of the manifest download. Everything is parsed into local containers
    // and swapped in at the end, so other threads never see a half-read manifest.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        engine::log(engine::LogLevel::Warning, "resource centre: cannot read %s", kManifestName);
        return;
    }
    const bool isI5 = s_isI5.load();
    std::map<std::string, std::string> manifest;
    std::vector<std::string> entries;  // "" for a refused line, so later indices keep their meaning
    std::vector<std::string> background;
    std::vector<std::string> needed;
    std::string line;
    int lineNumber = 0;
    auto addIndices = [&entries](const std::string& text, std::size_t keywordLength,
                                 std::vector<std::string>& list) {
        for (long index : indicesOf(text, keywordLength)) {
            // Indices count entry lines from 0 and reach only those already read, so an index line
            // has to follow the entries it names.
            if (index < 0 || static_cast<std::size_t>(index) >= entries.size()) continue;
            const std::string& entry = entries[static_cast<std::size_t>(index)];
            // The lists hold plain names only; startFetch() picks the i5 form itself when it is
            // wanted.
            if (!entry.empty() && !isI5FileName(entry)) list.push_back(entry);
        }
    };
    while (std::getline(in, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const bool indexLine = startsWith(line, "downasyoucan") || startsWith(line, "needFile");
        if (line.size() > kMaxManifestLine) {
            engine::log(engine::LogLevel::Warning, "resource centre: manifest line %d too long, refused",
                        lineNumber);
            // An overlong entry still takes up an index, while an index line never had one.
            if (!indexLine) entries.emplace_back();
            continue;
        }
        if (startsWith(line, "downasyoucan")) {
            addIndices(line, std::strlen("downasyoucan"), background);
            continue;
        }
        if (startsWith(line, "needFile")) {
            addIndices(line, std::strlen("needFile"), needed);
            continue;
        }
        const std::size_t space = line.find(' ');
        std::string name = line.substr(0, space);
        // A line without a space gives an empty digest and is refused below.
        std::string digest = space == std::string::npos ? std::string() : line.substr(space + 1);
        std::transform(digest.begin(), digest.end(), digest.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (!netutil::isSafeRelativeName(name) || !isHexDigest(digest)) {
            engine::log(engine::LogLevel::Warning, "resource centre: manifest line %d refused", lineNumber);
            entries.emplace_back();
            continue;
        }
        // The form that suits this device sets the digest for both names. With s_isI5 true,
        // "ui/i5/a.png" also fills in "ui/a.png", so the plain local file is checked against the
        // i5 content. The other form only uses emplace, which cannot overwrite that, so the order
        // of the two lines does not matter.
        if (isI5FileName(name) == isI5) {
            manifest[name] = digest;
            manifest[chargeI5FileName(name, isI5)] = digest;
        } else {
            manifest.emplace(name, digest);
        }
        entries.push_back(name);
    }
    {
        std::lock_guard<std::mutex> lock(lockA_);
        manifest_.swap(manifest);
        backgroundList_.swap(background);
        neededList_.swap(needed);
        // Names given up under the former manifest get a fresh set of attempts.
        failedAttempts_.clear();
    }
    setState(kFetchingNeeded);
}

// --- the pass ---

std::string QFResourceCenter::localDigest(const std::string& name, const Config& config) {
    {
        std::lock_guard<std::mutex> lock(lockA_);
        auto found = digestCache_.find(name);
        if (found != digestCache_.end()) return found->second;
    }
    // The file is read with no lock held, as hashing may take long. An empty digest is not cached,
    // so a file that turns up later is noticed.
    const std::string digest = file_md5(config.localDirectory + name);
    if (!digest.empty()) {
        std::lock_guard<std::mutex> lock(lockA_);
        digestCache_[name] = digest;
    }
    return digest;
}

// True when the manifest lists the name with a digest other than the local file's. It is false for
// a name in flight or not listed.
bool QFResourceCenter::needsFetch(const std::string& name, const Config& config) {
    if (inFlight_.count(name)) return false;
    std::string expected;
    {
        std::lock_guard<std::mutex> lock(lockA_);
        auto failed = failedAttempts_.find(name);
        // A name that keeps failing waits for the next manifest.
        if (failed != failedAttempts_.end() && failed->second >= kMaxFailedAttempts) return false;
        auto found = manifest_.find(name);
        if (found == manifest_.end()) return false;
        expected = found->second;
    }
    // Called after the block has released lockA_, because localDigest() takes that same lock and
    // it is not recursive.
    return localDigest(name, config) != expected;
}

QFResourceCenter::Worker* QFResourceCenter::freeWorker() {
    for (Worker& worker : workers_) {
        if (!worker.busy && !worker.assigned) return &worker;
    }
    return nullptr;
}

int QFResourceCenter::freeWorkerCount() const {
    int count = 0;
    for (const Worker& worker : workers_) {
        if (!worker.busy && !worker.assigned) ++count;
    }
    return count;
}

// Closes the connection and drops an unfinished file and the completion. The id survives because
// it belongs to the slot and not to the download.
void QFResourceCenter::resetWorker(Worker& worker) {
    if (worker.socket >= 0) ::close(worker.socket);
    const int id = worker.id;
    worker = Worker();
    worker.id = id;
}

// Only reserves the worker; the connection is made in the last part of pass(). Adding the name to
// inFlight_ at once keeps later steps of the same pass from choosing it again.
void QFResourceCenter::assign(Worker& worker, const std::string& name,
                              std::function<void(const std::string&)> completion) {
    resetWorker(worker);
    worker.assigned = true;
    worker.name = name;
    worker.completion = std::move(completion);
    inFlight_.insert(name);
}

// The order of the steps is the order of priority for free workers: waiting loads, manifest,
// needed files, then background work. workers_, inFlight_ and idlePasses_ have no lock, so two
// passes must not overlap.
void QFResourceCenter::pass() {
    const Config cfg = config();

    // 1. Read what the busy workers have.
    for (Worker& worker : workers_) {
        if (worker.busy && worker.socket >= 0) readWorker(worker, cfg);
    }

    // 2. Workers still reading are in flight; the others are free.
    inFlight_.clear();
    for (Worker& worker : workers_) {
        if (worker.busy && worker.socket >= 0 && !worker.done) {
            inFlight_.insert(worker.name);
        } else {
            resetWorker(worker);
        }
    }

    // 3. Waiting loads.
    {
        std::lock_guard<std::mutex> lock(lockB_);
        for (const auto& entry : waitingLoads_) {
            const int status = statusMap_[entry.first];
            // Skips names that have used up their attempts, that have finished and wait for
            // tick(), or that are being read. A name with fewer failures is tried again.
            if (status < -(kMaxFailedAttempts - 1) || status > 0 || inFlight_.count(entry.first)) continue;
            Worker* worker = freeWorker();
            if (!worker) break;
            assign(*worker, entry.first, nullptr);
        }
    }

    // 4. Start-up and the periodic manifest.
    const int state = getState();
    if (freeWorkerCount() > 0) {
        if (state == kStarted || (state > kFetchingManifest && idlePasses_ > kIdleThreshold)) {
            {
                std::lock_guard<std::mutex> lock(lockA_);
                // With the manifest empty, needsFetch() is false for every name until the new one
                // has been read.
                manifest_.clear();
            }
            if (state == kStarted) {
                setState(kReady);
                // The start-up pass fetches nothing. Workers just assigned to waiting loads are
                // released, and those loads are still queued for the next pass.
                for (Worker& worker : workers_) {
                    if (worker.assigned) resetWorker(worker);
                }
                return;
            }
            setState(kFetchingManifest);
            assign(*freeWorker(), kManifestName, [this](const std::string& path) { readManifest(path); });
        }
    }

    // 5. The needed files.
    if (getState() == kFetchingNeeded) {
        // Stays false only if no needed file is in flight, out of date or short of a worker; only
        // then does the state move on. A file that used up its attempts does not hold it back,
        // because needsFetch() is false for it.
        bool anyNeeded = false;
        for (const std::string& name : getNeededList()) {
            if (inFlight_.count(name)) {
                anyNeeded = true;
                continue;
            }
            Worker* worker = freeWorker();
            if (!worker) {
                anyNeeded = true;
                break;
            }
            if (needsFetch(name, cfg)) {
                assign(*worker, name, nullptr);
                anyNeeded = true;
            }
        }
        if (!anyNeeded) setState(kReady);
    }

    // 6. Background work, never on more than two workers.
    if (getState() == kReady) {
        for (const std::string& name : getBackgroundList()) {
            // With five workers free, the counts 5 and 4 pass this test and 3 does not, so two
            // files are assigned and the rest stay free for waiting loads.
            if (freeWorkerCount() < 4) break;
            if (needsFetch(name, cfg)) assign(*freeWorker(), name, nullptr);
        }
        std::vector<std::string> urgent;
        {
            std::lock_guard<std::mutex> lock(lockA_);
            // The names already taken are subtracted because their workers are assigned only after
            // the lock is released. With five free, two names are taken.
            while (!urgentList_.empty() && freeWorkerCount() - static_cast<int>(urgent.size()) >= 4) {
                urgent.push_back(urgentList_.front());
                urgentList_.erase(urgentList_.begin());
            }
        }
        for (const std::string& name : urgent) {
            // There is no needsFetch() here: an urgent name is requested even if the local copy
            // looks current, and the server can answer 304.
            if (!inFlight_.count(name)) assign(*freeWorker(), name, nullptr);
        }
        if (freeWorkerCount() >= 4) {
            // The hook runs on the thread of the pass, and is asked again in each pass that has
            // enough free workers here.
            std::function<bool()> downloadAll = s_downloadAll.get();
            if (downloadAll && downloadAll()) {
                for (const auto& entry : getManifest()) {
                    if (freeWorkerCount() < 4) break;
                    if (!isI5FileName(entry.first) && needsFetch(entry.first, cfg))
                        assign(*freeWorker(), entry.first, nullptr);
                }
            }
        }
    }

    // 7. Start what was assigned.
    const int fetchState = getState();
    // Once the server's name cannot be resolved, the remaining workers skip the attempt, as they
    // would look up the same name. They are not busy either, so each still counts as a failure
    // below.
    bool resolved = true;
    for (Worker& worker : workers_) {
        if (!worker.assigned) continue;
        if (resolved) resolved = startFetch(worker, cfg, fetchState);
        if (!worker.busy) {
            failWorker(worker);
            resetWorker(worker);
        }
    }

    // 8. The idle count.
    idlePasses_ = freeWorkerCount() == kWorkerCount ? idlePasses_ + 1 : 0;
}

// Connects and sends the request. The result is false only when the server's name could not be
// resolved. Other failures return true with busy still false, which tells pass() to fail the
// worker and close its socket.
bool QFResourceCenter::startFetch(Worker& worker, const Config& config, int state) {
    worker.assigned = false;
    netutil::ConnectError error = netutil::ConnectError::None;
    const int fd = netutil::connectTcp(config.host, std::to_string(config.port), 0, 0, &error);
    if (fd < 0) {
        if (error == netutil::ConnectError::Resolve)
            engine::log(engine::LogLevel::Warning, "resource centre: cannot resolve the server");
        return error != netutil::ConnectError::Resolve;
    }
    worker.socket = fd;
    if (!netutil::setNonBlocking(fd)) return true;

    // Only the requested name may change; the file is still stored under worker.name. With s_isI5
    // true, "ui/a.png" is requested as "ui/i5/a.png" if the manifest has it, and readManifest()
    // has given both names the same digest.
    std::string requested = worker.name;
    if (state == kReady) {
        const std::string variant = chargeI5FileName(worker.name, !s_isI5.load());
        std::lock_guard<std::mutex> lock(lockA_);
        if (variant != worker.name && manifest_.count(variant)) requested = variant;
    }
    worker.requestPath = config.basePath + requested;
    std::string request = "GET " + worker.requestPath + " HTTP/1.1\r\n";
    request += "Connection: Keep-Alive\r\nUser-Agent: Mozilla/4.0\r\n";
    // The local digest serves as the entity tag, so the server can answer 304 instead of sending
    // an unchanged file.
    const std::string digest = localDigest(worker.name, config);
    if (!digest.empty()) request += "If-None-Match: " + digest + "\r\n";
    request += "HOST: " + config.host;
    // 80 is the default port of HTTP and can be left out of the host line.
    if (config.port != 80) request += ":" + std::to_string(config.port);
    request += "\r\n\r\n";
    if (netutil::hasControlCharacters(worker.requestPath) ||
        !netutil::sendAll(fd, request.data(), request.size())) {
        return true;
    }
    // Set only after the whole request has gone out, since pass() treats a worker that is not busy
    // as failed.
    worker.busy = true;
    worker.idlePasses = 0;
    return true;
}

// Reads until the reply is complete, the socket has nothing more for now, or something fails. An
// interrupted read is simply repeated.
void QFResourceCenter::readWorker(Worker& worker, const Config& config) {
    char block[kReceiveBlock];
    for (;;) {
        const ssize_t got = ::recv(worker.socket, block, sizeof block, MSG_DONTWAIT);
        if (got > 0) {
            worker.idlePasses = 0;
            if (!takeBytes(worker, block, static_cast<std::size_t>(got), config)) {
                failWorker(worker);
                return;
            }
            // For replies other than 200 both lengths are 0, so they end here as soon as the
            // header is complete.
            if (worker.headerDone && worker.length >= worker.contentLength) {
                finishWorker(worker, config);
                return;
            }
            continue;
        }
        if (got == 0) {
            // The server closed the connection. finishWorker() compares the lengths, so a body cut
            // short counts as a failure.
            finishWorker(worker, config);
            return;
        }
        if (errno == EINTR) continue;
        // Each pass that finds nothing to read adds one, and any received byte sets the count back
        // to 0, so only a connection silent for more than kMaxIdleReads passes in a row is given
        // up.
        if ((errno == EAGAIN || errno == EWOULDBLOCK) && worker.idlePasses < kMaxIdleReads) {
            ++worker.idlePasses;
            return;
        }
        failWorker(worker);
        return;
    }
}

// Collects the header across blocks, then hashes and writes the body. bodyStart marks where the
// body begins in the block that completes the header, and is 0 for later blocks. A false result
// makes readWorker() fail the download.
bool QFResourceCenter::takeBytes(Worker& worker, const char* data, std::size_t length, const Config& config) {
    std::size_t bodyStart = 0;
    if (!worker.headerDone) {
        const netutil::HeaderProgress progress = netutil::takeHeader(worker.header, data, length, bodyStart);
        if (progress == netutil::HeaderProgress::TooLong) {
            engine::log(engine::LogLevel::Warning, "resource centre: %s: reply header too long",
                        worker.name.c_str());
            return false;
        }
        if (progress == netutil::HeaderProgress::More) return true;
        worker.headerDone = true;
        if (worker.header.find("HTTP/") == std::string::npos) return false;
        worker.status = netutil::parseStatusCode(worker.header);
        if (worker.status != 200) {
            worker.contentLength = 0;
            worker.length = 0;
            return true;
        }
        std::string value;
        worker.contentLength = netutil::findHeader(worker.header, "Content-Length", value)
                                   ? netutil::parseContentLength(value)
                                   : -1;
        // The announced length is the only sign of a complete body, so a 200 reply without one, or
        // with 0, is refused.
        if (worker.contentLength <= 0) {
            engine::log(engine::LogLevel::Warning, "resource centre: %s: no usable Content-Length",
                        worker.name.c_str());
            return false;
        }
        if (!netutil::makeDirectoriesFor(config.localDirectory, worker.name)) return false;
        worker.file = std::make_unique<engine::AtomicFileWriter>(config.localDirectory + worker.name, 0644);
        if (!worker.file->good()) return false;
        MD5Init(&worker.digest);
    }
    if (worker.status != 200) return true;
    std::size_t body = length - bodyStart;
    // Takes no more than was announced: with a length of 1500 and 1024 bytes already stored, a
    // block of 1024 gives only 476.
    body = static_cast<std::size_t>(
        std::min<int64_t>(static_cast<int64_t>(body), worker.contentLength - worker.length));
    if (body) {
        MD5Update(&worker.digest, reinterpret_cast<const unsigned char*>(data + bodyStart), body);
        if (!worker.file->write(data + bodyStart, body)) return false;
        worker.length += static_cast<int64_t>(body);
    }
    return true;
}

// Counts in two places: statusMap_ decides when tick() gives up a waiting load, and
// failedAttempts_ when needsFetch() stops offering the name.
void QFResourceCenter::countFailure(const std::string& name) {
    {
        std::lock_guard<std::mutex> lockB(lockB_);
        auto status = statusMap_.find(name);
        if (status != statusMap_.end()) --status->second;
        std::lock_guard<std::mutex> lockA(lockA_);
        ++failedAttempts_[name];
    }
    if (name == kManifestName && getState() == kFetchingManifest) {
        // Background work goes on; the manifest is asked for again after the idle threshold.
        engine::log(engine::LogLevel::Warning, "resource centre: %s could not be fetched", kManifestName);
        idlePasses_ = 0;
        setState(kReady);
    }
}

void QFResourceCenter::failWorker(Worker& worker) {
    if (worker.socket >= 0) ::close(worker.socket);
    worker.socket = -1;
    // The writer goes without commit(), so the existing local file stays in place.
    worker.file.reset();
    worker.done = true;
    countFailure(worker.name);
}

// Decides whether a finished reply counts. New content has to match the manifest before it
// replaces the local file, and the results are then published for tick() and needsFetch().
void QFResourceCenter::finishWorker(Worker& worker, const Config& config) {
    bool success = worker.headerDone && worker.length == worker.contentLength &&
                   (worker.status == 200 || worker.status == 304);
    std::string digest;
    if (success && worker.status == 200 && worker.length > 0) {
        unsigned char bytes[16];
        MD5Final(bytes, &worker.digest);
        digest = md5HexOfDigest(bytes);
        // The manifest is not checked against itself. For other files, a name the manifest does
        // not list has an empty expected digest, so its new content is refused.
        if (worker.name != kManifestName) {
            std::string expected;
            {
                std::lock_guard<std::mutex> lock(lockA_);
                auto found = manifest_.find(worker.name);
                if (found != manifest_.end()) expected = found->second;
            }
            if (digest != expected) {
                engine::log(engine::LogLevel::Warning,
                            "resource centre: %s does not match the manifest, kept the old copy",
                            worker.name.c_str());
                success = false;
            }
        }
        if (success && !worker.file->commit()) success = false;
    }
    worker.file.reset();
    if (worker.socket >= 0) ::close(worker.socket);
    worker.socket = -1;
    worker.done = true;
    if (!success) {
        countFailure(worker.name);
        return;
    }

    const std::string path = config.localDirectory + worker.name;
    // After a 304 nothing was received, so the digest is taken from the file on disk.
    if (digest.empty()) digest = file_md5(path);
    {
        // Both locks are held so that the status becomes visible together with the digest and the
        // texture to drop.
        std::lock_guard<std::mutex> lockB(lockB_);
        std::lock_guard<std::mutex> lockA(lockA_);
        digestCache_[worker.name] = digest;
        manifest_[worker.name] = digest;
        failedAttempts_.erase(worker.name);
        urgentList_.erase(std::remove(urgentList_.begin(), urgentList_.end(), worker.name),
                          urgentList_.end());
        // Only a 200 brought new content; after a 304 the cached texture still fits the file.
        if (worker.status == 200) texturesToDrop_.push_back(path);
        auto status = statusMap_.find(worker.name);
        if (status != statusMap_.end()) status->second = worker.status;
    }
    // Called after both locks are released, because readManifest() takes lockA_. A 304 gets here
    // too, so an unchanged manifest is read again from the local copy.
    if (worker.completion) worker.completion(path);
}

// Returns false at once, without waiting, when no connection is open; a timeout or a poll error
// also gives false. It reads workers_ without a lock, so no pass may run at the same time.
bool QFResourceCenter::waitForActivity(int milliseconds) const {
    std::vector<pollfd> sockets;
    for (const Worker& worker : workers_) {
        if (worker.busy && worker.socket >= 0) sockets.push_back({worker.socket, POLLIN, 0});
    }
    if (sockets.empty()) return false;
    return ::poll(sockets.data(), sockets.size(), milliseconds) > 0;
}
