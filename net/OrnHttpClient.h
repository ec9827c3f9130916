#pragma once

#include <string>

#include "net/amf/OrnBuffer.h"

namespace orn {

// One blocking request and response over a TCP socket. Not an engine object: it lives on the thread that
// runs it (the remote-call worker), and the buffers it is given must not be shared while it runs.
class OrnClientSocket {
public:
    OrnClientSocket(const char* host, const char* service);

    // The descriptor, or -1 (the time-out handler has run when the host could not be resolved).
    virtual int connect();
    virtual int init() { return 0; }
    virtual int send() { return 0; }
    // Takes received bytes: -1 fails the exchange, 0 completes it, anything else asks for more.
    virtual int recv(const char* data, int length);
    // The peer closed the connection after `count` bytes; -1 fails the exchange.
    virtual int finish(int count);
    virtual void timeoutHandler() {}
    virtual void ioExceptionHandler(int error);
    virtual ~OrnClientSocket();

    OrnClientSocket(const OrnClientSocket&) = delete;
    OrnClientSocket& operator=(const OrnClientSocket&) = delete;

    // Receive and send time-out of the socket.
    void setTimeout(long seconds, long microseconds);
    // The whole exchange: the number of bytes received, or -1.
    int process();
    // Sends everything; on an error the handler runs, the socket is closed and the answer is -1.
    int send(const void* data, std::size_t length);
    void close();
    bool isConnected() const { return socket_ >= 0; }
    int getSocket() const { return socket_; }

    // The received bytes. One is made on the first receive when none is set; a set one is retained.
    OrnBuffer* getReceiveBuffer() const { return receiveBuffer_; }
    void setReceiveBuffer(OrnBuffer* buffer);

    const std::string& getHost() const { return host_; }
    const std::string& getService() const { return service_; }

protected:
    std::string host_;
    std::string service_;
    int socket_ = -1;
    OrnBuffer* receiveBuffer_ = nullptr;
    long timeoutSeconds_ = 0;
    long timeoutMicros_ = 0;
};

// HTTP over the socket. The reply must be 200; its body is what stays unread in the receive buffer.
class OrnHttpClient : public OrnClientSocket {
public:
    // "http://" (any letter case), the host, an optional ":" and port, then "/" and the path. Any other
    // scheme, a missing host, a port that is not a number, or control characters give null. The caller
    // deletes the client.
    static OrnHttpClient* httpClientWithUrl(const char* url);

    OrnHttpClient(const char* host, const char* service);

    int connect() override;
    int init() override;
    int send() override;
    int recv(const char* data, int length) override;
    int finish(int count) override;
    ~OrnHttpClient() override;

    virtual const char* getMethod() const { return method_.c_str(); }
    virtual void setMethod(const char* method) { method_ = method ? method : ""; }
    virtual const char* getUserAgent() const { return userAgent_.c_str(); }
    virtual void setUserAgent(const char* agent) { userAgent_ = agent ? agent : ""; }
    virtual const char* getContentType() const { return contentType_.c_str(); }
    virtual void setContentType(const char* type) { contentType_ = type ? type : ""; }
    virtual const char* getConnectType() const { return connection_.c_str(); }
    virtual void setConnectType(const char* connection) { connection_ = connection ? connection : ""; }

    const std::string& getPath() const { return path_; }
    void setPath(const char* path) { path_ = path ? path : ""; }
    // Posted when the method is "POST" and it has unread bytes; retained.
    void setBody(OrnBuffer* body);
    void setProxy(const char* host, const char* port);

    int getStatusCode() const { return statusCode_; }
    // -1 until a Content-Length header has been read.
    long long getContentLength() const { return contentLength_; }

protected:
    // The request head as it goes on the wire; empty when a field cannot be sent.
    std::string requestHead() const;

    std::string method_ = "GET";
    std::string userAgent_ = "OrnNet";
    std::string contentType_ = "text/plain";
    std::string connection_ = "close";
    std::string path_;
    OrnBuffer* body_ = nullptr;
    std::string proxyHost_;
    std::string proxyPort_;
    int statusCode_ = -1;
    int parseState_ = 0;  // 0 status line, 1 headers, 2 body
    long long contentLength_ = -1;
    std::size_t headerBytes_ = 0;
};

// Keeps its connection open between requests; it sends pages and leaves the replies on the socket.
class OrnNoblockHttpClient : public OrnHttpClient {
public:
    OrnNoblockHttpClient(const char* host, const char* service);

    // Reads the socket's flags and changes nothing.
    int init() override;
    virtual int process() { return 0; }
    // Sends a request for `path` on the open connection, reconnecting when it has gone; the result of
    // the send (0 sent, -1 failed).
    virtual int sendPage(const char* path);

private:
    int reconnect();
};

}  // namespace orn
