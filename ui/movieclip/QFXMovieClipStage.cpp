/*
 * Builds a stage from a binary animation package and gives back what it holds when it dies. The
 * factories lead to an init road that finds the data and perhaps a texture, and all of these roads
 * end in initWithANIAndTexture, which calls loadClip to parse the stream. loadClip works on local
 * containers and moves them into the members after the last check, so a failed parse leaves the
 * members it fills untouched. Clips refer to events by plain pointer, so events_ must live as long
 * as clips_. Memory files and an embedded texture are taken from caches and must go back to the
 * same caches, which the destructor does after the instances are gone.
 */
#include "ui/movieclip/QFXMovieClipStage.h"

#include <algorithm>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Image.h"
#include "engine/platform/ZipFile.h"
#include "engine/render/TextureCache.h"

namespace {

// A first field with this value marks version 0 and is at the same time the frame rate; any other
// value is the version number.
constexpr int kOldFileHead = 24;
// Four vertices of 28 bytes: x, y, z, two 4-byte colours, u and v. These bytes are read straight
// into the quad structure, so its size and field order must stay as they are.
constexpr std::size_t kRawQuadBytes = 112;
// 8 bytes of colours shared by the quad, then four vertices of 12 bytes: x and y as floats, u and
// v as 16-bit numbers.
constexpr std::size_t kCompactQuadBytes = 56;

// Reads one field after another and remembers the first that did not fit.
class FieldReader {
public:
    // Holds a reference, so the stream must outlive the reader. Code that peeks and seeks on the
    // stream directly moves the same position.
    explicit FieldReader(QFXStreamData& stream) : stream_(stream) {}

    bool ok() const { return failure_.empty(); }
    const std::string& failure() const { return failure_; }

    // The first reason is kept, because later failures are usually only its consequences.
    bool fail(const std::string& why) {
        if (failure_.empty()) failure_ = why;
        return false;
    }
    // Counts and lengths are checked against what remains before anything is allocated.
    bool fits(std::size_t count, std::size_t bytesEach, const char* field) {
        // Dividing the remainder avoids an overflow that count * bytesEach could have. With 500
        // bytes left and 56 each, 500 / 56 gives 8, so a count of 9 is refused.
        if (bytesEach != 0 && count > stream_.remaining() / bytesEach)
            return fail(std::string(field) + " beyond the end of the data");
        return true;
    }
    uint16_t u16(const char* field) {
        // The value comes back even when the read ran over the end, so callers must ask ok()
        // before they use it as a size or an index.
        uint16_t value = stream_.readUInt16();
        check(field);
        return value;
    }
    int32_t i32(const char* field) {
        int32_t value = stream_.readInt();
        check(field);
        return value;
    }
    float f32(const char* field) {
        float value = 0;
        stream_.read(&value, sizeof value);
        check(field);
        return value;
    }
    std::string string(const char* field) {
        std::string text = stream_.readString();
        check(field);
        return text;
    }
    bool bytes(void* out, std::size_t length, const char* field) {
        bool read = stream_.read(out, length);
        check(field);
        return read;
    }

private:
    // Runs after each read, so the message names the first field that went past the end, however
    // many reads follow before ok() is asked.
    void check(const char* field) {
        if (stream_.overrun() && failure_.empty()) failure_ = std::string("truncated at ") + field;
    }

