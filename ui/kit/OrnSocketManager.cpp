/*
 * Exchanges enciphered text messages with a server through two queues and two threads. The sending
 * thread also makes the requested connections; it takes texts from requests_, frames them and
 * sends them, while the receiving thread collects bytes, cuts out whole frames and puts the
 * deciphered texts into responses_. Both share the descriptor under mutex_, and generation_ tells
 * the receiver that the connection it was reading has been replaced. An error on either side
 * closes the connection, empties both queues and leaves a code in error_.
 */
#include "ui/kit/OrnSocketManager.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "app/GameData.h"
#include "app/ScreenFactory.h"
#include "engine/base/Format.h"
#include "engine/base/Log.h"
#include "net/NetUtil.h"
#include "util/Keys.h"
#include "util/Xxtea.h"

namespace orn {

namespace {

constexpr std::size_t kHeaderBytes = 4;
constexpr int kPollMillis = 200;
OrnSocketManager* g_instance = nullptr;

}  // namespace

OrnSocketManager* OrnSocketManager::instance() {
    if (!g_instance) {
        g_instance = new OrnSocketManager();
        g_instance->start();
        registerShutdownStep("OrnSocketManager", [] { OrnSocketManager::shutdown(); });
    }
    return g_instance;
}

void OrnSocketManager::shutdown() {
    if (!g_instance) return;
    OrnSocketManager* manager = g_instance;
    // Cleared first, so a repeated shutdown returns at once.
    g_instance = nullptr;
    manager->stop();
    manager->release();
}

OrnSocketManager::OrnSocketManager()
    : requests_(kThreadCount * 16, false, true),
      responses_(kThreadCount * 16, false, true),
      networkError_(&GameData::getInstance()->networkError) {}

OrnSocketManager::~OrnSocketManager() {
    // After shutdown there is nothing left to join. On any other path the join is needed, since
    // destroying a joinable std::thread ends the program.
    stop();
}

void OrnSocketManager::start() {
    // Set before the threads start, or their loops could see false and return at once.
    running_ = true;
    sender_ = std::thread([this] { sendLoop(); });
    receiver_ = std::thread([this] { receiveLoop(); });
}

void OrnSocketManager::stop() {
    {
        // Changing the flag under the lock keeps idle from checking it, missing the notification
        // and sleeping on. The lock is released before the joins because the workers take it
        // themselves.
        std::lock_guard<std::mutex> lock(mutex_);
        running_ = false;
    }
    wake_.notify_all();
    if (sender_.joinable()) sender_.join();
    if (receiver_.joinable()) receiver_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    // Closing after the joins also catches a connection that the sending thread completed while
    // stop was waiting.
    closeLocked();
}

void OrnSocketManager::idle() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Only stop notifies wake_, so a message queued or a connection requested while the sending
    // thread idles can wait up to a second.
    wake_.wait_for(lock, std::chrono::seconds(1), [this] { return !running_; });
}

void OrnSocketManager::requestConnection() {
    GameData* data = GameData::getInstance();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        requestedHost_ = data->pkUrl;
        requestedPort_ = data->pkPort;
    }
    // Raised after the address is stored, so the sending thread that sees the flag reads the new
    // address.
    connectRequested_ = true;
}

int OrnSocketManager::connectionToSocket(const std::string& host, int port) {
    // This empties both queues as well: messages queued before the connection is made are dropped.
    // It also sets closedByCaller_, which is reset below so that errors of the new connection are
    // recorded.
    closeConnection(0);
    error_ = kSocketErrorNone;
    closedByCaller_ = false;
    netutil::ConnectError why = netutil::ConnectError::None;
    // Connecting may take seconds, so it runs without the lock.
    const int fd = netutil::connectTcp(host, std::to_string(port), kConnectTimeoutSeconds, 0, &why);
    if (fd < 0) {
        if (why == netutil::ConnectError::Socket) {
            engine::log(engine::LogLevel::Error, "Socket creation: %s", std::strerror(errno));
            return -1;
        }
        engine::log(engine::LogLevel::Error, "Connection error");
        return -2;
    }
    // Descriptor, generation and flag change together, so the receiver cannot pair a new
    // descriptor with an old generation.
    std::lock_guard<std::mutex> lock(mutex_);
    fd_ = fd;
    ++generation_;
    connected_ = true;
    return 0;
}

// The caller must hold mutex_. The system calls are written with :: because a plain shutdown would
// name this class's own method.
void OrnSocketManager::closeLocked() {
    if (fd_ >= 0) {
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        fd_ = -1;
        ++generation_;
    }
    connected_ = false;
    error_ = kSocketErrorNone;
}

void OrnSocketManager::closeConnection(int byCaller) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (byCaller == 0) closedByCaller_ = true;
        closeLocked();
    }
    clearAllReqAndResp();
}

