/*
 * Runs HTTP requests on one worker thread and hands each response back on the main thread.
 * HttpClient::send files the request in Pending under a fresh id, copies what the transfer needs
 * into a Job and gives that to the Worker. The worker drives its transfers through one libcurl
 * multi handle, and finish turns a completed transfer into an Outcome, which postDelivery puts on
 * the main-thread queue. There deliver matches the id to its entry, builds the HttpResponse and
 * calls the target's selector. Only ids and plain data cross between the threads, so the reference
 * counts of engine objects are touched by the main thread alone.
 */
#include "engine/platform/HttpClient.h"

#include <curl/curl.h>

#include <atomic>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "engine/base/Log.h"
#include "engine/core/MainThreadQueue.h"

namespace engine {

HttpResponse::HttpResponse(HttpRequest* request, bool succeeded, long code, std::vector<char> body,
                           std::string error)
    : request_(request),
      succeeded_(succeeded),
      code_(code),
      body_(std::move(body)),
      error_(std::move(error)) {}

// What one exchange produced, before any HttpResponse exists. A 404 still counts as transferred
// here; deliver is where the status decides success.
struct HttpClient::Outcome {
    bool transferred = false;  // the exchange completed (whatever the status)
    long code = 0;
    std::vector<char> body;
    std::string error;
};

// Requests awaiting a response, keyed by the id that travels with the job. An entry keeps both the
// request and its target retained until deliver takes it out.
struct HttpClient::Pending {
    struct Entry {
        Retained<HttpRequest> request;
        Retained<Object> target;
    };
    std::map<std::uint64_t, Entry> entries;
};

namespace {

// Owns its strings and body, so the caller may change or release the HttpRequest while the
// transfer runs.
struct Job {
    std::uint64_t id = 0;
    std::string url;
    bool post = false;
    std::vector<std::string> headers;
    std::vector<char> body;
    long connectTimeoutMs = 0;
    long requestTimeoutMs = 0;
};

// The negated comparison also catches NaN, which gives 1 ms like zero and negative values, because
// libcurl reads a time-out of 0 as its default rather than as "at once". Values above one day are
// capped before the cast, which keeps huge doubles out of a long. Example: 2.5 gives 2500.
long toMilliseconds(double seconds) {
    if (!(seconds > 0.0)) return 1;
    return seconds > 86400.0 ? 86400000L : static_cast<long>(seconds * 1000.0);
}

// The explicit length 3 is what puts the NUL in the searched set; as a plain C string the literal
// would end before it.
bool hasLineBreakOrNul(const std::string& text) {
    return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

bool startsWithNoCase(const std::string& text, const char* prefix) {
    for (std::size_t i = 0; prefix[i]; ++i) {
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

// Why a request may not go out, or "" when it may.
std::string refusal(const HttpRequest& request) {
    const std::string& url = request.getUrl();
    if (!startsWithNoCase(url, "http://") && !startsWithNoCase(url, "https://")) {
        return "only http:// and https:// addresses are allowed";
    }
    if (hasLineBreakOrNul(url)) return "line break in the address";
    for (const auto& header : request.getHeaders()) {
        if (hasLineBreakOrNul(header)) return "line break in a header";
    }
    if (request.getRequestData().size() > HttpClient::kMaxBodySize) return "request body too large";
    return std::string();
}

// libcurl's global set-up has to come before its other calls and happen once, even when a client
// is destroyed and a new one made.
void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

// The worker thread and its transfers. Nothing here touches engine objects: jobs are plain copies
// made on the main thread, and outcomes go back through the main-thread queue.
struct HttpClient::Worker {
    // libcurl keeps raw pointers into this struct (write data, error buffer, POST body), so it
    // lives behind a unique_ptr and must stay at one address until its handle is removed.
    struct Transfer {
        Job job;
        CURL* easy = nullptr;
        curl_slist* headers = nullptr;
        std::vector<char> received;
        bool tooLarge = false;
        char error[CURL_ERROR_SIZE] = {};
    };

    // The thread starts last, from the constructor body, because run uses the multi handle, the
    // mutex and the queue at once.
    explicit Worker(std::weak_ptr<Pending> pending) : pending_(std::move(pending)) {
        initCurlOnce();
        multi_ = curl_multi_init();
        thread_ = std::thread([this] { run(); });
    }

    // The order matters: the flag is set under the lock, the wake-up ends a waiting poll, and the
    // multi handle is destroyed only after the joined thread has detached its transfers from it.
    ~Worker() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        curl_multi_wakeup(multi_);
        thread_.join();
        curl_multi_cleanup(multi_);
    }

    void submit(Job job) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queued_.push_back(std::move(job));
        }
        // A wake-up that arrives while the worker is not polling makes its next poll return at
        // once, so a job queued just before the poll does not wait out the interval.
        curl_multi_wakeup(multi_);
    }

    // Returning fewer bytes than were offered makes libcurl abort with a general write error; the
    // tooLarge flag lets finish report the real cause. A body of exactly kMaxBodySize is accepted,
    // one byte more is not.
    static std::size_t onData(char* data, std::size_t size, std::size_t count, void* user) {
        auto* transfer = static_cast<Transfer*>(user);
        std::size_t bytes = size * count;
        if (transfer->received.size() + bytes > kMaxBodySize) {
            transfer->tooLarge = true;
            return 0;  // aborts the transfer
        }
        transfer->received.insert(transfer->received.end(), data, data + bytes);
        return bytes;
    }

    void start(Job job) {
        auto transfer = std::make_unique<Transfer>();
        transfer->job = std::move(job);
        CURL* easy = curl_easy_init();
        transfer->easy = easy;
        // Options below must point into the transfer's own copy, since the parameter has been
        // moved from.
        const Job& j = transfer->job;
        curl_easy_setopt(easy, CURLOPT_URL, j.url.c_str());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        // A 3xx answer therefore arrives as an ordinary completed exchange, which deliver reports
        // as a failure with that status.
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(easy, CURLOPT_PROXY, "");
        // Keeps libcurl from using signals for time-outs, which does not work in a program with
        // several threads.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, j.connectTimeoutMs);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, j.requestTimeoutMs);
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxBodySize));
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Worker::onData);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->error);
        curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
        // The size is passed explicitly because the body may hold NUL bytes. libcurl does not copy
        // the body, so it has to outlive the transfer. An empty vector may have a null data
        // pointer, which would make libcurl ask a read callback for the body.
        if (j.post) {
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(j.body.size()));
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, j.body.empty() ? "" : j.body.data());
        }
        for (const auto& line : j.headers)
            transfer->headers = curl_slist_append(transfer->headers, line.c_str());
        // No "Expect: 100-continue" round trip before larger bodies.
        transfer->headers = curl_slist_append(transfer->headers, "Expect:");
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);
        curl_multi_add_handle(multi_, easy);
        transfers_[easy] = std::move(transfer);
    }

    // Takes the result by value because libcurl's message does not outlive the removal of its
    // handle. The id, error text and body are used before the erase destroys the transfer, and the
    // header list is freed only once the handle is detached.
    void finish(CURL* easy, CURLcode result) {
        auto found = transfers_.find(easy);
        if (found == transfers_.end()) return;
        Transfer& transfer = *found->second;
        Outcome outcome;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &outcome.code);
        outcome.transferred = result == CURLE_OK;
        // Tested first, since an abort by onData would otherwise show up as a write error.
        if (transfer.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
            outcome.error = "response body too large";
        } else if (result != CURLE_OK) {
            outcome.error = transfer.error[0] ? transfer.error : curl_easy_strerror(result);
        }
        // A partial body from a failed exchange is dropped with the transfer.
        if (outcome.transferred) outcome.body = std::move(transfer.received);
        postDelivery(pending_, transfer.job.id, std::move(outcome));
        curl_multi_remove_handle(multi_, easy);
        curl_slist_free_all(transfer.headers);
        curl_easy_cleanup(easy);
        transfers_.erase(found);
    }

    // Each round takes the new jobs, lets libcurl move data, collects finished transfers, then
    // waits. Swapping the queue out keeps the lock short, so submit on the main thread does not
    // wait for network work.
    void run() {
        for (;;) {
            std::deque<Job> jobs;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (stop_) break;
                jobs.swap(queued_);
            }
            for (auto& job : jobs) start(std::move(job));
            int running = 0;
            curl_multi_perform(multi_, &running);
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
                if (message->msg == CURLMSG_DONE) finish(message->easy_handle, message->data.result);
            }
            // Returns early on socket activity, a libcurl timer or a wake-up; one second is just
            // the longest wait.
            curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
        }
        // Shutting down: what is still running is dropped without a response.
        for (auto& entry : transfers_) {
            curl_multi_remove_handle(multi_, entry.first);
            curl_slist_free_all(entry.second->headers);
            curl_easy_cleanup(entry.first);
        }
        transfers_.clear();
    }

    std::weak_ptr<Pending> pending_;
    // While the thread runs, other threads may only call curl_multi_wakeup on this handle.
    CURLM* multi_ = nullptr;
    std::thread thread_;
    // Guards queued_ and stop_.
    std::mutex mutex_;
    std::deque<Job> queued_;
    bool stop_ = false;
    std::map<CURL*, std::unique_ptr<Transfer>> transfers_;  // worker thread only
};