    QFXStreamData& stream_;
    std::string failure_;
};

// The key is the full path, or the name as it was asked for when no path could be resolved.
void loadFailed(const std::string& key, const std::string& why) {
    engine::logLine(engine::LogLevel::Error, "movie clip " + key + ": " + why);
    engine::FileUtils::getInstance().noteUnloadableFile(key, why);
}

// Expands one packed vertex. The colours stand once per quad and are copied into each corner, and
// z is always 0. memcpy is used for the floats because the packed bytes need not be aligned. The
// texture coordinates are low byte first and scaled to 0..1: bytes FF FF give 65535 and so 1.0,
// bytes 00 80 give 32768 and so about 0.5.
void readVertex(const uint8_t* at, const uint8_t mcolor[4], const uint8_t acolor[4], qfxV3F_C4B2_T2F& v) {
    std::memcpy(&v.x, at, 4);
    std::memcpy(&v.y, at + 4, 4);
    v.z = 0;
    std::memcpy(v.mcolor, mcolor, 4);
    std::memcpy(v.acolor, acolor, 4);
    uint16_t u = static_cast<uint16_t>(at[8] | at[9] << 8);
    uint16_t w = static_cast<uint16_t>(at[10] | at[11] << 8);
    v.u = static_cast<float>(u) / 65535.0f;
    v.v = static_cast<float>(w) / 65535.0f;
}

}  // namespace

// --- factories ---

QFXMovieClipStage* QFXMovieClipStage::createWithANIFile(const std::string& file) {
    return engine::createObjectWith<QFXMovieClipStage>(&QFXMovieClipStage::initWithANIFile, file);
}

QFXMovieClipStage* QFXMovieClipStage::createWithANIFileAndTextureFile(const std::string& aniFile,
                                                                      const std::string& textureFile) {
    return engine::createObjectWith<QFXMovieClipStage>(&QFXMovieClipStage::initWithANIFileAndTextureFile,
                                                       aniFile, textureFile);
}

QFXMovieClipStage* QFXMovieClipStage::createWithZipFile(const std::string& zipFile) {
    return engine::createObjectWith<QFXMovieClipStage>(&QFXMovieClipStage::initWithZipFile, zipFile);
}

QFXMovieClipStage* QFXMovieClipStage::createWithANIAndTexture(QFXStreamData* stream,
                                                              engine::Texture2D* texture, bool textureShared,
                                                              const std::string& key) {
    return engine::createObjectWith<QFXMovieClipStage>(&QFXMovieClipStage::initWithANIAndTexture, stream,
                                                       texture, textureShared, key);
}

QFXMovieClipStage::QFXMovieClipStage() = default;

// --- loading roads ---

bool QFXMovieClipStage::initWithANIFile(const std::string& file) {
    // The empty texture name means that no texture is given, so loadClip looks for an embedded
    // one.
    return initWithANIFileAndTextureFile(file, std::string());
}

bool QFXMovieClipStage::initWithANIFileAndTextureFile(const std::string& aniFile,
                                                      const std::string& textureFile) {
    if (!init()) return false;
    auto& files = engine::FileUtils::getInstance();
    // The full path becomes the key of the stage: it appears in the log and prefixes the names of
    // the package's files in the memory file cache.
    std::string key = files.fullPathForFilename(aniFile);
    if (key.empty()) {
        loadFailed(aniFile, "file not found");
        return false;
    }
    // Stays null when no texture was named or it did not load; this null is what later makes
    // loadClip read the embedded texture section.
    engine::Texture2D* texture = nullptr;
    if (!textureFile.empty()) {
        texture = engine::TextureCache::getInstance().addImage(textureFile);
        // No texture obtained: the package's own, when it has one, serves.
        if (!texture)
            engine::logLine(engine::LogLevel::Warning, "movie clip " + key + ": texture " + textureFile +
                                                           " not loaded, reading the embedded one");
    }
    QFXStreamDataFromFile stream(key);
    if (!stream.isLoaded()) {
        loadFailed(key, "cannot read the file");
        return false;
    }
    return initWithANIAndTexture(&stream, texture, true, key);
}

