/*
 * Downloads files over HTTP into the writable directory, driven by a scheduled update() on a map
 * of downloads by key. Each pass reads one block from every receiving download, starts waiting
 * ones while there is room, and finally notifies observers. A download goes from waiting to
 * receiving and then to completed, or back to waiting after an error until its tries are used up.
 * Results are gathered in a list during the pass, and errors that concern the whole network stop
 * the client.
 */
#include "net/QFHttpClient.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "net/FileMd5.h"
#include "net/NetUtil.h"

namespace {

QFHttpClient* g_client = nullptr;

// The most one download takes per pass. With a pass each 0.05 seconds that is about 200 KB a
// second for each download.
constexpr std::size_t kReceiveBlock = 10240;

}  // namespace

// --- QFResource ---

QFResource::~QFResource() {
    closeConnection();
}

void QFResource::closeConnection() {
    if (socket >= 0) ::close(socket);
    socket = -1;
    // An unfinished body never reaches the local file.
    file.reset();
}

std::string QFResource::localPath() const {
    return engine::FileUtils::getInstance().getWritablePath() + fileName;
}

// Collects the header over as many blocks as it needs, then writes body bytes and counts them off
// expected. False makes the caller fail the download.
bool QFResource::addData(const char* data, std::size_t length) {
    std::size_t bodyStart = 0;
    if (!headerParsed) {
        const netutil::HeaderProgress progress = netutil::takeHeader(header, data, length, bodyStart);
        if (progress == netutil::HeaderProgress::TooLong) {
            engine::log(engine::LogLevel::Warning, "download %s: reply header too long", key.c_str());
            return false;
        }
        if (progress == netutil::HeaderProgress::More) return true;
        headerParsed = true;
        statusCode = netutil::parseStatusCode(header);
        // The server says the local copy is current: no writer is opened, so that file stays as it
        // is and complete() has nothing to commit.
        if (statusCode == 304) {
            expected = 0;
            return true;
        }
        if (statusCode != 200) {
            engine::log(engine::LogLevel::Warning, "download %s: status %d", key.c_str(), statusCode);
            return false;
        }
        std::string value;
        const int64_t announced =
            netutil::findHeader(header, "Content-Length", value) ? netutil::parseContentLength(value) : -1;
        // A missing, malformed or zero length is refused, because expected is what tells a whole
        // body from a connection closed early.
        if (announced <= 0) {
            engine::log(engine::LogLevel::Warning, "download %s: no usable Content-Length", key.c_str());
            return false;
        }
        expected = announced;
        file = std::make_unique<engine::AtomicFileWriter>(localPath(), 0644);
        if (!file->good()) {
            engine::log(engine::LogLevel::Warning, "download %s: cannot write %s", key.c_str(),
                        fileName.c_str());
            file.reset();
            return false;
        }
    }
    if (statusCode == 304) return true;
    std::size_t body = length - bodyStart;
    // Bytes past the announced length are dropped. With 300 expected, a 1000-byte block whose body
    // starts at 200 offers 800 bytes; 300 are written and expected becomes 0.
    if (static_cast<int64_t>(body) > expected) body = static_cast<std::size_t>(expected);
    if (body && !file->write(data + bodyStart, body)) return false;
    expected -= static_cast<int64_t>(body);
    return true;
}

// --- QFHttpClient ---

QFHttpClient* QFHttpClient::shareQFHttpClient() {
    if (!g_client) g_client = new QFHttpClient();
    return g_client;
}

void QFHttpClient::destroyInstance() {
    if (!g_client) return;
    // Stopping comes first so that the scheduler no longer calls update() on the object being
    // released.
    g_client->stop();
    g_client->release();
    g_client = nullptr;
}

QFHttpClient::~QFHttpClient() = default;

void QFHttpClient::start() {
    engine::Director::getInstance()->getScheduler()->scheduleSelector(schedule_selector(QFHttpClient::update),
                                                                      this, 0.05f, false);
    running_ = true;
}

