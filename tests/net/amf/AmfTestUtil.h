#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/base/Object.h"
#include "net/amf/OrnAMFCodec.h"
#include "net/amf/OrnAMFMessage.h"
#include "net/amf/OrnASObject.h"

namespace amf_test {

// Every test starts and ends with an empty pool and must leave no engine object behind.
class AmfTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::AutoreleasePool::getInstance().drain();
        liveAtStart_ = engine::Object::liveObjectCount();
    }
    void TearDown() override {
        engine::AutoreleasePool::getInstance().drain();
        EXPECT_EQ(engine::Object::liveObjectCount(), liveAtStart_) << "engine objects leaked";
    }

private:
    long liveAtStart_ = 0;
};

inline std::string toHex(const unsigned char* bytes, std::size_t n) {
    std::string out;
    char text[4];
    for (std::size_t i = 0; i < n; ++i) {
        std::snprintf(text, sizeof(text), i ? " %02X" : "%02X", bytes[i]);
        out += text;
    }
    return out;
}

// The unread bytes of a buffer, as "04 82 2C".
inline std::string hexOf(const orn::OrnBuffer& buffer) {
    return toHex(buffer.data() + buffer.readPosition(), buffer.remaining());
}

inline std::string hexOfText(const std::string& text) {
    return toHex(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

inline std::string fromHex(const std::string& hex) {
    std::string out;
    unsigned int byte;
    int used;
    const char* p = hex.c_str();
    while (std::sscanf(p, " %2x%n", &byte, &used) == 1) {
        out.push_back(static_cast<char>(byte));
        p += used;
    }
    return out;
}

inline orn::OrnASObject* text(const char* value) {
    return orn::OrnASObject::objectWithString(value, orn::kStringLength);
}

// The bytes one value encodes to.
inline std::string encode(const orn::OrnASObject* node) {
    orn::OrnAMFCodec* codec = orn::OrnAMFCodec::create();
    if (!codec->inputASObject(node)) return "<refused>";
    return std::string(reinterpret_cast<const char*>(codec->data()), codec->length());
}

// A codec loaded with the bytes, the way every reader of the game fills it.
inline orn::OrnAMFCodec* readerOf(const std::string& bytes) {
    orn::OrnAMFCodec* codec = orn::OrnAMFCodec::create();
    codec->appendBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return codec;
}

inline orn::OrnASObject* decode(const std::string& bytes) {
    return readerOf(bytes)->getASObject();
}

// One array of `count` nulls (count below 2^28): a few kilobytes of zlib inflate into millions of values.
inline std::string nullArray(uint32_t count) {
    orn::OrnAMFCodec* header = orn::OrnAMFCodec::create();
    header->inputVarInt(count * 2 + 1);
    return "\x09" + std::string(reinterpret_cast<const char*>(header->data()), header->length()) + "\x01" +
           std::string(count, '\x01');
}

// The writer's packet (version 3, one body "null" "/1") with `valueBytes` as its body's value.
inline std::string packetAround(const std::string& valueBytes) {
    orn::OrnAMFMessage* message = orn::OrnAMFMessage::create();
    message->setVersion(3);
    message->addBody(orn::OrnAMFMessageBody::messageBodyWithTarget("null", "/1", orn::OrnASObject::objectWithInt(0)));
    orn::OrnAMFCodec* codec = orn::OrnAMFCodec::create();
    if (!codec->inputMessage(message)) return std::string();
    // The placeholder is the last value written: 04 00.
    std::string bytes(reinterpret_cast<const char*>(codec->data()), codec->length() - 2);
    return bytes + valueBytes;
}

// Same types, names, class names, value bytes and children, recursively. A missing class name equals
// an empty one: both are written as the empty text.
inline ::testing::AssertionResult treesEqual(const orn::OrnASObject* a, const orn::OrnASObject* b,
                                             const std::string& path = "root") {
    if (!a || !b) {
        if (a == b) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << path << ": one side is null";
    }
    if (a->getType() != b->getType())
        return ::testing::AssertionFailure() << path << ": type " << a->getType() << " vs " << b->getType();
    if (a->hasMemberName() != b->hasMemberName() || a->memberNameString() != b->memberNameString())
        return ::testing::AssertionFailure() << path << ": member name '" << a->memberNameString() << "' vs '"
                                             << b->memberNameString() << "'";
    if (a->classNameString() != b->classNameString())
        return ::testing::AssertionFailure() << path << ": class name";
    // Null, undefined, arrays and objects carry no value on the wire.
    const bool carriesValue = a->getType() != orn::kTypeNull && a->getType() != orn::kTypeUndefined &&
                              a->getType() != orn::kTypeArray && a->getType() != orn::kTypeObject;
    if (carriesValue && (a->valueBytes() != b->valueBytes() || a->getLength() != b->getLength()))
        return ::testing::AssertionFailure() << path << ": value bytes";
    engine::Array* ca = a->getChildren();
    engine::Array* cb = b->getChildren();
    std::size_t na = ca ? ca->count() : 0;
    std::size_t nb = cb ? cb->count() : 0;
    if (na != nb) return ::testing::AssertionFailure() << path << ": " << na << " vs " << nb << " children";
    for (std::size_t i = 0; i < na; ++i) {
        auto result = treesEqual(ca->at<orn::OrnASObject>(i), cb->at<orn::OrnASObject>(i),
                                 path + "/" + std::to_string(i));
        if (!result) return result;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace amf_test