bool QFXMovieClipStage::initWithZipFile(const std::string& zipFile) {
    if (!init()) return false;
    std::string key = engine::FileUtils::getInstance().fullPathForFilename(zipFile);
    if (key.empty()) {
        loadFailed(zipFile, "file not found");
        return false;
    }
    engine::ZipFile zip(key);
    if (!zip.isOpen()) {
        loadFailed(key, "not a readable zip");
        return false;
    }
    auto& cache = engine::TextureCache::getInstance();
    // The texture is cached under the zip's own path, so a further stage from the same zip can
    // skip reading and decoding the picture while it is cached.
    engine::Texture2D* texture = cache.textureForKey(key);
    if (!texture && zip.fileExists(kZipTextureName)) {
        auto bytes = zip.getFileData(kZipTextureName);
        engine::Image* image =
            bytes ? engine::Image::createWithImageData(bytes->data(), bytes->size()) : nullptr;
        if (image) texture = cache.addImage(image, key);
    }
    // Unlike the plain file road, this one has no fallback to an embedded texture: without a
    // picture the load ends before the animation is read.
    if (!texture) {
        engine::logLine(engine::LogLevel::Error, "movie clip " + key + ": texture is NULL");
        engine::FileUtils::getInstance().noteUnloadableFile(key, "texture is NULL");
        return false;
    }
    // Holds the texture through the rest of this method; the stage takes its own reference only
    // after the parse has succeeded.
    engine::Retained<engine::Texture2D> keep(texture);
    auto animation = zip.fileExists(kZipAnimationName) ? zip.getFileData(kZipAnimationName) : std::nullopt;
    zip.close();
    // A missing entry, an unreadable one and an empty one all end here.
    if (!animation || animation->empty()) {
        loadFailed(key, std::string("no ") + kZipAnimationName);
        return false;
    }
    QFXStreamData stream(std::move(*animation));
    return initWithANIAndTexture(&stream, texture, true, key);
}

bool QFXMovieClipStage::initWithANIAndTexture(QFXStreamData* stream, engine::Texture2D* texture,
                                              bool textureShared, const std::string& key) {
    if (!init()) return false;
    // version_ leaves -1 only at the end of a successful loadClip, so it doubles as the mark that
    // the stage is loaded.
    if (version_ != -1) return false;  // loaded once, never reloaded
    if (!stream) {
        loadFailed(key, "no data");
        return false;
    }
    key_ = key;
    // The last argument tells loadClip to leave the embedded texture alone, so texture_ is still
    // null when the given one is stored below.
    if (!loadClip(*stream, key, texture != nullptr)) {
        // Nothing half-loaded stays behind: the destructor releases what the caches handed out.
        return false;
    }
    if (texture) {
        // Paired with the plain release in releaseTexture, which is chosen because
        // textureFromCache_ is false, whatever textureShared says.
        texture->retain();
        texture_ = texture;
        textureShared_ = textureShared;
        textureFromCache_ = false;
    }
    return true;
}

