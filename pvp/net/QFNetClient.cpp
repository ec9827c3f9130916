/*
 * Keeps one TCP link alive from a scheduler tick and turns its byte stream into notifications.
 * Each tick goes through update(), which either tries to connect or reads once and dispatches the
 * whole frames gathered in buffer_. Failed connects, reads and writes meet in markError(), which
 * arranges a wait or gives up; a host name that does not resolve stops the client without a retry.
 * send() and receive() share the counter mid_, which numbers outgoing commands and sorts out stale
 * incoming ones.
 */
#include "pvp/net/QFNetClient.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/platform/UserDefault.h"
#include "net/NetUtil.h"
#include "pvp/codec/CodecInput.h"
#include "pvp/codec/CodecOutput.h"
#include "pvp/model/Command.h"

namespace {

constexpr const char* kNetworkError = "NETWORKERROR";
constexpr const char* kConnected = "NETWORKCONNECTED";
// A length of more than three bytes is past the cap whatever it says.
constexpr int kMaxLengthBytes = 3;

engine::Scheduler* scheduler() {
    return engine::Director::getInstance()->getScheduler();
}

}  // namespace

QFNetClient::QFNetClient(const std::string& key, const std::string& host, int port)
    : host_(host), port_(port), key_(key) {
    const float configured =
        engine::UserDefault::getInstance().getFloatForKey(kConnectTimeoutSetting, kDefaultConnectTimeout);
    // No value means no limit to connectTcp; keep the default rather than block without end.
    connectTimeout_ = configured > 0 ? configured : kDefaultConnectTimeout;
    // start() acts only in STOPPED, and the initial 0 of state_ is not that.
    state_ = STOPPED;
}

QFNetClient::~QFNetClient() {
    closeSocket();
}

void QFNetClient::start() {
    if (state_ != STOPPED) return;
    scheduler()->scheduleSelector(schedule_selector(QFNetClient::onTick), this, kTickInterval, false);
    state_ = CONNECTING;
    update();
}

void QFNetClient::stop() {
    scheduler()->unscheduleSelector(schedule_selector(QFNetClient::onTick), this);
    state_ = STOPPED;
    closeSocket();
}

void QFNetClient::onTick(float /*dt*/) {
    update();
}

void QFNetClient::update() {
    // Observers run inside this call and may release the owner, and with it this client.
    engine::Retained<QFNetClient> self(this);
    if (state_ == CONNECTING) {
        connectAttempt();
    } else if (state_ == CONNECTED) {
        receive();
    }
}

void QFNetClient::connectAttempt() {
    // After a failure the tick that brings the wait down to 0 connects: from 200, the first 199
    // ticks return here. With the count cleared the wait is skipped, whatever waitTicks_ holds.
    if (errorCount_ > 0) {
        --waitTicks_;
        if (waitTicks_ > 0) return;
    }
    const float limit = connectTimeout_ > 0 ? connectTimeout_ : kDefaultConnectTimeout;
    const long seconds = static_cast<long>(limit);
    // A limit of 2.5 gives 2 seconds and 500000 microseconds; 5.0 gives 5 and 1. The minimum of 1
    // keeps a tiny limit from becoming zero in both parts, which would mean no limit.
    const long micros = std::max(1L, static_cast<long>(std::lround((limit - seconds) * 1e6f)));
    netutil::ConnectError error = netutil::ConnectError::None;
    const int fd = netutil::connectTcp(host_, std::to_string(port_), seconds, micros, &error);
    if (error == netutil::ConnectError::Resolve) {
        stop();
        observers_.postNotification(kNetworkError);
        return;
    }
    if (fd < 0) {
        markError();
        return;
    }
    // Stored before the next check, so markError() closes the descriptor if that check fails.
    socket_ = fd;
    if (!netutil::setNonBlocking(fd)) {
        markError();
        return;
    }
    state_ = CONNECTED;
    midAtConnect_ = mid_;
    // A frame cut off by the old link must not be joined to bytes from the new one.
    buffer_.position = 0;
    delivered_ = false;
    ++connection_;
    observers_.postNotification(kConnected);
}