// Puts running downloads back to waiting, so a later start() fetches them from the beginning. It
// is also called from inside update()'s loops, which is possible because it changes entries but
// never adds or removes any.
void QFHttpClient::stop() {
    engine::Director::getInstance()->getScheduler()->unscheduleSelector(
        schedule_selector(QFHttpClient::update), this);
    running_ = false;
    for (auto& entry : resources_) {
        QFResource& download = *entry.second;
        if (download.state != QFResource::kReceiving) continue;
        download.closeConnection();
        download.state = QFResource::kWaiting;
        download.errorCount = 0;
    }
}

void QFHttpClient::addResource(const std::string& url, const std::string& name, const std::string& fileName,
                               bool stopOnError, bool reload) {
    std::string address = url;
    if (address.compare(0, 7, "http://") == 0) address.erase(0, 7);
    const std::string key = name.empty() ? address : name;
    const std::string localName = fileName.empty() ? name : fileName;

    // The slash separates host from path, and the address goes straight into the request text, so
    // control characters cannot be let in.
    const std::size_t slash = address.find('/');
    if (slash == std::string::npos || netutil::hasControlCharacters(address)) {
        engine::log(engine::LogLevel::Warning, "download %s: address refused", key.c_str());
        return;
    }
    // The name is appended to the writable path and must not lead out of it.
    if (!netutil::isSafeRelativeName(localName)) {
        engine::log(engine::LogLevel::Warning, "download %s: local name refused", key.c_str());
        return;
    }

    auto found = resources_.find(key);
    if (found != resources_.end()) {
        const int state = found->second->state;
        // A queued or running download is left alone; replacing it would cut its connection. A
        // failed one falls through and is replaced with a fresh error count.
        if (state == QFResource::kWaiting || state == QFResource::kReceiving) return;
        if (state == QFResource::kCompleted && !reload) return;
    }

    auto download = std::make_unique<QFResource>();
    download->url = address;
    download->key = key;
    download->fileName = localName;
    download->stopOnError = stopOnError;
    download->host = address.substr(0, slash);
    download->path = address.substr(slash);
    const std::size_t colon = download->host.find(':');
    if (colon != std::string::npos) {
        download->port = std::atoi(download->host.c_str() + colon + 1);
        // Remembered so that the HOST header repeats the port only when the address named one.
        download->portNamed = true;
        download->host.resize(colon);
    }
    netutil::makeDirectoriesFor(engine::FileUtils::getInstance().getWritablePath(), localName);
    resources_[key] = std::move(download);
}

// The map keeps ownership: the pointer dies when addResource() replaces that key.
QFResource* QFHttpClient::getResource(const std::string& key) const {
    auto found = resources_.find(key);
    return found == resources_.end() ? nullptr : found->second.get();
}

// The name is a download's key. The observer receives the local path on success and an empty
// string when the download has failed for good.
int QFHttpClient::addCompletedObserver(const std::string& name, Observer observer) {
    return notifications_.addObserver<std::string>(name, std::move(observer));
}

void QFHttpClient::removeCompletedObserver(const std::string& name, int index) {
    notifications_.removeObserver(name, index);
}

void QFHttpClient::removeCompletedObservers(const std::string& name) {
    notifications_.removeObserver(name);
}

int QFHttpClient::addNetworkErrorObserver(Observer observer) {
    return addCompletedObserver(kNetworkError, std::move(observer));
}

void QFHttpClient::removeNetworkErrorObserver(int index) {
    removeCompletedObserver(kNetworkError, index);
}

void QFHttpClient::removeNetworkErrorObservers() {
    removeCompletedObservers(kNetworkError);
}

void QFHttpClient::complete(QFResource& download, std::vector<Post>& posts) {
    // A failed commit counts as a download error and is retried like one.
    if (download.file && !download.file->commit()) {
        fail(download, posts);
        return;
    }
    download.file.reset();
    download.closeConnection();
    download.state = QFResource::kCompleted;
    download.errorCount = 0;
    posts.push_back({download.key, download.localPath()});
}

// Counts the error and queues a retry after a pause. The error that reaches kMaxErrors either
// stops the whole client or marks just this download as failed, depending on stopOnError.
void QFHttpClient::fail(QFResource& download, std::vector<Post>& posts) {
    download.closeConnection();
    download.state = QFResource::kWaiting;
    if (++download.errorCount < kMaxErrors) {
        download.delay = kRetryDelayPasses;
        return;
    }
    if (download.stopOnError) {
        stop();
        // stop() resets counts of receiving downloads only, and this one is already waiting, so
        // its count is cleared here to give it a full set of tries after the next start().
        download.errorCount = 0;
        posts.push_back({kNetworkError, download.key});
    } else {
        download.state = QFResource::kFailed;
        posts.push_back({download.key, std::string()});
    }
}

