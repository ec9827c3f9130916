#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/base/Object.h"
#include "pvp/codec/CodecBuffer.h"
#include "pvp/model/GameObject.h"
#include "util/QFNotificationCenter.h"

// The PvP match server link: one TCP connection, polled by the scheduler 60 times a second on the
// main thread. Frames are a codec integer length and one encoded model::Command; every received
// command goes to the observers of its name. Failures are retried (an error limit of 3 with
// 200-tick waits) before "NETWORKERROR" is posted.
//
// The owner creates it with new (count 1), stops it and releases it. Observers may stop the client,
// restart it or release its owner while they run: the client keeps itself alive for each tick.
class QFNetClient : public engine::Object {
public:
    enum State { CONNECTED = 1, STOPPED = 2, CONNECTING = 3 };

    static constexpr float kTickInterval = 0.016666668f;
    static constexpr int kRetryTicks = 200;
    static constexpr int kReadBytes = 1024;
    // The most a 3-byte length holds. Above every body the codec writes, so no valid frame is
    // refused, and it bounds what the receive buffer holds to the cap plus one read.
    static constexpr int kMaxFrameBytes = (1 << 20) - 1;
    // Seconds a connect may take; the setting overrides it when the client is made.
    static constexpr float kDefaultConnectTimeout = 5.0f;
    static constexpr const char* kConnectTimeoutSetting = "RILO_PVP_CONNECT_TIMEOUT";

    using CommandObserver = std::function<void(int, std::shared_ptr<model::GameObject>)>;
    using IndexObserver = std::function<void(int)>;

    QFNetClient(const std::string& key, const std::string& host, int port);
    ~QFNetClient() override;

    // Only when stopped: schedules the tick and makes the first connect attempt before returning.
    void start();
    // Unschedules, closes the socket; the error count and the wait stay as they are.
    void stop();
    // Frames and sends one command; false (and nothing sent) unless connected or when the payload
    // cannot be encoded. A send that reaches the socket raises the message counter, failed or not.
    bool send(const std::string& command, std::shared_ptr<model::GameObject> payload);
    // One scheduler tick: a connect attempt, or one read with the dispatch of every whole frame.
    void update();
    // Counts one failure: closes the socket, waits 200 ticks, gives up after the 4th in a row.
    void markError();
    // Drops every observer; commands older than the counter are dropped from now on.
    void reset();

    int addCommandObserver(const std::string& command, CommandObserver observer);
    // -1 drops every observer of the name.
    void removeCommandObserver(const std::string& command, int index);
    int addNetworkErrorObserver(IndexObserver observer);
    void removeNetworkErrorObserver(int index);
    int addConnectedObserver(IndexObserver observer);
    void removeConnectedObserver(int index);

    void setConnectTimeout(float seconds) { connectTimeout_ = seconds; }
    float getConnectTimeout() const { return connectTimeout_; }

    int getState() const { return state_; }
    int getSocket() const { return socket_; }
    const std::string& getKey() const { return key_; }
    int getMessageCounter() const { return mid_; }
    int getMidAtConnect() const { return midAtConnect_; }
    int getErrorCount() const { return errorCount_; }
    int getWaitTicks() const { return waitTicks_; }
    int bufferedBytes() const { return buffer_.position; }
    int bufferCapacity() const { return buffer_.capacity; }

private:
    void onTick(float dt);
    void connectAttempt();
    void receive();
    void closeSocket();

    std::string host_;
    int port_;
    int socket_ = -1;
    int state_ = 0;
    std::string key_;
    int mid_ = 0;
    int midAtConnect_ = 0;
    int errorLimit_ = 3;
    int errorCount_ = 0;
    int waitTicks_ = 0;
    CodecOutputBuffer buffer_;
    QFNotificationCenter observers_;
    float connectTimeout_ = kDefaultConnectTimeout;
    // Which connection the socket belongs to, so that a dispatch stops when an observer replaced it.
    unsigned connection_ = 0;
    // The current connection has delivered bytes: only then does a receive tick clear the error count.
    bool delivered_ = false;
};