HttpClient* HttpClient::instance_ = nullptr;

HttpClient* HttpClient::getInstance() {
    if (!instance_) instance_ = new HttpClient();
    return instance_;
}

void HttpClient::destroyInstance() {
    delete instance_;
    instance_ = nullptr;
}

HttpClient::HttpClient() : pending_(std::make_shared<Pending>()) {
    worker_ = std::make_unique<Worker>(pending_);
}

HttpClient::~HttpClient() {
    worker_.reset();  // joins the worker first, so nothing races the release below
    pending_.reset();
}

// Converted into the job by send, so requests already sent keep their old limit.
void HttpClient::setTimeoutForConnect(double seconds) {
    connectTimeout_ = seconds;
}

void HttpClient::setTimeoutForRead(double seconds) {
    requestTimeout_ = seconds;
}

std::size_t HttpClient::pendingCount() const {
    return pending_->entries.size();
}

// The entry is filed before the checks, so a refused request is answered by the same deliver path
// as a real transfer. Sending one request twice gives two ids and two responses.
void HttpClient::send(HttpRequest* request) {
    if (!request || !checkMainThread("HttpClient::send")) return;
    std::uint64_t id = nextId_++;
    // The target is fixed now, while the selector is read from the request at delivery.
    pending_->entries[id] = Pending::Entry{request, request->getTarget()};

    std::string refused = refusal(*request);
    if (!refused.empty()) {
        log(LogLevel::Warning, "HttpClient: request \"%s\" refused: %s", request->getTag().c_str(),
            refused.c_str());
        Outcome outcome;
        outcome.error = refused;
        postDelivery(pending_, id, std::move(outcome));
        return;
    }

    Job job;
    job.id = id;
    job.url = request->getUrl();
    job.post = request->getRequestType() == HttpRequest::Type::POST;
    job.headers = request->getHeaders();
    if (job.post) job.body = request->getRequestData();
    job.connectTimeoutMs = toMilliseconds(connectTimeout_);
    job.requestTimeoutMs = toMilliseconds(requestTimeout_);
    worker_->submit(std::move(job));
}

