/*
 * Builds the parts of a packet and holds them together. Static factories make a header or a body
 * that retains its value node and is autoreleased, and a message collects them in two engine
 * arrays. init() creates those arrays, so it must run before any add or lookup, which use them
 * without a null check.
 */
#include "net/amf/OrnAMFMessage.h"

#include <cstdio>

namespace orn {

namespace {
// The new value is retained before the old one is released, so putting back the node already in
// the slot cannot destroy it halfway. A null value just empties the slot.
void replaceRetained(OrnASObject*& slot, OrnASObject* value) {
    if (value) value->retain();
    if (slot) slot->release();
    slot = value;
}

// The longest int, -2147483648, takes 12 characters with the slash, plus the terminator, so 16
// bytes suffice.
std::string responseFor(int n) {
    char text[16];
    std::snprintf(text, sizeof(text), "/%d", n);
    return text;
}
}  // namespace

OrnAMFMessageHeader::~OrnAMFMessageHeader() {
    replaceRetained(value_, nullptr);
}

OrnAMFMessageHeader* OrnAMFMessageHeader::messageHeaderWithName(const char* name, OrnASObject* value,
                                                                bool mustUnderstand) {
    auto* header = new OrnAMFMessageHeader();
    header->name_ = name ? name : "";
    header->mustUnderstand_ = mustUnderstand;
    replaceRetained(header->value_, value);
    header->autorelease();
    return header;
}

OrnAMFMessageBody::~OrnAMFMessageBody() {
    replaceRetained(value_, nullptr);
}

OrnAMFMessageBody* OrnAMFMessageBody::messageBodyWithTarget(const char* target, const char* response,
                                                            OrnASObject* value) {
    auto* body = new OrnAMFMessageBody();
    body->target_ = target ? target : "";
    body->response_ = response ? response : "";
    replaceRetained(body->value_, value);
    body->autorelease();
    return body;
}

OrnAMFMessageBody* OrnAMFMessageBody::messageBodyWithTarget(const char* target, int n, OrnASObject* value) {
    return messageBodyWithTarget(target, responseFor(n).c_str(), value);
}

void OrnAMFMessageBody::setResponse(int n) {
    response_ = responseFor(n);
}

OrnAMFMessage::~OrnAMFMessage() {
    if (headers_) headers_->release();
    if (bodies_) bodies_->release();
}

bool OrnAMFMessage::init() {
    headers_ = new engine::Array();
    headers_->initWithCapacity(4);
    bodies_ = new engine::Array();
    bodies_->initWithCapacity(1);
    return true;
}

OrnAMFMessageHeader* OrnAMFMessage::operator()(std::size_t i) const {
    return static_cast<OrnAMFMessageHeader*>(headers_->objectAtIndex(i));
}

OrnAMFMessageBody* OrnAMFMessage::operator[](std::size_t i) const {
    return static_cast<OrnAMFMessageBody*>(bodies_->objectAtIndex(i));
}

// Names must match exactly. Null can also mean that the first match holds a null value, so it does
// not prove the header is absent.
OrnASObject* OrnAMFMessage::getHeaderDataByName(const char* name) const {
    if (!name) return nullptr;
    for (engine::Object* item : *headers_) {
        auto* header = static_cast<OrnAMFMessageHeader*>(item);
        if (header->getName() == name) return header->getValue();
    }
    return nullptr;
}

void OrnAMFMessage::addHeader(OrnAMFMessageHeader* header) {
    headers_->addObject(header);
}

void OrnAMFMessage::addBody(OrnAMFMessageBody* body) {
    bodies_->addObject(body);
}

}  // namespace orn
