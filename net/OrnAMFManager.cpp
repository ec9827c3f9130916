/*
 * Runs remote calls in the background and delivers their results on the main thread. addCall
 * encodes a call into a Wire and queues it; the worker sends one Wire at a time in runPass and
 * queues the outcome; managerReadyResource, which has to be called repeatedly, matches each
 * outcome to its call by id and passes it to the host. A blocking call that keeps failing stays
 * current and holds up later ones until the host's network flag has been raised and cleared.
 */
#include "net/OrnAMFManager.h"

#include <chrono>

#include "engine/base/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/platform/NotificationCenter.h"

namespace orn {

namespace {
std::mutex g_instanceMutex;
OrnAMFManager* g_instance = nullptr;
std::shared_ptr<RemoteCallHost> g_host;
}  // namespace

OrnAMFManager* OrnAMFManager::instance() {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (!g_instance) {
        // The host is taken once, here. A later setHost changes what getHost returns but not the
        // host of a manager that already exists.
        g_instance = new OrnAMFManager(1, g_host);
        g_instance->init(true);
    }
    return g_instance;
}

void OrnAMFManager::shutdown() {
    OrnAMFManager* manager = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_instanceMutex);
        // The pointer is taken out under the lock and released after it, so the lock is not held
        // while a destructor joins the worker.
        std::swap(manager, g_instance);
    }
    if (manager) manager->release();
}

void OrnAMFManager::setHost(std::shared_ptr<RemoteCallHost> host) {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    g_host = std::move(host);
}

std::shared_ptr<RemoteCallHost> OrnAMFManager::getHost() {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    return g_host;
}

OrnAMFManager::OrnAMFManager(int threads, std::shared_ptr<RemoteCallHost> host)
    : threadCount_(threads < 1 ? 1 : threads), host_(std::move(host)) {
    const unsigned capacity = static_cast<unsigned>(threadCount_) * kQueueCapacityPerThread;
    auto* requests = new Queue(capacity, true, true);
    auto* replies = new Queue(capacity, true, true);
    requests_.reset(requests);
    replies_.reset(replies);
    requests->release();
    replies->release();
}

OrnAMFManager::~OrnAMFManager() {
    stop();
}

void OrnAMFManager::init(bool startThreads) {
    if (running_.exchange(true)) return;
    if (!startThreads) return;
    for (int i = 0; i < threadCount_; ++i) threads_.emplace_back([this] { workerLoop(); });
}

void OrnAMFManager::stop() {
    if (running_.exchange(false)) {
        { std::lock_guard<std::mutex> lock(sleepMutex_); }
        sleepWake_.notify_all();
    }
    for (std::thread& thread : threads_) {
        if (thread.joinable()) thread.join();
    }
    threads_.clear();
}

void OrnAMFManager::sleepOneSecond() {
    std::unique_lock<std::mutex> lock(sleepMutex_);
    // Only stopping ends this wait early; addCall does not notify, so a new request may sit for up
    // to a second.
    sleepWake_.wait_for(lock, std::chrono::seconds(1), [this] { return !running_.load(); });
}

void OrnAMFManager::workerLoop() {
    while (running_.load()) {
        if (requests_->empty()) sleepOneSecond();
        if (!running_.load()) break;
        const Pass pass = runPass();
        if (pass == Pass::Waiting || pass == Pass::Blocked) sleepOneSecond();
    }
}

OrnAMFManager::Pass OrnAMFManager::runPass() {
    const bool blocked = host_ && host_->isNetworkBlocked();
    if (hold_ == Hold::FailurePosted) {
        // The failure is marked on the main thread; wait until the flag has been set and cleared.
        if (!blocked) return Pass::Waiting;
        hold_ = Hold::FlagSeen;
    }
    if (blocked) return Pass::Waiting;
    hold_ = Hold::None;

    // A call left from the last pass is sent again before a new one is taken, which keeps the
    // order of requests.
    if (!current_) *requests_ << current_;
    if (!current_) return Pass::Idle;

    if (OrnAMFCall::transport(*current_)) {
        current_->succeeded = true;
        replies_->addObject(std::move(current_));
        current_.reset();
        return Pass::Sent;
    }
    // The first failure makes the count 1 and the call is retried at once; the second makes it 2
    // and the call is dropped or, if blocking, held.
    if (++current_->retryCount < 2) return Pass::Retrying;
    if (!current_->blocking) {
        engine::log(engine::LogLevel::Warning, "remote call: dropped after its retry");
        current_->succeeded = false;
        replies_->addObject(std::move(current_));
        current_.reset();
        return Pass::Dropped;
    }
    // Starting again at 0 gives the held call two fresh attempts once the block clears.
    current_->retryCount = 0;
    hold_ = Hold::FailurePosted;
    std::shared_ptr<RemoteCallHost> host = host_;
    engine::MainThreadQueue::shared().post([host] {
        if (host) host->markNetworkFailure(kNetworkSource);
    });
    return Pass::Blocked;
}

void OrnAMFManager::addCall(OrnAMFCall* call) {
    if (!call || !engine::checkMainThread("OrnAMFManager::addCall")) return;
    std::shared_ptr<OrnAMFCall::Wire> wire = call->prepare(host_ ? host_->requestTimeout() : 30);
    const bool encoded = static_cast<bool>(wire);
    // A call that cannot be encoded skips the worker: an empty Wire, with succeeded false, goes
    // straight to the replies, so its failure is reported the same way as others.
    if (!wire) wire = std::make_shared<OrnAMFCall::Wire>();
    wire->id = nextId_++;
    calls_[wire->id] = call;
    call->state = OrnResource::kPending;
    if (encoded) {
        requests_->addObject(std::move(wire));
    } else {
        replies_->addObject(std::move(wire));
    }
}

void OrnAMFManager::managerReadyResource() {
    while (running_.load() && !replies_->empty()) {
        std::shared_ptr<OrnAMFCall::Wire> wire;
        *replies_ << wire;
        if (!wire) break;
        auto found = calls_.find(wire->id);
        if (found == calls_.end()) continue;
        engine::Retained<OrnAMFCall> call = found->second;
        // The entry is removed before the host is told, so a handler that adds another call does
        // not disturb this lookup; the local reference keeps the call alive meanwhile.
        calls_.erase(found);

        if (call->showWaiting)
            engine::NotificationCenter::getInstance().postNotification("NOTIFIC_CANCEL_WAITING");
        OrnASObject* reply = nullptr;
        if (wire->succeeded && call->takeReply(*wire)) {
            reply = call->getReplyValue();
            if (host_) host_->markNetworkRecovered(kNetworkSource);
        } else {
            call->state = OrnResource::kFailed;
        }
        if (host_)
            host_->handleServiceReply(call->getAction(), reply, call->liveSuccess(), call->liveFailure());
    }
}

}  // namespace orn