// Parses in the fixed order of the format: head, events, clips, then from version 2 on the files
// and the optional texture. Each count is checked against the remaining bytes before memory is
// sized by it.
bool QFXMovieClipStage::loadClip(QFXStreamData& stream, const std::string& key, bool textureGiven) {
    FieldReader in(stream);
    auto failed = [&] {
        loadFailed(key, in.failure());
        return false;
    };
    int head = in.u16("head");
    int version = head == kOldFileHead ? 0 : head;
    // A head of 24 gives version 0 at 24 frames a second. A head of 2 gives version 2, and the
    // rate is the next field.
    int frameRate = head == kOldFileHead ? kOldFileHead : in.u16("frameRate");
    if (!in.ok()) return failed();
    if (frameRate == 0) {
        in.fail("frame rate 0");
        return failed();
    }
    // Version 1 differs from 0 in its separate rate field and packed quads. Version 2 and above
    // add event sizes, reference boxes and the sections after the clips.
    const bool v2 = version >= 2;

    int eventCount = in.u16("eventCount");
    // The least an event can take: 2 bytes for the name, 2 for the data length, and from version 2
    // on 4 more for width and height.
    if (!in.ok() || !in.fits(static_cast<std::size_t>(eventCount), v2 ? 8 : 4, "events")) return failed();
    // Each event is allocated by itself, so the pointers that clips keep stay valid when this
    // vector is moved into events_.
    std::vector<std::unique_ptr<QFXMovieEvent>> events;
    events.reserve(static_cast<std::size_t>(eventCount));
    for (int i = 0; i < eventCount; ++i) {
        auto event = std::make_unique<QFXMovieEvent>();
        std::string name = in.string("event name");
        int length = in.u16("event dataLength");
        if (!in.ok() || !in.fits(static_cast<std::size_t>(length), 1, "event data")) return failed();
        std::vector<char> data(static_cast<std::size_t>(length));
        in.bytes(data.data(), data.size(), "event data");
        if (v2) {
            event->width = in.u16("event width");
            event->height = in.u16("event height");
        }
        if (!in.ok()) return failed();
        qfxSetEventRecord(*event, name, data.data(), length);
        events.push_back(std::move(event));
    }

    int clipCount = in.u16("clipCount");
    // The least a clip can take is 8 bytes: 2 each for the name, refCount, frameCount and a single
    // itemStart entry.
    if (!in.ok() || !in.fits(static_cast<std::size_t>(clipCount), 8, "clips")) return failed();
    std::map<std::string, std::unique_ptr<QFXMovieClip>> clips;
    // Two 16-bit indices, and from version 2 on a box of 32 bytes of floats.
    const std::size_t refBytes = v2 ? 36 : 4;
    const std::size_t quadBytes = version == 0 ? kRawQuadBytes : kCompactQuadBytes;
    for (int c = 0; c < clipCount; ++c) {
        auto clip = std::make_unique<QFXMovieClip>(in.string("clip name"), this);
        int refCount = in.u16("refCount");
        if (!in.ok() || !in.fits(static_cast<std::size_t>(refCount), refBytes, "refs")) return failed();
        // References come before frameCount in the data, so they are parked here and checked once
        // the number of frames is known.
        struct Ref {
            int frame;
            int event;
            qfxEventExData ex;
        };
        std::vector<Ref> refs(static_cast<std::size_t>(refCount));
        for (Ref& ref : refs) {
            ref.frame = in.u16("ref frame");
            ref.event = in.u16("ref eventIndex");
            if (v2)
                for (float& corner : ref.ex.box) corner = in.f32("ref box");
        }
        int frameCount = in.u16("frameCount");
        // There is one entry more than there are frames, and the last one is the number of quads.
        // Three frames have four entries; if the last is 5, then 5 quads follow, 280 bytes packed
        // or 560 raw.
        if (!in.ok() || !in.fits(static_cast<std::size_t>(frameCount) + 1, 2, "itemStart")) return failed();
        clip->itemStart_.resize(static_cast<std::size_t>(frameCount) + 1);
        for (int& start : clip->itemStart_) start = in.u16("itemStart");
        if (!in.ok()) return failed();
        // With the entries in order none can exceed the last, so no start points past the end of
        // quads_. Equal neighbours are allowed.
        if (!std::is_sorted(clip->itemStart_.begin(), clip->itemStart_.end())) {
            in.fail("itemStart of clip \"" + clip->getName() + "\" decreases");
            return failed();
        }
        auto total = static_cast<std::size_t>(clip->itemStart_.back());
        if (!in.fits(total, quadBytes, "quads")) return failed();
        clip->quads_.resize(total);
        if (version == 0) {
            in.bytes(clip->quads_.data(), total * kRawQuadBytes, "quads");
        } else {
            // peek does not move the stream. The pointer may be walked over all quads because fits
            // has already proved that total * 56 bytes remain.
            const uint8_t* at = stream.peek();
            for (auto& quad : clip->quads_) {
                const uint8_t* mcolor = at;
                const uint8_t* acolor = at + 4;
                // The corners are stored in the order top left, bottom left, top right, bottom
                // right, at offsets 8, 20, 32 and 44, which ends the quad at 56.
                readVertex(at + 8, mcolor, acolor, quad.tl);
                readVertex(at + 20, mcolor, acolor, quad.bl);
                readVertex(at + 32, mcolor, acolor, quad.tr);
                readVertex(at + 44, mcolor, acolor, quad.br);
                at += kCompactQuadBytes;
            }
            // Moves past the bytes read through the pointer, counted from the current position;
            // without it the next clip would be parsed from quad data.
            stream.seek(static_cast<long>(total * kCompactQuadBytes), 1);
        }
        if (!in.ok()) return failed();

        // Each frame starts with a null list and keeps it when it has no events, so readers must
        // test the pointer.
        clip->events_.resize(static_cast<std::size_t>(frameCount));
        int dropped = 0;
        for (Ref& ref : refs) {
            // A bad reference is skipped and counted, not treated as a failed load. With 10 frames
            // the valid ones are 0 to 9, so a reference to frame 10 is dropped.
            if (ref.frame >= frameCount || ref.event >= eventCount) {
                ++dropped;
                continue;
            }
            QFXMovieEvent* event = events[static_cast<std::size_t>(ref.event)].get();
            // The placement needs the event's width and height, so it is worked out here per
            // reference; one event can be used by many frames with different boxes.
            if (v2)
                qfxComputeEventPlacement(ref.ex, event->width, event->height);
            else
                ref.ex = qfxEventExData();
            auto& list = clip->events_[static_cast<std::size_t>(ref.frame)];
            if (!list) list = std::make_unique<std::vector<QFXEventInfo>>();
            // Events of the same frame keep the order of the references in the data.
            list->push_back(QFXEventInfo{event, ref.ex});
        }
        if (dropped > 0)
            engine::log(engine::LogLevel::Warning,
                        "movie clip %s: clip \"%s\" drops %d event references to a missing frame or event",
                        key.c_str(), clip->getName().c_str(), dropped);
        // A later clip of the same name replaces the earlier.
        std::string name = clip->getName();
        clips[name] = std::move(clip);
    }

    std::map<std::string, QFXMemFile*> files;
    // The map holds plain pointers taken from the cache, so each failing exit after the first take
    // must call this or the cache would keep the holds.
    auto releaseFiles = [&files] {
        for (auto& entry : files) QFXMemFileCache::releaseMemFile(entry.second);
        files.clear();
    };
    engine::Texture2D* embedded = nullptr;
    if (v2) {
        int fileCount = in.u16("fileCount");
        // The least a file can take is 2 bytes for the name and 4 for the length. Nothing has been
        // taken yet, so this exit has nothing to release.
        if (!in.ok() || !in.fits(static_cast<std::size_t>(fileCount), 6, "files")) return failed();
        for (int i = 0; i < fileCount; ++i) {
            std::string name = in.string("file name");
            int32_t length = in.i32("file length");
            // Tested before the cast to size_t, which would turn a negative length into a huge one
            // and hide the real reason.
            if (in.ok() && length < 0) in.fail("file length " + std::to_string(length));
            if (!in.ok() || !in.fits(static_cast<std::size_t>(length), 1, "file data")) {
                releaseFiles();
                return failed();
            }
            // The package key in front keeps files of the same name from different packages apart
            // in the cache.
            QFXMemFile* file = QFXMemFileCache::takeMemFile(stream.peek(), length, key + "@" + name);
            stream.seek(length, 1);
            auto old = files.find(name);
            // For a repeated name the later file wins, and the hold on the earlier one is given
            // back so that takes and releases stay in balance.
            if (old != files.end()) QFXMemFileCache::releaseMemFile(old->second);
            files[name] = file;
        }
        // A file that ends right before "hasTexture" has no embedded texture; a caller's texture
        // leaves the section unread.
        if (!textureGiven && !stream.atEnd()) {
            int hasTexture = in.u16("hasTexture");
            if (in.ok() && hasTexture != 0) {
                std::string name = in.string("texture name");
                int32_t length = in.i32("texture length");
                if (in.ok() && length < 0) in.fail("texture length " + std::to_string(length));
                if (in.ok() && in.fits(static_cast<std::size_t>(length), 1, "texture data")) {
                    // Taken only after the last check of this section, so the failing exit below
                    // never has a texture to give back. A null result does not fail the load; the
                    // stage is then without a texture.
                    embedded = QFXMemTextureCache::takeTexture(stream.peek(), length, name, key);
                    stream.seek(length, 1);
                }
            }
            if (!in.ok()) {
                releaseFiles();
                return failed();
            }
        }
    }

    // No check follows from here on, so the members are filled together.
    version_ = version;
    frameRate_ = frameRate;
    events_ = std::move(events);
    clips_ = std::move(clips);
    files_ = std::move(files);
    if (embedded) {
        texture_ = embedded;
        textureShared_ = true;
        // Both flags must be set for releaseTexture to return the texture to QFXMemTextureCache.
        textureFromCache_ = true;
    }
    return true;
}