void QFHttpClient::startDownload(QFResource& download, std::vector<Post>& posts) {
    // A retry uses the same object, so what the last reply left must go before new bytes are
    // parsed.
    download.header.clear();
    download.headerParsed = false;
    download.statusCode = 0;
    download.expected = 0;
    netutil::ConnectError error = netutil::ConnectError::None;
    download.socket = netutil::connectTcp(download.host, std::to_string(download.port), 0, 0, &error);
    // An unresolved host is treated as a network failure: the client stops, no error is counted
    // and the download stays waiting.
    if (error == netutil::ConnectError::Resolve) {
        stop();
        posts.push_back({kNetworkError, "Connect error"});
        return;
    }
    if (download.socket < 0 || !netutil::setNonBlocking(download.socket)) {
        fail(download, posts);
        return;
    }
    download.state = QFResource::kReceiving;
    std::string request =
        "GET " + download.path + " HTTP/1.1\r\nConnection: Close\r\nUser-Agent: Mozilla/4.0\r\n";
    // The digest of the existing file lets the server answer 304 instead of sending the same
    // content again.
    const std::string digest = file_md5(download.localPath());
    if (!digest.empty()) request += "If-None-Match: " + digest + "\r\n";
    request += "HOST: " + download.host;
    if (download.portNamed) request += ":" + std::to_string(download.port);
    request += "\r\n\r\n";
    if (!netutil::sendAll(download.socket, request.data(), request.size())) fail(download, posts);
}

void QFHttpClient::update(float) {
    std::vector<Post> posts;
    char block[kReceiveBlock];
    for (auto& entry : resources_) {
        QFResource& download = *entry.second;
        if (download.state != QFResource::kReceiving) continue;
        const ssize_t got = ::recv(download.socket, block, sizeof block, MSG_DONTWAIT);
        if (got == 0) {
            // The server closed: that completes the download only when nothing more was due.
            if (download.isFinished()) {
                complete(download, posts);
            } else {
                engine::log(engine::LogLevel::Warning, "download %s: connection closed early",
                            download.key.c_str());
                fail(download, posts);
            }
        } else if (got < 0) {
            // These codes mean that no data is there yet or the call was interrupted; the next
            // pass tries again.
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) fail(download, posts);
        } else if (!download.addData(block, static_cast<std::size_t>(got))) {
            fail(download, posts);
        } else if (download.isFinished()) {
            complete(download, posts);
        }
    }

    // Counted after the reads, so places freed in this pass can be filled at once.
    int active = 0;
    for (const auto& entry : resources_) {
        if (entry.second->state == QFResource::kReceiving) ++active;
    }
    for (auto& entry : resources_) {
        // running_ is tested each time round because startDownload() or fail() may have stopped
        // the client.
        if (active >= kMaxActive || !running_) break;
        QFResource& download = *entry.second;
        if (download.state != QFResource::kWaiting) continue;
        // A delay of 3 skips three visits, going to 2, 1 and 0; the fourth starts the download.
        // That last test leaves -1, which the next line sets back to 0.
        if (download.delay-- >= 1) continue;
        download.delay = 0;
        startDownload(download, posts);
        if (download.state == QFResource::kReceiving) ++active;
    }

    // Posted after the loops because an observer may call addResource(), which changes the map
    // they walk.
    for (const Post& post : posts) notifications_.postNotification(post.name, post.path);
}

// Waits until a receiving socket has something to report, without reading it; update() does that.
// With no such socket it returns at once, and a time-out or a poll error also gives false.
bool QFHttpClient::waitForActivity(int milliseconds) const {
    std::vector<pollfd> sockets;
    for (const auto& entry : resources_) {
        if (entry.second->state == QFResource::kReceiving && entry.second->socket >= 0)
            sockets.push_back({entry.second->socket, POLLIN, 0});
    }
    if (sockets.empty()) return false;
    return ::poll(sockets.data(), sockets.size(), milliseconds) > 0;
}
