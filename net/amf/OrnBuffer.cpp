/*
 * Keeps one heap block with a write end and a read position, and encodes fixed-width integers, U29
 * numbers and length-prefixed strings on it. Bytes enter by two paths: pack and appendBytes slide
 * unread bytes to the front and report failure by their result, while appendRaw leaves earlier
 * bytes at their offsets and records failure in writeFailed_. Typed reads check remaining() first
 * and advance only past a whole value. Growth can move the block, so a pointer into it holds only
 * until the next append or pack.
 */
#include "net/amf/OrnBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "engine/base/Log.h"

namespace orn {

namespace {
// Capacities are stored in 32 bits, so this bound lets the 64-bit sizes below be cast without
// loss.
constexpr uint64_t kMaxCapacity = std::numeric_limits<uint32_t>::max() - 1024u;
constexpr uint32_t kMaxU29 = 0x1FFFFFFFu;
}  // namespace

OrnBuffer::~OrnBuffer() {
    std::free(data_);
}

// The slide comes before the capacity check, so offsets and line pointers taken earlier are stale
// even when the block did not grow.
bool OrnBuffer::pack(uint32_t n) {
    if (n == 0 || readPosition_ != 0) {
        uint32_t kept = length_ - readPosition_;
        if (kept && readPosition_) std::memmove(data_, data_ + readPosition_, kept);
        length_ = kept;
        readPosition_ = 0;
    }
    uint64_t needed = static_cast<uint64_t>(length_) + n;
    if (capacity_ >= needed) return true;
    // Rounds up to the next multiple of 512 above the need: 1500 gives (2 + 1) * 512 = 1536, and
    // small needs get 1024.
    uint64_t grown = std::max<uint64_t>((needed / 512 + 1) * 512, 1024);
    if (grown > kMaxCapacity) {
        engine::log(engine::LogLevel::Error, "amf buffer: cannot grow to %llu bytes",
                    static_cast<unsigned long long>(needed));
        return false;
    }
    // The old block is freed only after the copy, so a failed allocation leaves the content in
    // place.
    auto* block = static_cast<unsigned char*>(std::calloc(grown, 1));
    if (!block) {
        engine::log(engine::LogLevel::Error, "amf buffer: out of memory for %llu bytes",
                    static_cast<unsigned long long>(grown));
        return false;
    }
    if (length_) std::memcpy(block, data_, length_);
    std::free(data_);
    data_ = block;
    capacity_ = static_cast<uint32_t>(grown);
    return true;
}

// `bytes` must not point into this buffer, because pack may move or free the block before the
// copy.
bool OrnBuffer::appendBytes(const void* bytes, uint32_t n) {
    if (!pack(n)) return false;
    if (n) std::memcpy(data_ + length_, bytes, n);
    length_ += n;
    return true;
}

void OrnBuffer::setLength(uint32_t length) {
    length_ = std::min(length, capacity_);
    // Keeps the read position at or below the length; otherwise the unsigned remaining() would
    // wrap to a huge count.
    readPosition_ = std::min(readPosition_, length_);
}

void OrnBuffer::setReadPosition(uint32_t position) {
    readPosition_ = std::min(position, length_);
}

char* OrnBuffer::getLine() {
    if (readPosition_ >= length_) return nullptr;
    char* line = reinterpret_cast<char*>(data_ + readPosition_);
    const uint32_t unread = length_ - readPosition_;
    auto* found = static_cast<unsigned char*>(std::memchr(line, '\n', unread));
    if (!found) {
        // The last line has no end: it needs its terminator, so the buffer grows by one byte.
        if (length_ >= capacity_) {
            // pack moves the unread bytes to the front.
            if (!pack(1)) return nullptr;
            // pack has left the read position at 0, by sliding or because it was 0 already, so the
            // line now starts at the block's first byte.
            line = reinterpret_cast<char*>(data_);
        }
        // The terminator sits just past the length, so it is not content and the next append
        // overwrites it.
        data_[length_] = 0;
        readPosition_ = length_;
        return line;
    }
    unsigned char* end = found;
    // For "ab\r\ncd" the zero replaces '\r' and reading resumes at 'c'. The first test stops an
    // empty line from looking at the byte before it.
    if (end > data_ + readPosition_ && end[-1] == '\r') --end;
    *end = 0;
    readPosition_ = static_cast<uint32_t>(found - data_) + 1;
    return line;
}

bool OrnBuffer::reserveForWrite(std::size_t n) {
    if (writeFailed_) return false;
    uint64_t needed = static_cast<uint64_t>(length_) + n;
    if (capacity_ >= needed) return true;
    // Doubling: with capacity 1024 and 1100 bytes needed, the block becomes 2048. Near the limit
    // the size is cut to kMaxCapacity, and the write is refused only if the need itself exceeds
    // that.
    uint64_t grown = std::max<uint64_t>({needed, static_cast<uint64_t>(capacity_) * 2, 1024});
    grown = std::min(grown, kMaxCapacity);
    // A failed realloc leaves the old block valid, so data_ is replaced only after the null check.
    auto* block = grown < needed ? nullptr : static_cast<unsigned char*>(std::realloc(data_, grown));
    if (!block) {
        // Four gigabytes of AMF is no packet of ours; refuse before the counters wrap.
        engine::log(engine::LogLevel::Error, "amf buffer: write of %llu bytes refused",
                    static_cast<unsigned long long>(needed));
        writeFailed_ = true;
        return false;
    }
    // realloc leaves the added bytes undefined; zeroing them matches what pack gets from calloc.
    std::memset(block + length_, 0, grown - length_);
    data_ = block;
    capacity_ = static_cast<uint32_t>(grown);
    return true;
}

// Reports nothing to the caller: after a refused write the bytes are dropped, and writeFailed_ is
// the only sign.
void OrnBuffer::appendRaw(const void* bytes, std::size_t n) {
    if (!n || !reserveForWrite(n)) return;
    std::memcpy(data_ + length_, bytes, n);
    length_ += static_cast<uint32_t>(n);
}

void OrnBuffer::appendByte(unsigned char byte) {
    if (reserveForWrite(1)) data_[length_++] = byte;
}

template <>
void OrnBuffer::input<unsigned short>(unsigned short value, bool swap) {
    unsigned char bytes[2];
    if (swap) {
        bytes[0] = static_cast<unsigned char>(value >> 8);
        bytes[1] = static_cast<unsigned char>(value);
    } else {
        std::memcpy(bytes, &value, 2);
    }
    appendRaw(bytes, 2);
}

template <>
void OrnBuffer::input<uint32_t>(uint32_t value, bool swap) {
    unsigned char bytes[4];
    if (swap) {
        // The shifts run 24, 16, 8, 0, so 0x12345678 is written as 12 34 56 78.
        for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(value >> (24 - 8 * i));
    } else {
        std::memcpy(bytes, &value, 4);
    }
    appendRaw(bytes, 4);
}

template <>
void OrnBuffer::input<char>(char value, bool) {
    appendByte(static_cast<unsigned char>(value));
}

template <>
void OrnBuffer::input<unsigned char>(unsigned char value, bool) {
    appendByte(value);
}

template <>
bool OrnBuffer::output<unsigned short>(unsigned short& value, bool swap) {
    if (remaining() < 2) return false;
    const unsigned char* p = data_ + readPosition_;
    if (swap)
        value = static_cast<unsigned short>((p[0] << 8) | p[1]);
    else
        std::memcpy(&value, p, 2);
    readPosition_ += 2;
    return true;
}

template <>
bool OrnBuffer::output<uint32_t>(uint32_t& value, bool swap) {
    if (remaining() < 4) return false;
    const unsigned char* p = data_ + readPosition_;
    if (swap)
        value = (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
                (static_cast<uint32_t>(p[2]) << 8) | p[3];
    else
        std::memcpy(&value, p, 4);
    readPosition_ += 4;
    return true;
}

template <>
bool OrnBuffer::output<unsigned char>(unsigned char& value, bool) {
    if (remaining() < 1) return false;
    value = data_[readPosition_++];
    return true;
}

// Seven bits go in each byte, highest group first, with the top bit meaning that more follow: 300
// becomes 82 2C.
void OrnBuffer::inputVarInt(uint32_t value) {
    value &= kMaxU29;
    unsigned char bytes[4];
    std::size_t n;
    if (value < 0x80) {
        bytes[0] = static_cast<unsigned char>(value);
        n = 1;
    } else if (value < 0x4000) {
        bytes[0] = static_cast<unsigned char>(0x80 | (value >> 7));
        bytes[1] = static_cast<unsigned char>(value & 0x7F);
        n = 2;
    } else if (value < 0x200000) {
        bytes[0] = static_cast<unsigned char>(0x80 | (value >> 14));
        bytes[1] = static_cast<unsigned char>(0x80 | ((value >> 7) & 0x7F));
        bytes[2] = static_cast<unsigned char>(value & 0x7F);
        n = 3;
    } else {
        // The fourth byte carries eight bits and no flag, giving 3 * 7 + 8 = 29; hence shifts of
        // 22, 15 and 8 rather than 21, 14 and 7.
        bytes[0] = static_cast<unsigned char>(0x80 | (value >> 22));
        bytes[1] = static_cast<unsigned char>(0x80 | ((value >> 15) & 0x7F));
        bytes[2] = static_cast<unsigned char>(0x80 | ((value >> 8) & 0x7F));
        bytes[3] = static_cast<unsigned char>(value & 0xFF);
        n = 4;
    }
    appendRaw(bytes, n);
}

// The position and `value` change only once the last byte is found. For 82 2C the result goes 2,
// then 2 * 128 + 44 = 300.
bool OrnBuffer::readU29(uint32_t& value) {
    const unsigned char* p = data_ + readPosition_;
    uint32_t left = remaining();
    uint32_t result = 0;
    for (uint32_t i = 0; i < 4; ++i) {
        if (i >= left) return false;
        unsigned char byte = p[i];
        if (i == 3) {
            result = (result << 8) | byte;
        } else {
            result = (result << 7) | (byte & 0x7F);
            if (!(byte & 0x80)) {
                readPosition_ += i + 1;
                value = result;
                return true;
            }
        }
    }
    readPosition_ += 4;
    value = result;
    return true;
}

bool OrnBuffer::getVarInt(int32_t& value) {
    uint32_t raw;
    if (!readU29(raw)) return false;
    // Bit 28 is the sign, copied into the three bits above it: 0x1FFFFFFF becomes 0xFFFFFFFF,
    // which is -1.
    if (raw & 0x10000000u) raw |= 0xE0000000u;
    value = static_cast<int32_t>(raw);
    return true;
}

bool OrnBuffer::inputUTFString(const std::string& text, bool flag) {
    if (flag) {
        // The limit keeps length * 2 + 1 within 29 bits, since inputVarInt would silently mask a
        // larger header. A five-byte text gets header 11.
        if (text.size() > (kMaxU29 >> 1)) return false;
        inputVarInt(static_cast<uint32_t>(text.size()) * 2 + 1);
    } else {
        if (text.size() > 0xFFFF) return false;
        input<unsigned short>(static_cast<unsigned short>(text.size()), true);
    }
    appendRaw(text.data(), text.size());
    return true;
}

bool OrnBuffer::outputUTFString(std::string& text, uint32_t n) {
    uint32_t start = readPosition_;
    if (n == 0) {
        unsigned short u16 = 0;
        if (!output<unsigned short>(u16, true)) return false;
        n = u16;
    }
    if (remaining() < n) {
        // Gives back the u16 length as well, so the caller can retry from the same place when more
        // bytes arrive.
        readPosition_ = start;
        return false;
    }
    text.assign(reinterpret_cast<const char*>(data_ + readPosition_), n);
    readPosition_ += n;
    return true;
}

}  // namespace orn