// --- queries ---

QFXMovieEvent* QFXMovieClipStage::getEvent(int index) const {
    // The index is the event's position in the package; out of range gives null.
    if (index < 0 || index >= static_cast<int>(events_.size())) return nullptr;
    return events_[static_cast<std::size_t>(index)].get();
}

QFXMovieClip* QFXMovieClipStage::getMovieClipByName(const std::string& name) const {
    auto found = clips_.find(name);
    return found == clips_.end() ? nullptr : found->second.get();
}

// The names come in sorted order, not in the order of the package, and a repeated name appears
// once.
std::vector<std::string> QFXMovieClipStage::getMovieClipNames() const {
    std::vector<std::string> names;
    for (const auto& entry : clips_) names.push_back(entry.first);
    return names;
}

// The stage keeps its hold on the file until its destructor; the caller gets no hold of its own.
QFXMemFile* QFXMovieClipStage::getMemFile(const std::string& name) const {
    auto found = files_.find(name);
    return found == files_.end() ? nullptr : found->second;
}

std::vector<std::string> QFXMovieClipStage::getMemFileNames() const {
    std::vector<std::string> names;
    for (const auto& entry : files_) names.push_back(entry.first);
    return names;
}

// --- release ---

void QFXMovieClipStage::releaseTexture() {
    if (!texture_) return;
    // A texture must go back the way it came: to the memory cache when loadClip took it there,
    // otherwise by undoing the retain of initWithANIAndTexture.
    if (textureShared_ && textureFromCache_)
        QFXMemTextureCache::releaseTexture(texture_);
    else
        texture_->release();
    // Cleared so that a second call does nothing.
    texture_ = nullptr;
    textureShared_ = textureFromCache_ = false;
}

// The order matters: instances use clips of this stage and tell the observers when they are
// removed, so they go while both still exist. The first loop reads the size anew at each step, so
// an instance added during a removal is removed as well.
QFXMovieClipStage::~QFXMovieClipStage() {
    // Instances go the way they go in a pass: removed (their listeners told), then deleted.
    for (std::size_t i = 0; i < instances_.size(); ++i) instances_[i]->removeSelf();
    // Released in a second pass, so no instance is let go while listeners of another are still
    // being told.
    for (QFXMovieClipInstance* instance : instances_) instance->release();
    instances_.clear();
    // Gives back the reference the stage holds on each observer's object while it is registered.
    for (QFXMovieClipInstanceLifeOb* observer : observers_) observer->getCCObject()->release();
    observers_.clear();
    for (auto& entry : files_) QFXMemFileCache::releaseMemFile(entry.second);
    files_.clear();
    releaseTexture();
    deleteGlObjects();
}
