#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A little-endian byte reader over a buffer it owns. Every read is bounded: one that would pass
// the end copies nothing, zero-fills its destination, leaves the position where it was and sets
// the sticky overrun flag, so a loader can tell a cut file from one whose numbers are 0.
class QFXStreamData {
public:
    QFXStreamData() = default;
    QFXStreamData(const void* data, std::size_t size);
    explicit QFXStreamData(std::vector<uint8_t> bytes);
    virtual ~QFXStreamData() = default;

    // False (destination zero-filled) when `length` bytes do not remain; a length of 0 succeeds.
    bool read(void* destination, std::size_t length);
    int32_t readInt();
    int16_t readInt16();
    uint16_t readUInt16();
    // A u16 byte count and that many bytes; empty when it does not fit.
    std::string readString();
    // whence 0: from the start, 1: from the position, 2: back from the end. A target outside
    // 0 to size leaves the position unchanged and answers false.
    bool seek(long offset, int whence);
    // The current byte (null for an empty buffer); `remaining()` bytes may be read from it.
    const uint8_t* peek() const;

    const uint8_t* getData() const { return bytes_.data(); }
    std::size_t getSize() const { return bytes_.size(); }
    std::size_t getPosition() const { return position_; }
    std::size_t remaining() const { return bytes_.size() - position_; }
    bool atEnd() const { return position_ == bytes_.size(); }
    bool overrun() const { return overrun_; }

protected:
    std::vector<uint8_t> bytes_;

private:
    std::size_t position_ = 0;
    bool overrun_ = false;
};

// The same reader over a whole file found through the engine's search paths.
class QFXStreamDataFromFile : public QFXStreamData {
public:
    explicit QFXStreamDataFromFile(const std::string& file);
    // False when the file could not be found or read.
    bool isLoaded() const { return loaded_; }

private:
    bool loaded_ = false;
};
