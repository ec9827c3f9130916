#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Object.h"

namespace engine {
class Texture2D;
}

// An embedded data file of a clip package (particle effects fired by frame events, for example).
class QFXMemFile {
public:
    virtual ~QFXMemFile() = default;
    virtual const uint8_t* getData() const = 0;
    virtual int getLen() const = 0;
    virtual const std::string& getKey() const = 0;
};

class QFXMemFileImpl : public engine::Object, public QFXMemFile {
public:
    QFXMemFileImpl(const uint8_t* bytes, int length, std::string key);
    const uint8_t* getData() const override { return bytes_.empty() ? nullptr : bytes_.data(); }
    int getLen() const override { return static_cast<int>(bytes_.size()); }
    const std::string& getKey() const override { return key_; }

private:
    std::vector<uint8_t> bytes_;
    std::string key_;
};

// A growable byte buffer that keeps its storage between uses.
class QFXDataBuffer {
public:
    // Ignores null or a length of 0 or less.
    void appand(const void* bytes, int length);
    // Null while empty.
    const uint8_t* getData() const { return size_ == 0 ? nullptr : storage_.data(); }
    std::size_t getDataSize() const { return size_; }
    void clear(bool freeStorage);
    std::size_t capacity() const { return storage_.size(); }

private:
    std::vector<uint8_t> storage_;
    std::size_t size_ = 0;
};

// Embedded files by key, shared between the stages loaded from one path. The cache holds no
// reference: an entry lives while a reference it handed out is held (until that many
// releaseMemFile calls). Main thread only.
class QFXMemFileCache {
public:
    // The cached file of `key` with one more reference, or a new one (a copy of the bytes) with one.
    static QFXMemFile* takeMemFile(const uint8_t* bytes, int length, const std::string& key);
    // Drops one reference; the entry leaves the cache with the last one it handed out.
    static void releaseMemFile(QFXMemFile* file);
    static std::size_t size();
};

// Embedded atlases by stage key + "@" + name, shared the same way.
class QFXMemTextureCache {
public:
    // The cached texture with one more reference, or a new one decoded by the name's extension
    // (null, logged, when it cannot be decoded).
    static engine::Texture2D* takeTexture(const uint8_t* bytes, int length, const std::string& name,
                                          const std::string& stageKey);
    static void releaseTexture(engine::Texture2D* texture);
    // The key a cached texture is held under ("" when it is not cached).
    static std::string keyForTexture(engine::Texture2D* texture);
    static std::size_t size();
};
