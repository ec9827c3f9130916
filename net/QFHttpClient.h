#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/base/Object.h"
#include "engine/platform/FileUtils.h"
#include "util/QFNotificationCenter.h"

// One download of QFHttpClient into the writable directory.
class QFResource {
public:
    enum State { kWaiting = 0, kReceiving = 1, kCompleted = 2, kFailed = 4 };

    QFResource() = default;
    ~QFResource();
    QFResource(const QFResource&) = delete;
    QFResource& operator=(const QFResource&) = delete;

    // Takes received bytes: false stops the download (the error road). The body goes to a temporary
    // file beside the local one and replaces it only when the download completes.
    bool addData(const char* data, std::size_t length);
    // Writable directory + local file name.
    std::string localPath() const;
    // True once the reply needs no more bytes (a 304, or the whole announced body).
    bool isFinished() const { return headerParsed && (statusCode == 304 || expected == 0); }
    void closeConnection();

    std::string url;
    std::string key;
    std::string fileName;
    std::string host;
    int port = 80;
    bool portNamed = false;
    std::string path;
    int socket = -1;
    std::unique_ptr<engine::AtomicFileWriter> file;
    int state = kWaiting;
    bool stopOnError = false;
    bool headerParsed = false;
    int delay = 0;
    int errorCount = 0;
    std::string header;
    int statusCode = 0;
    int64_t expected = 0;
};

// Downloads files into the writable directory with conditional GET requests, on up to five
// non-blocking connections driven by the scheduler. Main thread only.
class QFHttpClient : public engine::Object {
public:
    static constexpr int kMaxActive = 5;
    static constexpr int kRetryDelayPasses = 200;
    static constexpr int kMaxErrors = 4;
    static constexpr const char* kNetworkError = "NETWORKERROR";

    using Observer = std::function<void(int index, std::string path)>;

    static QFHttpClient* shareQFHttpClient();
    // Drops the instance (tests).
    static void destroyInstance();

    QFHttpClient() = default;
    ~QFHttpClient() override;

    // update every 0.05 s on the director's scheduler.
    void start();
    // Unschedules and closes every download that is receiving (back to waiting, error count 0).
    void stop();
    bool isRunning() const { return running_; }

    // A leading "http://" is dropped. The key (and notification name) is `name`, or the url without
    // one; the local file is `fileName`, or `name`. Addresses with control characters and file names
    // that would leave the writable directory are refused.
    void addResource(const std::string& url, const std::string& name, const std::string& fileName,
                     bool stopOnError, bool reload);
    QFResource* getResource(const std::string& key) const;

    int addCompletedObserver(const std::string& name, Observer observer);
    void removeCompletedObserver(const std::string& name, int index);
    void removeCompletedObservers(const std::string& name);
    int addNetworkErrorObserver(Observer observer);
    void removeNetworkErrorObserver(int index);
    void removeNetworkErrorObservers();

    // One pass: receives on the open connections, then starts waiting downloads.
    void update(float dt);
    // Waits up to `milliseconds` for one of the open connections to have something to read (tests and
    // benchmarks drive the passes by hand); false when none did.
    bool waitForActivity(int milliseconds) const;

private:
    struct Post {
        std::string name;
        std::string path;
    };
    void startDownload(QFResource& download, std::vector<Post>& posts);
    void fail(QFResource& download, std::vector<Post>& posts);
    void complete(QFResource& download, std::vector<Post>& posts);

    std::map<std::string, std::unique_ptr<QFResource>> resources_;
    bool running_ = false;
    QFNotificationCenter notifications_;
};