void OrnSocketManager::onSocketError(int code) {
    // The close resets error_, so the code can only be stored after it.
    closeConnection(1);
    std::lock_guard<std::mutex> lock(mutex_);
    if (!closedByCaller_) error_ = code;
}

void OrnSocketManager::clearAllReqAndResp() {
    // On these queues << takes an item out into the string; the items are discarded here.
    std::string item;
    while (!requests_.empty()) requests_ << item;
    while (!responses_.empty()) responses_ << item;
}

bool OrnSocketManager::frameMessage(const std::string& text, std::string& frame) {
    // %04d sets a minimum width only: 10000 would print five digits and shift the payload for the
    // reader.
    if (text.size() > kMaxMessageBytes) {
        engine::log(engine::LogLevel::Warning,
                    "socket message of %zu bytes refused: a frame holds at most %zu", text.size(),
                    kMaxMessageBytes);
        return false;
    }
    // A 12-byte text gives "0012" and a frame of 16 bytes; an empty text gives just "0000". The
    // length can be written before enciphering because that works in place.
    frame = engine::formatString("%04d", static_cast<int>(text.size()));
    std::string payload = text;
    xxtea::encipherBytes(payload.data(), payload.size(), keys::socketKey());
    frame += payload;
    return true;
}

void OrnSocketManager::sendLoop() {
    while (running_) {
        // The request is consumed before the address is read, so one arriving during the connect
        // is served on the next round.
        if (connectRequested_.exchange(false)) {
            std::string host;
            int port;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                host = requestedHost_;
                port = requestedPort_;
            }
            if (connectionToSocket(host, port) != 0) {
                std::lock_guard<std::mutex> lock(mutex_);
                error_ = kSocketErrorConnect;
            }
        }
        // While the network-error flag is set, messages stay in the queue.
        if (!connected_ || requests_.empty() || networkError_->load()) {
            idle();
            continue;
        }
        std::string text;
        requests_ << text;
        std::string frame;
        // The refused text has already left the queue and is not tried again.
        if (!frameMessage(text, frame)) continue;
        bool sent;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // The connection may have closed since the check above, so the descriptor is looked at
            // again. Holding the lock keeps it from being closed during the send.
            sent = fd_ >= 0 && netutil::sendAll(fd_, frame.data(), frame.size());
        }
        // Called outside the block above, since it locks mutex_ itself.
        if (!sent) onSocketError(kSocketErrorSend);
    }
}

bool OrnSocketManager::takeFrames(std::string& buffer) {
    while (buffer.size() >= kHeaderBytes) {
        std::size_t length = 0;
        for (std::size_t i = 0; i < kHeaderBytes; ++i) {
            const char c = buffer[i];
            if (c < '0' || c > '9') return false;
            length = length * 10 + static_cast<std::size_t>(c - '0');
        }
        // An incomplete frame stays for the next read: from "0003abc00" the payload "abc" is taken
        // and "00" remains.
        if (buffer.size() < kHeaderBytes + length) return true;
        std::string payload = buffer.substr(kHeaderBytes, length);
        buffer.erase(0, kHeaderBytes + length);
        xxtea::decipherBytes(payload.data(), payload.size(), keys::socketKey());
        responses_.addObject(std::move(payload));
    }
    return true;
}

void OrnSocketManager::receiveLoop() {
    std::vector<char> chunk(kReadBytes);
    // A frame can reach 10003 bytes, more than one read holds, so the bytes gather here between
    // reads.
    std::string buffer;
    unsigned bufferGeneration = 0;
    while (running_) {
        int fd;
        unsigned generation;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            fd = connected_ ? fd_ : -1;
            generation = generation_;
        }
        if (fd < 0) {
            idle();
            continue;
        }
        // Bytes of an earlier connection are never joined to this one's.
        if (generation != bufferGeneration) {
            buffer.clear();
            bufferGeneration = generation;
        }
        pollfd ready{fd, POLLIN, 0};
        // The wait runs without the lock, leaving the sender free, and its 200 ms limit lets the
        // loop notice that running_ has changed.
        if (::poll(&ready, 1, kPollMillis) <= 0) continue;
        ssize_t got;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // During the poll the connection may have been closed and its descriptor number given
            // to a new one; the generation reveals that.
            if (generation != generation_) continue;
            // The lock is held, so the read must not block.
            got = ::recv(fd, chunk.data(), chunk.size(), MSG_DONTWAIT);
        }
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
        // Zero bytes mean that the other side has closed the connection.
        if (got <= 0) {
            onSocketError(kSocketErrorReceive);
            continue;
        }
        buffer.append(chunk.data(), static_cast<std::size_t>(got));
        if (!takeFrames(buffer)) {
            engine::log(engine::LogLevel::Warning, "socket frame header is not four digits; closing");
            // Without a valid length the start of the next frame cannot be found. Closing changes
            // the generation, which empties the buffer before the next connection is read.
            onSocketError(kSocketErrorReceive);
        }
    }
}

}  // namespace orn
