/*
 * Keeps embedded files and decoded textures shared by key, next to a byte buffer that grows as it
 * is filled. A take either adds a reference to the entry found or creates one, and each take must
 * be matched by a release here: the count of references handed out decides when the entry goes.
 * Releasing elsewhere would leave a map pointing at an object that may be gone. The maps are plain
 * statics without locks.
 */
#include "ui/movieclip/QFXMemFile.h"

#include <algorithm>
#include <cctype>

#include "engine/base/Log.h"
#include "engine/platform/Image.h"
#include "engine/render/Texture2D.h"

QFXMemFileImpl::QFXMemFileImpl(const uint8_t* bytes, int length, std::string key) : key_(std::move(key)) {
    if (bytes && length > 0) bytes_.assign(bytes, bytes + length);
}

// Storage at least doubles when it must grow: 100 bytes held in 100, plus 20 more, makes 200 of
// storage with a size of 120. A pointer from an earlier getData may dangle after that.
void QFXDataBuffer::appand(const void* bytes, int length) {
    if (!bytes || length <= 0) return;
    std::size_t need = size_ + static_cast<std::size_t>(length);
    if (need > storage_.size()) storage_.resize(std::max(need, storage_.size() * 2));
    std::copy_n(static_cast<const uint8_t*>(bytes), length, storage_.data() + size_);
    size_ = need;
}

// Swapping with an empty vector gives the memory back, which clear() on the vector need not do.
void QFXDataBuffer::clear(bool freeStorage) {
    size_ = 0;
    if (freeStorage) std::vector<uint8_t>().swap(storage_);
}

namespace {

// Each entry counts the references it handed out, not the object's own count: others (a sprite
// drawing the texture, a particle effect reading the file) may hold it too.
struct FileEntry {
    QFXMemFileImpl* file = nullptr;
    int taken = 0;
};
std::map<std::string, FileEntry>& memFiles() {
    static std::map<std::string, FileEntry> files;
    return files;
}

struct TextureEntry {
    engine::Texture2D* texture = nullptr;
    int taken = 0;
};
// byKey finds a texture to share; keyOf leads back from the pointer at release. Both are filled
// and erased together.
struct TextureMaps {
    std::map<std::string, TextureEntry> byKey;
    std::map<engine::Texture2D*, std::string> keyOf;
};

TextureMaps& textures() {
    static TextureMaps maps;
    return maps;
}

engine::ImageFormat decoderForName(const std::string& name) {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Matches the extension anywhere in the name, in this order, so "a.png.webp" counts as PNG.
    auto has = [&](const char* part) { return lower.find(part) != std::string::npos; };
    if (has(".png")) return engine::ImageFormat::Png;
    if (has(".jpg") || has(".jpeg")) return engine::ImageFormat::Jpeg;
    if (has(".tif")) return engine::ImageFormat::Tiff;
    if (has(".webp")) return engine::ImageFormat::WebP;
    return engine::ImageFormat::Auto;
}

}  // namespace

QFXMemFile* QFXMemFileCache::takeMemFile(const uint8_t* bytes, int length, const std::string& key) {
    auto& files = memFiles();
    auto found = files.find(key);
    // On a hit the bytes and length passed in are not looked at.
    if (found != files.end()) {
        found->second.file->retain();
        ++found->second.taken;
        return found->second.file;
    }
    auto* file = new QFXMemFileImpl(bytes, length, key);
    files[key] = FileEntry{file, 1};
    return file;
}

void QFXMemFileCache::releaseMemFile(QFXMemFile* file) {
    // Null, or a file that isn't a QFXMemFileImpl, ends here with no reference dropped.
    auto* impl = dynamic_cast<QFXMemFileImpl*>(file);
    if (!impl) return;
    auto& files = memFiles();
    auto found = files.find(impl->getKey());
    // The pointer check keeps a different file with the same key from using up this entry's count,
    // and the entry goes before release can destroy the object.
    if (found != files.end() && found->second.file == impl && --found->second.taken == 0) files.erase(found);
    impl->release();
}

std::size_t QFXMemFileCache::size() {
    return memFiles().size();
}

engine::Texture2D* QFXMemTextureCache::takeTexture(const uint8_t* bytes, int length, const std::string& name,
                                                   const std::string& stageKey) {
    TextureMaps& maps = textures();
    const std::string key = stageKey + "@" + name;
    auto found = maps.byKey.find(key);
    if (found != maps.byKey.end()) {
        found->second.texture->retain();
        ++found->second.taken;
        return found->second.texture;
    }
    engine::ImagePixels pixels;
    std::string error;
    // A failure is not remembered, so the next take of this key tries again.
    if (!bytes || length <= 0 ||
        !engine::decodeImage(bytes, static_cast<std::size_t>(length), decoderForName(name), pixels, error)) {
        engine::logLine(engine::LogLevel::Error,
                        "movie clip " + stageKey + ": embedded texture \"" + name +
                            "\": " + (error.empty() ? std::string("no data") : error));
        return nullptr;
    }
    auto* texture = new engine::Texture2D();
    if (!texture->initWithPixels(pixels)) {
        texture->release();
        engine::logLine(engine::LogLevel::Error,
                        "movie clip " + stageKey + ": embedded texture \"" + name + "\" cannot be made");
        return nullptr;
    }
    maps.byKey[key] = TextureEntry{texture, 1};
    maps.keyOf[texture] = key;
    return texture;
}

void QFXMemTextureCache::releaseTexture(engine::Texture2D* texture) {
    if (!texture) return;
    TextureMaps& maps = textures();
    auto found = maps.keyOf.find(texture);
    // A texture these maps don't know just loses one reference.
    if (found != maps.keyOf.end()) {
        auto entry = maps.byKey.find(found->second);
        if (entry != maps.byKey.end() && --entry->second.taken == 0) {
            maps.byKey.erase(entry);
            maps.keyOf.erase(found);
        }
    }
    texture->release();
}

std::string QFXMemTextureCache::keyForTexture(engine::Texture2D* texture) {
    auto found = textures().keyOf.find(texture);
    return found == textures().keyOf.end() ? std::string() : found->second;
}

std::size_t QFXMemTextureCache::size() {
    return textures().byKey.size();
}
