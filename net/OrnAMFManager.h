#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/base/Object.h"
#include "net/OrnAMFCall.h"
#include "net/OrnQueue.h"
#include "net/RemoteCallHost.h"

namespace orn {

// The remote-call client: one worker sends queued calls one at a time; finished calls come back
// through the reply queue, which the main scene's tick drains into the gateway's reply handling.
//
// Calls cross threads as Wires (bytes only): the request is encoded on the main thread when the call is
// queued and the reply decoded there when it is delivered. Every queued call is delivered exactly
// once, as a reply or as a failure, unless the manager is shut down first.
class OrnAMFManager : public engine::Object {
public:
    static constexpr unsigned kQueueCapacityPerThread = 256;
    static constexpr const char* kNetworkSource = "remote-call";

    using Queue = OrnQueue<std::shared_ptr<OrnAMFCall::Wire>>;

    // What one pass of the worker did.
    enum class Pass { Idle, Waiting, Sent, Retrying, Dropped, Blocked };

    // The process-wide manager, made exactly once until shutdown; its worker starts with it.
    static OrnAMFManager* instance();
    // Stops and joins the worker and drops the manager with its queued calls (process exit, tests).
    static void shutdown();
    // Installed by the game state before the manager is made; the manager keeps the one it was made with.
    static void setHost(std::shared_ptr<RemoteCallHost> host);
    static std::shared_ptr<RemoteCallHost> getHost();

    OrnAMFManager(int threads, std::shared_ptr<RemoteCallHost> host);
    ~OrnAMFManager() override;

    // The queues, the running flag and, when asked, the worker threads. Tests run passes by hand.
    void init(bool startThreads = true);
    // Stops and joins the workers; queued calls stay undelivered.
    void stop();
    bool isRunning() const { return running_.load(); }

    // Main thread: queues the call (encoding its request). A call that cannot be encoded is delivered
    // as a failure by the next drain.
    void addCall(OrnAMFCall* call);
    // Main thread: delivers every finished call.
    void managerReadyResource();

    // One pass of the worker. Tests call it on their own thread with no worker started.
    Pass runPass();

    unsigned pendingRequests() const { return requests_->count(); }
    unsigned pendingReplies() const { return replies_->count(); }

private:
    void workerLoop();
    void sleepOneSecond();

    int threadCount_;
    std::shared_ptr<RemoteCallHost> host_;
    std::vector<std::thread> threads_;
    std::atomic<bool> running_{false};
    engine::Retained<Queue> requests_;
    engine::Retained<Queue> replies_;
    std::mutex sleepMutex_;
    std::condition_variable sleepWake_;

    // Worker side.
    std::shared_ptr<OrnAMFCall::Wire> current_;
    enum class Hold { None, FailurePosted, FlagSeen };
    Hold hold_ = Hold::None;

    // Main thread side: the calls whose wires are out, by id.
    std::map<uint64_t, engine::Retained<OrnAMFCall>> calls_;
    uint64_t nextId_ = 1;
};

}  // namespace orn
