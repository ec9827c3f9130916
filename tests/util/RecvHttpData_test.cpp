/*
 * Checks the plain-socket HTTP download against servers on the loopback address. RawServer sends
 * exact bytes for answers that are split awkwardly or broken, and LoopbackHttpServer covers
 * ordinary replies, refused requests and silence. Each call goes through fetch, which keeps the
 * text written to stderr beside the returned buffer, so a test can tell the kinds of failure
 * apart. A buffer passed in stays the caller's and must keep its earlier content when a download
 * fails.
 */
#include "util/RecvHttpData.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "tests/support/EngineFixture.h"
#include "tests/support/LoopbackHttpServer.h"

namespace {

using testing_support::LoopbackHttpServer;

// Only the unread part counts, from the read position on.
std::string contentOf(const orn::OrnBuffer* buffer) {
    return std::string(reinterpret_cast<const char*>(buffer->data()) + buffer->readPosition(),
                       buffer->remaining());
}

std::string pattern(std::size_t n) {
    std::string text(n, '\0');
    // The letters repeat every 26 bytes, so a lost or doubled piece shifts the text and fails the
    // comparison.
    for (std::size_t i = 0; i < n; ++i) text[i] = static_cast<char>('a' + i % 26);
    return text;
}

// One connection on 127.0.0.1 answered with raw bytes, for what a well-formed HTTP server never
// sends: the exact request bytes are kept, the answer is written as given, and then the connection
// is closed, or held until the client goes when `holdOpen`.
class RawServer {
public:
    RawServer(std::string answer, bool holdOpen) : answer_(std::move(answer)), holdOpen_(holdOpen) {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        // The port was left at 0, so the system picks a free one and getsockname reads it back.
        // Listening begins before the constructor returns, so a client can connect even before the
        // thread reaches accept.
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&address), size) == 0 && ::listen(listen_, 1) == 0 &&
            ::getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
            port_ = ntohs(address.sin_port);
        }
        // Started last, because serve uses the socket and the members set above.
        thread_ = std::thread([this] { serve(); });
    }
    ~RawServer() {
        // The thread must finish before its listening socket is closed. It ends by itself, since
        // each wait in serve is limited.
        thread_.join();
        ::close(listen_);
    }
    std::string port() const { return std::to_string(port_); }
    // Valid once the client call has returned.
    std::string request() const { return request_; }

private:
    // Waits at most 5 s for the fd, so a broken client cannot hang the test.
    static bool readable(int fd) {
        pollfd waiting{fd, POLLIN, 0};
        return ::poll(&waiting, 1, 5000) > 0;
    }
    void serve() {
        // If no client connects in time the thread gives up, and the destructor can still join it.
        if (!readable(listen_)) return;
        const int fd = ::accept(listen_, nullptr, nullptr);
        if (fd < 0) return;
        char block[512];
        // The blank line may arrive split over two receives, so the search covers everything
        // gathered so far.
        while (request_.find("\r\n\r\n") == std::string::npos && readable(fd)) {
            const ssize_t got = ::recv(fd, block, sizeof block, 0);
            if (got <= 0) break;
            request_.append(block, static_cast<std::size_t>(got));
        }
        std::size_t sent = 0;
        while (sent < answer_.size()) {
            // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a client
            // that has already gone into an error result; otherwise SIGPIPE would end the process.
            const ssize_t wrote = ::send(fd, answer_.data() + sent, answer_.size() - sent, MSG_NOSIGNAL);
            if (wrote <= 0) break;
            sent += static_cast<std::size_t>(wrote);
        }
        if (holdOpen_) {
            // The received bytes are discarded. The loop ends when the client closes, which recv
            // reports as 0, or after 5 s of silence.
            while (readable(fd) && ::recv(fd, block, sizeof block, 0) > 0) {
            }
        }
        ::close(fd);
    }

    std::string answer_;
    bool holdOpen_;
    int listen_ = -1;
    int port_ = 0;
    std::string request_;
    std::thread thread_;
};

class RecvHttpDataTest : public testing_support::EngineFixture {
protected:
    orn::OrnBuffer* fetch(const std::string& path, orn::OrnBuffer* buffer, const std::string& service,
                          int timeout = 5, const char* host = "127.0.0.1") {
        ::testing::internal::CaptureStderr();
        orn::OrnBuffer* result = orn::recvHttpData(host, path.c_str(), buffer, service.c_str(), timeout);
        // Replaced by each call, so it describes only the latest download.
        diagnostics = ::testing::internal::GetCapturedStderr();
        return result;
    }
    std::string diagnostics;
};

TEST_F(RecvHttpDataTest, SendsTheHttp10QueryAndKeepsOnlyTheBody) {
    // The header ends across the first two 1,024-byte blocks.
    const std::string head = "HTTP/1.0 200 OK\r\nX-Pad: ";
    // Head and padding fill 1,022 bytes and the first line end brings that to 1,024. The blank
    // line that closes the header therefore falls into the second block, and a search limited to
    // one block would miss it.
    const std::string answer = head + std::string(1022 - head.size(), 'p') + "\r\n\r\n" + pattern(3000);
    RawServer server(answer, false);
    orn::OrnBuffer* buffer = fetch("/files/a.txt", nullptr, server.port());
    ASSERT_NE(buffer, nullptr) << diagnostics;
    EXPECT_EQ(contentOf(buffer), pattern(3000));
    EXPECT_EQ(buffer->getReferenceCount(), 1u);  // the caller's
    buffer->release();
    EXPECT_EQ(server.request(),
              "GET /files/a.txt HTTP/1.0\r\nHost: 127.0.0.1\r\nUser-Agent: HTMLGET 1.0\r\n\r\n");
    EXPECT_EQ(diagnostics, "");
}

