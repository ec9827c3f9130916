/*
 * Gives the fuzz targets a prepared engine, a scratch directory and a local network peer. The
 * first call of prepareEngine does the one-time set-up, and writeScratchFile calls it itself, so a
 * target that only writes files needs no separate call. The peer answers on its own thread with
 * whatever reply was set last; a mutex guards that reply, the state the two threads share.
 */
#include "fuzz/support/FuzzSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "engine/base/Log.h"
#include "engine/base/Object.h"
#include "engine/platform/FileUtils.h"

namespace fuzzing {

namespace {
// A plain array, because the exit handler runs after the static string in prepareEngine has been
// destroyed: the handler is registered before that string is fully constructed.
char scratchDirectory[64];

void removeScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(scratchDirectory, ignored);
}
}  // namespace

const std::string& prepareEngine() {
    static const std::string directory = [] {
        // The thread that makes the first call becomes the main thread.
        engine::markMainThread();
        // Readers log a line for every refusal; at thousands of inputs a second that is only noise.
        engine::setLogSink([](engine::LogLevel, const std::string&) {});
        char pattern[] = "/tmp/rilo-fuzz-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (!made) {
            std::perror("mkdtemp");
            std::abort();
        }
        std::string path = made;
        std::snprintf(scratchDirectory, sizeof scratchDirectory, "%s", made);
        std::atexit(removeScratchDirectory);
        auto& files = engine::FileUtils::getInstance();
        files.setWritablePath(path);
        files.setSearchPaths({path});
        return path;
    }();
    return directory;
}

std::string writeScratchFile(const std::string& name, const uint8_t* data, std::size_t size) {
    const std::string path = prepareEngine() + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Closing flushes the stream, so the whole input is on disk before a reader opens it.
    out.close();
    // The file utilities remember what they found; the next input writes other bytes.
    engine::FileUtils::getInstance().purgeCachedEntries();
    return path;
}

InputScope::~InputScope() {
    engine::AutoreleasePool::getInstance().drain();
}

namespace {
std::mutex replyMutex;
std::string replyBytes;
}  // namespace

LoopbackPeer& LoopbackPeer::instance() {
    static LoopbackPeer* peer = new LoopbackPeer();  // serves until the process ends
    return *peer;
}

LoopbackPeer::LoopbackPeer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one; getsockname below reads back which.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::perror("loopback peer");
        std::abort();
    }
    service_ = std::to_string(ntohs(address.sin_port));
    // Started last, when the listener and port are set. The instance is never deleted, so the
    // detached thread can keep using it.
    std::thread([this] { serve(); }).detach();
}

void LoopbackPeer::setReply(const uint8_t* data, std::size_t size) {
    std::lock_guard<std::mutex> lock(replyMutex);
    replyBytes.assign(reinterpret_cast<const char*>(data), size);
}

void LoopbackPeer::serve() {
    for (;;) {
        const int connection = ::accept(listener_, nullptr, nullptr);
        if (connection < 0) continue;
        // The request head ends with a blank line; nothing else is read.
        std::string head;
        char block[512];
        // The search covers all bytes so far, so a blank line split between two reads is still
        // found. A peer that stops early ends the loop, and the reply is sent anyway.
        while (head.find("\r\n\r\n") == std::string::npos) {
            const ssize_t got = ::recv(connection, block, sizeof block, 0);
            if (got <= 0) break;
            head.append(block, static_cast<std::size_t>(got));
        }
        std::string reply;
        {
            std::lock_guard<std::mutex> lock(replyMutex);
            // Copied under the lock, so a slow send does not hold up setReply.
            reply = replyBytes;
        }
        for (std::size_t sent = 0; sent < reply.size();) {
            // send may take only part of the bytes. MSG_NOSIGNAL turns a closed connection into an
            // error, where SIGPIPE would end the process.
            const ssize_t n = ::send(connection, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
        }
        ::close(connection);
    }
}

}  // namespace fuzzing
