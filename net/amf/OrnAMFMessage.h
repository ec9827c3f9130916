/*
 * Types for one packet: a message owns an array of headers and an array of bodies, and a header or
 * body retains at most one value node. The getters hand out borrowed pointers, so a caller that
 * keeps a node or array longer than its owner must retain it. Parts come from the static
 * factories, then join a message through addHeader() and addBody().
 */
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/Array.h"
#include "engine/base/Object.h"
#include "net/amf/OrnASObject.h"

namespace orn {

class OrnAMFMessageHeader : public engine::Object {
public:
    ~OrnAMFMessageHeader() override;
    // Copies the name, a null one becoming empty, and retains the value, which may be null. The
    // result is autoreleased.
    static OrnAMFMessageHeader* messageHeaderWithName(const char* name, OrnASObject* value,
                                                      bool mustUnderstand);

    const std::string& getName() const { return name_; }
    bool getMustUnderstand() const { return mustUnderstand_; }
    OrnASObject* getValue() const { return value_; }

private:
    std::string name_;
    bool mustUnderstand_ = false;
    OrnASObject* value_ = nullptr;  // retained
};

class OrnAMFMessageBody : public engine::Object {
public:
    ~OrnAMFMessageBody() override;
    static OrnAMFMessageBody* messageBodyWithTarget(const char* target, const char* response,
                                                    OrnASObject* value);
    // The response becomes "/<n>".
    static OrnAMFMessageBody* messageBodyWithTarget(const char* target, int n, OrnASObject* value);

    // Replaces the whole response text, so 7 gives "/7" whatever was there before.
    void setResponse(int n);
    void setTargetURI(const std::string& target) { target_ = target; }
    const std::string& getTargetURI() const { return target_; }
    const std::string& getResponseURI() const { return response_; }
    OrnASObject* getValue() const { return value_; }

private:
    std::string target_;
    std::string response_;
    OrnASObject* value_ = nullptr;  // retained
};

// An AMF packet: version 3, headers and bodies (only the first body travels).
class OrnAMFMessage : public engine::Object {
public:
    ~OrnAMFMessage() override;
    ENGINE_CREATE_FUNC(OrnAMFMessage)
    bool init();

    // Header i and body i; null when out of range.
    OrnAMFMessageHeader* operator()(std::size_t i) const;
    OrnAMFMessageBody* operator[](std::size_t i) const;
    // The value of the first header with that name, or null.
    OrnASObject* getHeaderDataByName(const char* name) const;

    void addHeader(OrnAMFMessageHeader* header);
    void addBody(OrnAMFMessageBody* body);

    uint16_t getVersion() const { return version_; }
    void setVersion(uint16_t version) { version_ = version; }
    // The live array, not a copy: adding or removing through it changes the message, and it is
    // null until init() has run.
    engine::Array* getHeaders() const { return headers_; }
    engine::Array* getBodies() const { return bodies_; }

private:
    uint16_t version_ = 3;
    engine::Array* headers_ = nullptr;  // owned
    engine::Array* bodies_ = nullptr;   // owned
};

}  // namespace orn