void QFNetClient::receive() {
    const unsigned connection = connection_;
    char chunk[kReadBytes];
    const ssize_t got = ::recv(socket_, chunk, sizeof chunk, 0);
    // recv returns 0 when the peer has closed; EAGAIN, EWOULDBLOCK and EINTR only mean that
    // nothing was read on this tick.
    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        const bool delivered = delivered_;
        markError();
        // A link that worked is re-made at once; one that never delivered a byte waits like a
        // refused connect, so a server that accepts and closes cannot drive endless reconnects.
        if (delivered && state_ == CONNECTING && connection_ == connection) errorCount_ = 0;
        return;
    }
    if (got > 0) delivered_ = true;
    if (delivered_) errorCount_ = 0;
    if (got <= 0) return;
    buffer_.write(chunk, static_cast<int>(got), true);

    try {
        // The buffer is read afresh on every pass: an observer may have changed it.
        while (buffer_.position > 2) {
            // With three bytes in the window, running out of input means the length is too long,
            // not still on its way.
            CodecInputBuffer head(buffer_.data, std::min(buffer_.position, kMaxLengthBytes));
            int length = 0;
            try {
                length = head.readint(0);
            } catch (const IOException&) {
                length = -1;  // no end within three bytes: above the cap
            }
            if (length < 1 || length > kMaxFrameBytes) {
                markError();
                return;
            }
            const int lengthBytes = head.position;
            // With a 2-byte length saying 300, the frame is 302 bytes: at 310 buffered bytes it is
            // decoded and the last 8 move to the front; at 200 it waits for a later read.
            const int frameBytes = lengthBytes + length;
            if (buffer_.position < frameBytes) return;
            std::shared_ptr<model::Command> command =
                CodecInput::decode<model::Command>(buffer_.data, length, lengthBytes);
            // The frame leaves the buffer before any observer runs, so a reconnect made by an
            // observer, which empties the buffer, is not undone afterwards.
            const int rest = buffer_.position - frameBytes;
            if (rest > 0) std::memmove(buffer_.data, buffer_.data + frameBytes, static_cast<std::size_t>(rest));
            buffer_.position = rest;
            if (!command) continue;
            if (command->getMid() < midAtConnect_) return;
            // The counter moves by one, not to the received number: at 7, a command numbered 9
            // makes it 8, and one numbered 5 leaves it at 7.
            if (command->getMid() >= mid_) ++mid_;
            observers_.postNotification<std::shared_ptr<model::GameObject>>(command->getCommand(),
                                                                          command->getGameData());
            // Checking the state alone would miss a link that an observer dropped and replaced, as
            // the new one is CONNECTED too.
            if (state_ != CONNECTED || connection_ != connection) return;
        }
    } catch (const IOException&) {
        buffer_.position = 0;
    }
}

bool QFNetClient::send(const std::string& command, std::shared_ptr<model::GameObject> payload) {
    if (state_ != CONNECTED) return false;
    model::Command message;
    message.setKey(key_);
    message.setCommand(command);
    message.setMid(mid_);
    message.setGameData(std::move(payload));
    std::shared_ptr<CodecOutput> encoded;
    try {
        encoded = CodecOutput::encode(&message);
    } catch (const std::length_error&) {
        return false;  // the codec refuses a block it cannot describe; nothing goes out
    }
    CodecOutputBuffer frame;
    frame.write(encoded->position);
    frame.write(encoded->data, encoded->position, true);
    // MSG_NOSIGNAL makes a write to a closed link return an error instead of raising SIGPIPE,
    // which would end the process by default.
    const ssize_t sent = ::send(socket_, frame.data, static_cast<std::size_t>(frame.position), MSG_NOSIGNAL);
    ++mid_;
    if (sent == frame.position) return true;
    // A short write is not completed later: the link is dropped and re-made.
    markError();
    return false;
}

void QFNetClient::markError() {
    closeSocket();
    ++errorCount_;
    if (errorCount_ > errorLimit_) {
        state_ = STOPPED;
        // Cleared before the post, so an observer that calls start() gets an immediate attempt and
        // a full set of retries.
        errorCount_ = 0;
        waitTicks_ = 0;
        engine::Retained<QFNetClient> self(this);
        observers_.postNotification(kNetworkError);
        return;
    }
    waitTicks_ = kRetryTicks;
    state_ = CONNECTING;
}

void QFNetClient::reset() {
    observers_ = QFNotificationCenter();
    midAtConnect_ = mid_;
}

void QFNetClient::closeSocket() {
    if (socket_ >= 0) ::close(socket_);
    // With -1 a second call closes nothing; the old number may by then belong to another open
    // descriptor.
    socket_ = -1;
}

int QFNetClient::addCommandObserver(const std::string& command, CommandObserver observer) {
    return observers_.addObserver<std::shared_ptr<model::GameObject>>(command, std::move(observer));
}

void QFNetClient::removeCommandObserver(const std::string& command, int index) {
    observers_.removeObserver(command, index);
}

int QFNetClient::addNetworkErrorObserver(IndexObserver observer) {
    return observers_.addObserver<>(kNetworkError, std::move(observer));
}

void QFNetClient::removeNetworkErrorObserver(int index) {
    observers_.removeObserver(kNetworkError, index);
}

int QFNetClient::addConnectedObserver(IndexObserver observer) {
    return observers_.addObserver<>(kConnected, std::move(observer));
}

void QFNetClient::removeConnectedObserver(int index) {
    observers_.removeObserver(kConnected, index);
}
