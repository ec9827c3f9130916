/*
 * Reads little-endian numbers and length-prefixed strings from a byte buffer held in memory. The
 * constructors fill bytes_, and the read calls then consume it through the shared position_, which
 * stays between 0 and the buffer size. A read that does not fit sets overrun_, and no method
 * clears it, so a loader can run a series of reads and check the flag once at the end.
 */
#include "ui/movieclip/QFXStreamData.h"

#include <cstring>

#include "engine/platform/FileUtils.h"

QFXStreamData::QFXStreamData(const void* data, std::size_t size) {
    if (data && size > 0) {
        const auto* begin = static_cast<const uint8_t*>(data);
        bytes_.assign(begin, begin + size);
    }
}

QFXStreamData::QFXStreamData(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

bool QFXStreamData::read(void* destination, std::size_t length) {
    if (length == 0) return true;
    if (length > remaining()) {
        // The zero fill lets readInt and readUInt16 ignore the result: their local bytes are
        // defined even on failure, and they return 0.
        if (destination) std::memset(destination, 0, length);
        overrun_ = true;
        return false;
    }
    if (destination) std::memcpy(destination, bytes_.data() + position_, length);
    position_ += length;
    return true;
}

int32_t QFXStreamData::readInt() {
    uint8_t b[4];
    read(b, 4);
    return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                                static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
}

int16_t QFXStreamData::readInt16() {
    return static_cast<int16_t>(readUInt16());
}

uint16_t QFXStreamData::readUInt16() {
    uint8_t b[2];
    read(b, 2);
    return static_cast<uint16_t>(b[0] | b[1] << 8);
}

std::string QFXStreamData::readString() {
    std::size_t start = position_;
    uint16_t length = readUInt16();
    // overrun_ may be left from an earlier read, so it proves nothing alone; an unmoved position
    // shows that this count was not read.
    if (overrun_ && position_ == start) return std::string();
    if (length > remaining()) {
        // The two count bytes are given back too. With 05 00 41 42 the count is 5 but 2 bytes
        // remain, so the position returns to the 05.
        position_ = start;
        overrun_ = true;
        return std::string();
    }
    std::string text(reinterpret_cast<const char*>(bytes_.data() + position_), length);
    position_ += length;
    return text;
}

bool QFXStreamData::seek(long offset, int whence) {
    long base = whence == 0   ? 0
                : whence == 1 ? static_cast<long>(position_)
                              : static_cast<long>(bytes_.size());
    if (whence < 0 || whence > 2) return false;
    // From the end, a positive offset goes backwards, unlike fseek: in 10 bytes, seek(4, 2) lands
    // on 6.
    long target = whence == 2 ? base - offset : base + offset;
    if (target < 0 || target > static_cast<long>(bytes_.size())) return false;
    position_ = static_cast<std::size_t>(target);
    return true;
}

const uint8_t* QFXStreamData::peek() const {
    return bytes_.empty() ? nullptr : bytes_.data() + position_;
}

QFXStreamDataFromFile::QFXStreamDataFromFile(const std::string& file) {
    auto data = engine::FileUtils::getInstance().getFileData(file);
    if (!data) return;
    bytes_.assign(data->begin(), data->end());
    loaded_ = true;
}
