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

#include "util/Xxtea.h"

namespace testing_support {

// A small HTTP/1.1 server on 127.0.0.1 at an ephemeral port, for tests of anything that talks HTTP.
// It records every request (method, path, headers, body by Content-Length) and answers each from the
// queue of scripted replies, or with the default reply when the queue is empty. A reply may wait
// before answering, or never answer (the connection stays open until the server stops).
//
// Replies can be shaped the way faulty servers answer: a length header in any letter case or none, a
// body cut into pieces with pauses between them, a connection closed part-way through the body. The raw
// bytes of every request are kept.
//
// One path can be an AMF remoting endpoint: it deciphers the posted body with its key, keeps the
// deciphered packet (the test decodes it on its own thread), and answers with a packet enciphered
// under the same key. Scripted replies in the queue come first, so an endpoint can be made to fail.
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
        std::string raw;  // every byte the client sent for this request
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
        // The name the body length goes under ("content-length" and the like); empty: no length header.
        std::string lengthHeader = "Content-Length";
        // Sizes of the pieces the body is sent in (the rest goes last), with a pause before each later one.
        std::vector<std::size_t> chunks{};
        double chunkDelaySeconds = 0;
        // The connection closes after this many body bytes (the length header still announces them all).
        long closeAfterBodyBytes = -1;

        static Reply ok(std::string body) { return Reply{200, std::move(body), {}, 0, false}; }
        static Reply never() { return Reply{0, {}, {}, 0, true}; }
        static Reply withStatus(int code, std::string body = std::string()) {
            Reply reply = ok(std::move(body));
            reply.status = code;
            return reply;
        }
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

    // Requests to `path` are AMF remoting calls: deciphered with `key`, answered with `replyPacket`
    // (plain encoded bytes) enciphered under it. A body that does not decipher to a version-3 packet
    // gets 400.
    void setAmfEndpoint(const std::string& path, const xxtea::Key& key, std::string replyPacket);
    // The deciphered packets the endpoint received, in order.
    std::vector<std::string> amfRequests() const;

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
    void answer(int fd, const Reply& reply);

    int listenFd_ = -1;
    int port_ = 0;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool stopping_ = false;
    std::vector<Request> requests_;
    std::deque<Reply> queued_;
    Reply defaultReply_ = Reply::ok("");
    std::function<Reply(const Request&)> handler_;
    std::string amfPath_;
    xxtea::Key amfKey_{};
    std::string amfReply_;
    std::vector<std::string> amfRequests_;
    std::thread acceptor_;
    std::vector<std::thread> connections_;
};

}  // namespace testing_support
