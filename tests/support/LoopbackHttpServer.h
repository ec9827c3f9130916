#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testing_support {

// A small HTTP/1.1 server on 127.0.0.1 at an ephemeral port, for tests of anything that talks HTTP.
// It records every request (method, path, headers, body by Content-Length) and answers each from the
// queue of scripted replies, or with the default reply when the queue is empty. A reply may wait
// before answering, or never answer (the connection stays open until the server stops).
//
// Everything is bounded in time: a connection that sends nothing for kIdleLimit seconds is dropped,
// waits take a limit, and destruction stops and joins every thread within a fraction of a second.
class LoopbackHttpServer {
public:
    static constexpr double kIdleLimit = 10.0;

    struct Request {
        std::string method;
        std::string path;                                          // as on the request line, query included
        std::vector<std::pair<std::string, std::string>> headers;  // in order, names as sent
        std::string body;
        // The first header of that name (case-insensitive), or "" when absent.
        std::string header(const std::string& name) const;
        bool hasHeader(const std::string& name) const;
    };

    struct Reply {
        int status = 200;
        std::string body;
        std::vector<std::pair<std::string, std::string>> headers;
        double delaySeconds = 0;
        bool neverAnswer = false;

        static Reply ok(std::string body) { return Reply{200, std::move(body), {}, 0, false}; }
        static Reply never() { return Reply{0, {}, {}, 0, true}; }
    };

    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>" followed by `path`.
    std::string url(const std::string& path = "/") const;

    void setDefaultReply(Reply reply);
    void queueReply(Reply reply);
    // Computes the reply from the request (later tests script servers this way); replaces the queue.
    void setHandler(std::function<Reply(const Request&)> handler);

    std::vector<Request> requests() const;
    std::size_t requestCount() const;
    // True once `count` requests have arrived; false after `timeoutSeconds`.
    bool waitForRequests(std::size_t count, double timeoutSeconds) const;

    // A port on 127.0.0.1 where nothing listens (bound once, then closed).
    static int closedPort();

private:
    void acceptLoop();
    void serve(int fd);
    bool readRequest(int fd, Request& request);
    Reply nextReply(const Request& request);

    int listenFd_ = -1;
    int port_ = 0;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool stopping_ = false;
    std::vector<Request> requests_;
    std::deque<Reply> queued_;
    Reply defaultReply_ = Reply::ok("");
    std::function<Reply(const Request&)> handler_;
    std::thread acceptor_;
    std::vector<std::thread> connections_;
};

}  // namespace testing_support
