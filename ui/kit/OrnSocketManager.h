#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "engine/base/Object.h"
#include "net/OrnQueue.h"

namespace orn {

enum socketErrorTypeEnum {
    kSocketErrorNone = 0,
    kSocketErrorConnect = 1,
    kSocketErrorReceive = 2,
    kSocketErrorSend = 3
};

// Enciphered, length-prefixed text messages over TCP on two worker threads: each frame is four
// decimal digits (the payload length) and the payload, the text enciphered over whole words with the
// socket key. The workers move bytes only: they touch no engine object and read nothing of GameData
// but its atomic network-error flag. Nothing in the game uses it yet.
class OrnSocketManager : public engine::Object {
public:
    // The header cannot state more.
    static constexpr std::size_t kMaxMessageBytes = 9999;
    static constexpr std::size_t kReadBytes = 8092;
    // Bound of the connect and of each blocking send.
    static constexpr long kConnectTimeoutSeconds = 5;

    // Made on first use (main thread), with both threads started; registers its shutdown step.
    static OrnSocketManager* instance();
    // Stops and joins both threads, closes the connection and drops the instance.
    static void shutdown();

    // 0 connected; -1 "Socket creation"; -2 "Connection error". Closes any connection first.
    int connectionToSocket(const std::string& host, int port);
    // byCaller 0: the caller's close, after which errors are no longer recorded.
    void closeConnection(int byCaller);
    void onSocketError(int code);
    void clearAllReqAndResp();
    // Main thread: the sending thread connects to GameData's PvP address, copied now.
    void requestConnection();

    // A frame of the text, or false (with a log line) when it is too long for the header.
    static bool frameMessage(const std::string& text, std::string& frame);

    bool isConnected() const { return connected_; }
    int lastError() const { return error_; }
    OrnQueue<std::string>& requestQueue() { return requests_; }
    OrnQueue<std::string>& responseQueue() { return responses_; }

private:
    OrnSocketManager();
    ~OrnSocketManager() override;
    void start();
    void stop();
    void sendLoop();
    void receiveLoop();
    // Sleeps up to 1 s, or less when shutting down.
    void idle();
    // Cuts every whole frame out of the buffer; false when a header is malformed.
    bool takeFrames(std::string& buffer);
    void closeLocked();

    static constexpr unsigned kThreadCount = 1;

    OrnQueue<std::string> requests_;
    OrnQueue<std::string> responses_;
    std::thread sender_;
    std::thread receiver_;
    std::atomic<bool> running_{false};
    std::atomic<bool> connected_{false};
    std::atomic<int> error_{kSocketErrorNone};
    std::atomic<bool> connectRequested_{false};
    std::atomic<bool> closedByCaller_{false};
    const std::atomic<bool>* networkError_;

    // Guards the descriptor, its generation and the requested address.
    std::mutex mutex_;
    std::condition_variable wake_;
    int fd_ = -1;
    unsigned generation_ = 0;  // changes whenever the descriptor does
    std::string requestedHost_;
    int requestedPort_ = 0;
};

}  // namespace orn