// Runs on either thread. The weak pointer ties the outcome to the client that sent it: a new
// client counts ids from 1 again, so without that test an old outcome could answer a new request.
// The shared_ptr makes a copy of the lambda cost a pointer, not a whole body.
void HttpClient::postDelivery(std::weak_ptr<Pending> pending, std::uint64_t id, Outcome outcome) {
    auto shared = std::make_shared<Outcome>(std::move(outcome));
    MainThreadQueue::shared().post([pending, id, shared] {
        // A client destroyed meanwhile has dropped its pending requests: nothing to deliver.
        if (pending.expired() || !instance_) return;
        instance_->deliver(id, std::move(*shared));
    });
}

void HttpClient::deliver(std::uint64_t id, Outcome outcome) {
    auto found = pending_->entries.find(id);
    if (found == pending_->entries.end()) return;
    // Moved out and erased before the callback, so the callback may send again and pendingCount no
    // longer includes this request; the local entry keeps request and target alive meanwhile.
    Pending::Entry entry = std::move(found->second);
    pending_->entries.erase(found);

    // 204 succeeds; 301 and 404 fail with text such as "HTTP status 404", but keep their code and
    // body.
    bool succeeded = outcome.transferred && outcome.code >= 200 && outcome.code < 300;
    if (outcome.transferred && !succeeded) outcome.error = "HTTP status " + std::to_string(outcome.code);
    if (!succeeded) {
        log(LogLevel::Info, "HttpClient: request \"%s\" failed: %s", entry.request->getTag().c_str(),
            outcome.error.c_str());
    }
    Retained<HttpResponse> response;
    {
        auto* made = new HttpResponse(entry.request.get(), succeeded, outcome.code, std::move(outcome.body),
                                      std::move(outcome.error));
        response.reset(made);
        made->release();  // the handle holds the only reference
    }
    SEL_HttpResponse selector = entry.request->getSelector();
    if (entry.target && selector) (entry.target.get()->*selector)(this, response.get());
}

}  // namespace engine
