#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Object.h"

namespace engine {

class HttpClient;
class HttpResponse;

using SEL_HttpResponse = void (Object::*)(HttpClient*, HttpResponse*);

// One request: address, method, header lines, body, tag and the receiver of its response.
class HttpRequest : public Object {
public:
    enum class Type { GET, POST };

    ENGINE_CREATE_FUNC(HttpRequest)
    bool init() { return true; }

    void setRequestType(Type type) { type_ = type; }
    Type getRequestType() const { return type_; }
    void setUrl(const std::string& url) { url_ = url; }
    const std::string& getUrl() const { return url_; }
    // Whole lines, "Name: value"; sent as given.
    void setHeaders(const std::vector<std::string>& headers) { headers_ = headers; }
    const std::vector<std::string>& getHeaders() const { return headers_; }
    // Sent with POST only.
    void setRequestData(const char* data, std::size_t size) { body_.assign(data, data + size); }
    const std::vector<char>& getRequestData() const { return body_; }
    void setTag(const std::string& tag) { tag_ = tag; }
    const std::string& getTag() const { return tag_; }

    // The target is retained by the client from send until its response has been delivered.
    void setResponseCallback(Object* target, SEL_HttpResponse selector) {
        target_ = target;
        selector_ = selector;
    }
    Object* getTarget() const { return target_; }
    SEL_HttpResponse getSelector() const { return selector_; }

private:
    Type type_ = Type::GET;
    std::string url_;
    std::vector<std::string> headers_;
    std::vector<char> body_;
    std::string tag_;
    Object* target_ = nullptr;
    SEL_HttpResponse selector_ = nullptr;
};

// What came back. Succeeded means the transfer completed and the status is 2xx.
class HttpResponse : public Object {
public:
    HttpResponse(HttpRequest* request, bool succeeded, long code, std::vector<char> body, std::string error);
    HttpRequest* getHttpRequest() const { return request_.get(); }
    bool isSucceed() const { return succeeded_; }
    // The HTTP status, or 0 when no status line arrived.
    long getResponseCode() const { return code_; }
    const std::vector<char>& getResponseData() const { return body_; }
    // Empty on success; otherwise why the request failed.
    const std::string& getErrorBuffer() const { return error_; }

private:
    Retained<HttpRequest> request_;
    bool succeeded_;
    long code_;
    std::vector<char> body_;
    std::string error_;
};

// The HTTP client: transfers run on one worker thread, several at once; every request sent gets
// exactly one response, delivered on the main thread through the main-thread queue (so never inside
// send itself), unless the client is destroyed first, which joins the worker and drops whatever was
// not delivered.
//
// Refused, with a delivered failure: addresses other than "http://" and "https://", and addresses or
// header lines holding CR, LF or NUL (they would let outside text add headers). Certificates are
// verified for https; redirects are not followed; no proxy is used. Response bodies are capped at
// kMaxBodySize, request bodies too.
//
// Time-outs: connecting kDefaultConnectTimeout seconds, the whole request kDefaultRequestTimeout
// seconds; both settable, applying to requests sent afterwards. A refused connection or a time-out
// is a delivered failure with status 0.
class HttpClient {
public:
    static constexpr std::size_t kMaxBodySize = 16u * 1024u * 1024u;
    static constexpr double kDefaultConnectTimeout = 10.0;
    static constexpr double kDefaultRequestTimeout = 30.0;

    static HttpClient* getInstance();
    static void destroyInstance();

    // Main thread only. A null request is ignored.
    void send(HttpRequest* request);

    void setTimeoutForConnect(double seconds);
    double getTimeoutForConnect() const { return connectTimeout_; }
    // The whole request, connection included.
    void setTimeoutForRead(double seconds);
    double getTimeoutForRead() const { return requestTimeout_; }

    // Requests sent whose responses have not been delivered yet.
    std::size_t pendingCount() const;

private:
    HttpClient();
    ~HttpClient();
    struct Worker;
    struct Pending;
    struct Outcome;
    static void postDelivery(std::weak_ptr<Pending> pending, std::uint64_t id, Outcome outcome);
    void deliver(std::uint64_t id, Outcome outcome);

    static HttpClient* instance_;
    std::unique_ptr<Worker> worker_;
    std::shared_ptr<Pending> pending_;  // main thread only; queued deliveries hold it weakly
    double connectTimeout_ = kDefaultConnectTimeout;
    double requestTimeout_ = kDefaultRequestTimeout;
    std::uint64_t nextId_ = 1;
};

}  // namespace engine

#define httpresponse_selector(SEL) static_cast<engine::SEL_HttpResponse>(&SEL)
