#pragma once

#include <cstdint>
#include <exception>
#include <string>

// The codec's one failure: a read past the end of the data, or a length, count, offset or
// nesting that no well-formed message has. Thrown by value.
class IOException : public std::exception {
public:
    const char* what() const noexcept override { return "IOException"; }
};

// A byte block owned through the C allocator. The fields are public because the object codec
// and the TCP client move `position` directly (patching a length, emptying a receive buffer).
class CodecBuffer {
public:
    static const int SIZE = 256;                 // growth step of an output buffer, and its first capacity
    static constexpr float PRECISION = 1000.0f;  // scale of every float the codec writes

    CodecBuffer();
    // Copies `size` bytes; a negative size counts as 0.
    CodecBuffer(const char* bytes, int size);
    // Copies the `size` bytes that begin `offset` bytes into `bytes`.
    CodecBuffer(const char* bytes, int offset, int size);
    virtual ~CodecBuffer();

    CodecBuffer(const CodecBuffer&) = delete;
    CodecBuffer& operator=(const CodecBuffer&) = delete;

    char* data;
    int capacity;  // output: bytes allocated; input: bytes held
    int position;  // output: write position and valid length; input: read position
};

// Reads the codec's primitives from a private copy of the bytes. Every read takes a position:
// 0 or more moves there first, a negative value continues at the current position.
class CodecInputBuffer : public CodecBuffer {
public:
    CodecInputBuffer(const char* bytes, int size) : CodecBuffer(bytes, size) {}
    CodecInputBuffer(const char* bytes, int offset, int size) : CodecBuffer(bytes, offset, size) {}

    std::int8_t readByte(int pos);
    bool readbool(int pos);
    // Copies n bytes into out (no terminator); throws before copying when fewer remain.
    void readBytes(char* out, int n, bool raw, int pos);
    int readint(int pos);
    float readfloat(int pos, float scale);
    // Length-prefixed; 0 is the empty string, a negative length throws.
    std::string readstr(int pos);

protected:
    void seek(int pos) {
        if (pos >= 0) position = pos;
    }
    // Bytes left from `position` (0 when it stands outside the data).
    int remaining() const { return position < 0 || position >= capacity ? 0 : capacity - position; }
};

// Appends the codec's primitives, growing in SIZE steps.
class CodecOutputBuffer : public CodecBuffer {
public:
    CodecOutputBuffer() = default;

    // Makes room for n more bytes at `position`; keeps the old block and throws std::bad_alloc
    // when the memory cannot be had.
    void resize(int n);
    void write(char c);
    void write(bool b);
    // Nothing for n <= 0; raw bytes are copied unchanged, the others pass the write map.
    void write(const char* bytes, int n, bool raw);
    void write(int v);
    // v * scale in single precision, plus 0.5, truncated; NaN writes 0 and out-of-range
    // products clamp to +-2147483647.
    void write(float v, float scale);
    // The byte length, then the bytes; the empty string is the single integer 0.
    virtual void write(std::string& s);
};