TEST_F(RecvHttpDataTest, AppendsToTheGivenBufferAndTakesPathsWithoutSlash) {
    LoopbackHttpServer server;
    server.setDefaultReply(LoopbackHttpServer::Reply::ok("body"));
    orn::OrnBuffer* buffer = new orn::OrnBuffer();
    ASSERT_TRUE(buffer->appendBytes("old:", 4));
    // The same buffer comes back with the body behind its old content. The path has no leading
    // slash, and the request below shows one added.
    EXPECT_EQ(fetch("dir/b.bin", buffer, std::to_string(server.port()), 0), buffer) << diagnostics;
    EXPECT_EQ(contentOf(buffer), "old:body");
    ASSERT_EQ(server.requestCount(), 1u);
    const LoopbackHttpServer::Request request = server.requests()[0];
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/dir/b.bin");
    EXPECT_EQ(request.header("Host"), "127.0.0.1");
    EXPECT_EQ(request.header("User-Agent"), "HTMLGET 1.0");
    buffer->release();
}

TEST_F(RecvHttpDataTest, AnswerWithoutHeaderEndGivesNothingAndKeepsTheBuffer) {
    // The header has line ends but no blank line before the close, so no body ever begins.
    RawServer server("HTTP/1.0 200 OK\r\nContent-Length: 4\r\n", false);
    orn::OrnBuffer* buffer = new orn::OrnBuffer();
    ASSERT_TRUE(buffer->appendBytes("kept", 4));
    EXPECT_EQ(fetch("x", buffer, server.port()), nullptr);
    EXPECT_EQ(contentOf(buffer), "kept");
    buffer->release();
}

TEST_F(RecvHttpDataTest, EndlessHeaderIsCutOff) {
    // 80 KiB of header without a blank line, and the server keeps the connection open after
    // sending, so the call cannot rely on a close to end the header.
    RawServer server("HTTP/1.0 200 OK\r\nX-Pad: " + std::string(80 * 1024, 'p'), true);
    EXPECT_EQ(fetch("x", nullptr, server.port(), 0), nullptr);
    EXPECT_EQ(diagnostics, "Error receiving data\n");
}

TEST_F(RecvHttpDataTest, ResolutionConnectionAndUnsafeTextFailures) {
    EXPECT_EQ(fetch("x", nullptr, "no-such-service-name"), nullptr);
    // rfind with position 0 tests whether the text starts with "error "; the rest of the message
    // depends on the system.
    EXPECT_EQ(diagnostics.rfind("error ", 0), 0u) << diagnostics;

    EXPECT_EQ(fetch("x", nullptr, std::to_string(LoopbackHttpServer::closedPort())), nullptr);
    EXPECT_EQ(diagnostics, "Connect error\n");

    LoopbackHttpServer server;
    const std::string port = std::to_string(server.port());
    // A line end inside the host or path would start a header line of its own in the request. Such
    // text is refused, and the request count below shows that nothing reached the server.
    for (const auto& [host, path] : std::vector<std::pair<std::string, std::string>>{
             {"127.0.0.1", "a HTTP/1.0\r\nX-Injected: 1"},
             {"127.0.0.1", "a\nb"},
             {"127.0.0.1\r\nX-Injected: 1", "a"},
         }) {
        EXPECT_EQ(fetch(path, nullptr, port, 5, host.c_str()), nullptr);
        EXPECT_EQ(diagnostics, "Bad host or path\n");
    }
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(RecvHttpDataTest, ReadingEndsOnceTheTimeoutHasPassedOnTheEngineClock) {
    LoopbackHttpServer server;
    server.setDefaultReply(LoopbackHttpServer::Reply::never());
    orn::OrnBuffer* buffer = new orn::OrnBuffer();
    ASSERT_TRUE(buffer->appendBytes("kept", 4));
    // The socket waits 1 s per receive (5 / 5); the engine clock jumps past the 5 s limit meanwhile.
    std::atomic<bool> done{false};
    std::thread advancer([&] {
        // The clock moves only after the request has arrived, so the jump falls into the wait for
        // the answer.
        if (!server.waitForRequests(1, 5.0)) return;
        // At most 100 steps of 0.1 s, about 10 s, so the thread also ends if the download hangs.
        for (int i = 0; i < 100 && !done; ++i) {
            clock().advance(6.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    orn::OrnBuffer* result = fetch("/slow", buffer, std::to_string(server.port()), 5);
    // Set before the join, or the thread would run through its remaining steps.
    done = true;
    advancer.join();
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(contentOf(buffer), "kept");
    EXPECT_EQ(diagnostics.rfind("Error (", 0), 0u) << diagnostics;
    // A receive that times out on the socket reports EAGAIN, so the message carries that number,
    // followed by host and path.
    EXPECT_NE(diagnostics.find(") (" + std::to_string(EAGAIN) + ") : 127.0.0.1/slow\n"), std::string::npos)
        << diagnostics;
    buffer->release();
}

}  // namespace
