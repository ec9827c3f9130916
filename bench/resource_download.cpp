// One resource worker receiving a body from a loopback server, from the request to the installed file;
// the time should grow linearly with the body (10 MiB within 12 times 1 MiB).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "net/QFResourceCenter.h"
#include "util/Md5.h"

namespace {

// Answers every request on 127.0.0.1 with the same body, then closes.
class BodyServer {
public:
    // bind gets port zero, so the system picks a free port and getsockname reads it back. The
    // thread starts last, once the socket listens and port_ is set.
    explicit BodyServer(std::string body) : body_(std::move(body)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0 || ::listen(fd_, 8) != 0)
            std::abort();
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    // The order matters: the flag ends serve(), the join waits for it, and only then is the
    // descriptor closed, so the thread never polls a closed one. An idle thread sees the flag
    // after one 50 ms poll at the latest.
    ~BodyServer() {
        stopping_ = true;
        thread_.join();
        ::close(fd_);
    }
    int port() const { return port_; }

private:
    void serve() {
        const std::string head =
            "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body_.size()) + "\r\n\r\n";
        while (!stopping_) {
            pollfd waiting{fd_, POLLIN, 0};
            if (::poll(&waiting, 1, 50) <= 0) continue;
            const int client = ::accept(fd_, nullptr, nullptr);
            if (client < 0) continue;
            std::string request;
            char block[4096];
            // The request head may arrive in pieces, so all the text gathered so far is searched.
            // A blank line split between two reads, with "\r\n" at the end of one and "\r\n" at
            // the start of the next, is still found.
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t got = ::recv(client, block, sizeof block, 0);
                if (got <= 0) break;
                request.append(block, static_cast<std::size_t>(got));
            }
            const std::string reply = head + body_;
            std::size_t sent = 0;
            // send may take only part of a reply this large, so each turn goes on from the first
            // unsent byte. With MSG_NOSIGNAL a client that hung up gives an error return, where
            // SIGPIPE would end the process.
            while (sent < reply.size()) {
                const ssize_t wrote = ::send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
                if (wrote <= 0) break;
                sent += static_cast<std::size_t>(wrote);
            }
            ::close(client);
        }
    }

    std::string body_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

void BM_ResourceWorkerReceive(benchmark::State& state) {
    const std::size_t bytes = static_cast<std::size_t>(state.range(0));
    std::string body(bytes, '\0');
    // A repeatable pattern: index 1 gives 2654435761 >> 24 = 158, and index 2 gives 316, which the
    // cast cuts to its low byte, 60.
    for (std::size_t i = 0; i < bytes; ++i) body[i] = static_cast<char>((i * 2654435761u) >> 24);
    const std::string digest = md5Hex(body.data(), body.size());
    BodyServer server(body);

    char directory[] = "/tmp/bench_resource_download_XXXXXX";
    if (!mkdtemp(directory)) std::abort();
    const std::string local = std::string(directory) + "/";
    auto* center = new QFResourceCenter();
    center->init("127.0.0.1:" + std::to_string(server.port()) + "/res", local);
    int round = 0;
    for (auto _ : state) {
        // Each round asks for a new name, f0.bin, then f1.bin, so no file of an earlier round can
        // stand in for the download.
        const std::string name = "f" + std::to_string(round++) + ".bin";
        state.PauseTiming();
        FILE* manifest = std::fopen((local + "md5.txt").c_str(), "w");
        std::fprintf(manifest, "%s %s\nneedFile 0\n", name.c_str(), digest.c_str());
        std::fclose(manifest);
        center->readManifest(local + "md5.txt");
        state.ResumeTiming();
        // The centre is driven from this thread: each turn waits for activity and then makes one
        // pass. Writing and reading the manifest stay outside the timing.
        while (center->getState() != QFResourceCenter::kReady) {
            center->waitForActivity(100);
            center->pass();
        }
        state.PauseTiming();
        std::remove((local + name).c_str());
        state.ResumeTiming();
    }
    // Released while the server, a local of this function, is still answering.
    center->release();
    // rmdir removes only an empty directory, so the manifest has to go first.
    std::remove((local + "md5.txt").c_str());
    ::rmdir(directory);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_ResourceWorkerReceive)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
