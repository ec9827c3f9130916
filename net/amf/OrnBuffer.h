#pragma once

#include <cstdint>
#include <string>

#include "engine/base/Object.h"

namespace orn {

// Growable byte block. The unread content is always [readPosition, length).
class OrnBuffer : public engine::Object {
public:
    OrnBuffer() = default;
    ~OrnBuffer() override;
    ENGINE_CREATE_FUNC(OrnBuffer)
    virtual bool init() { return true; }

    // Makes room for n more bytes after moving the unread bytes to the front (always when n is 0).
    // False, with nothing changed, when the buffer cannot grow that far.
    bool pack(uint32_t n);
    // pack(n), then copies the bytes in at the end.
    bool appendBytes(const void* bytes, uint32_t n);

    unsigned char* data() { return data_; }
    const unsigned char* data() const { return data_; }
    uint32_t capacity() const { return capacity_; }
    uint32_t readPosition() const { return readPosition_; }
    uint32_t length() const { return length_; }
    uint32_t remaining() const { return length_ - readPosition_; }
    // For callers that copied bytes in after pack(); clamped to the capacity.
    void setLength(uint32_t length);
    // Clamped to the length.
    void setReadPosition(uint32_t position);
    void reset() { readPosition_ = length_ = 0; }

    // Appends; swap writes the two bytes in network (big-endian) order.
    template <typename T>
    void input(T value, bool swap);
    // Consumes; false (nothing consumed) when too few bytes remain.
    template <typename T>
    bool output(T& value, bool swap);

    // U29 of `value`'s low 29 bits.
    void inputVarInt(uint32_t value);
    // A U29 sign-extended from 29 bits; false (nothing consumed) when truncated.
    bool getVarInt(int32_t& value);
    // flag true: U29 header (length * 2 + 1), used inside AMF3 values; false: u16 length.
    // False when the text is too long for its header.
    bool inputUTFString(const std::string& text, bool flag);
    // n bytes into `text`; n == 0 reads a u16 length first. False (nothing consumed) when truncated.
    bool outputUTFString(std::string& text, uint32_t n);

    // The next line of the unread bytes, ended by "\n" or "\r\n": the line end's first byte becomes a
    // zero byte and the read position moves past it. Without a line end the rest of the unread bytes is
    // the line (and is consumed); with nothing unread, null. The text lives in the buffer until it changes.
    char* getLine();

protected:
    // Room for the writer's own appends: grows geometrically so long writes stay linear. Once a
    // write cannot grow, later appends are dropped and writeFailed_ stays set until cleared.
    bool reserveForWrite(std::size_t n);
    void appendRaw(const void* bytes, std::size_t n);
    void appendByte(unsigned char byte);
    bool readU29(uint32_t& value);  // unsigned, as headers are read

    unsigned char* data_ = nullptr;
    uint32_t capacity_ = 0;
    uint32_t readPosition_ = 0;
    uint32_t length_ = 0;
    bool writeFailed_ = false;
};

template <>
void OrnBuffer::input<unsigned short>(unsigned short value, bool swap);
template <>
void OrnBuffer::input<char>(char value, bool flag);
template <>
void OrnBuffer::input<unsigned char>(unsigned char value, bool flag);
template <>
void OrnBuffer::input<uint32_t>(uint32_t value, bool swap);
template <>
bool OrnBuffer::output<unsigned short>(unsigned short& value, bool swap);
template <>
bool OrnBuffer::output<unsigned char>(unsigned char& value, bool flag);
template <>
bool OrnBuffer::output<uint32_t>(uint32_t& value, bool swap);

}  // namespace orn
