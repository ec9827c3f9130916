/*
 * Builds playable particle sequences from a data file with loose images or from a zip package, and
 * keeps their observers and play state. Both factories get parsed draws from one cache, wrap them
 * in a node and then load a texture for each index up to the highest used, giving up with a logged
 * reason if one is missing. The layer drives playback by reading and writing the node's fields and
 * posting on its notification centre. Repeating is itself a completion observer that resets the
 * node.
 */
#include "ui/particles/QFPPNode.h"

#include <algorithm>
#include <cstdio>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Image.h"
#include "engine/platform/ZipFile.h"
#include "engine/render/TextureCache.h"

namespace {

const char* const kEnterFrameEvent = "PPNODE_ENTERFRAME_%d";
const char* const kZipData = "particle";
const char* const kZipImage = "image%03d.png";

std::string imageName(const char* format, const std::string& prefix, int index) {
    char suffix[32];
    // Three digits are a minimum width: index 7 gives "007" and index 1000 gives "1000".
    std::snprintf(suffix, sizeof suffix, format, index);
    return prefix + suffix;
}

void logNull(const char* factory, const std::string& path, const std::string& reason) {
    engine::logLine(engine::LogLevel::Error, std::string(factory) + " is null: " + path + ": " + reason);
}

}  // namespace

// The layer posts under this name and addEnterFrameEvent() registers under it, so both sides must
// build it here.
std::string QFPPNode::enterFrameEventName(int frame) {
    char name[48];
    std::snprintf(name, sizeof name, kEnterFrameEvent, frame);
    return name;
}

QFPPNode::QFPPNode(SharedDraws draws) : draws_(std::move(draws)) {
    // Draws without quads are passed over, so they neither delay the completion nor hold a frame.
    for (const auto& draw : *draws_)
        if (draw->quadCount > 0) lastFrame_ = std::max(lastFrame_, draw->frame);
}

// One map serves both factories, keyed by the path as the caller wrote it. Two spellings of the
// same file are therefore parsed separately.
std::map<std::string, QFPPNode::SharedDraws>& QFPPNode::aniBuffers() {
    static std::map<std::string, SharedDraws> cache;
    return cache;
}

QFPPNode::SharedDraws QFPPNode::drawsForFile(const std::string& dataPath, std::string& error) {
    auto& cache = aniBuffers();
    const auto hit = cache.find(dataPath);
    if (hit != cache.end()) return hit->second;
    const auto bytes = engine::FileUtils::getInstance().getFileData(dataPath);
    if (!bytes) {
        error = "no file";
        return nullptr;
    }
    auto draws = std::make_shared<PdDraws>();
    if (!pd::readDraws(reinterpret_cast<const char*>(bytes->data()), bytes->size(), *draws, error)) return nullptr;
    // Only a successful parse gets here, so a missing or refused file is read again at the next
    // attempt.
    cache.emplace(dataPath, draws);
    return draws;
}

int QFPPNode::textureCountNeeded() const {
    int highest = 0;
    for (const auto& draw : *draws_) highest = std::max(highest, draw->textureIndex);
    // Indices start at 0, so a highest index of 2 needs three images. Draws that use index 0 alone
    // need one.
    return highest + 1;
}

std::shared_ptr<QFPPNode> QFPPNode::createWithANIFileAndTextureFile(const std::string& dataPath,
                                                                    const std::string& imagePrefix) {
    static const char* const kFactory = "QFPPNode::createWithANIFileAndTextureFile";
    std::string error;
    SharedDraws draws = drawsForFile(dataPath, error);
    if (!draws) {
        logNull(kFactory, dataPath, error);
        return nullptr;
    }
    std::shared_ptr<QFPPNode> node(new QFPPNode(draws));
    const int count = node->textureCountNeeded();
    for (int i = 0; i < count; ++i) {
        const std::string image = imageName("%03d.png", imagePrefix, i);
        engine::Texture2D* texture = engine::TextureCache::getInstance().addImage(image);
        if (!texture) {
            logNull(kFactory, dataPath, "no image " + image);
            return nullptr;
        }
        node->textures_.emplace_back(texture);
    }
    return node;
}

std::shared_ptr<QFPPNode> QFPPNode::createWithANIZipFile(const std::string& zipPath) {
    static const char* const kFactory = "QFPPNode::createWithANIZipFile";
    // The package is opened even when its draws are cached, because its images may still have to
    // be read.
    engine::ZipFile zip(engine::FileUtils::getInstance().fullPathForFilename(zipPath));
    auto& cache = aniBuffers();
    SharedDraws draws;
    // The cache is asked before the open check, so cached draws can play without the package as
    // long as the textures are cached too.
    const auto hit = cache.find(zipPath);
    if (hit != cache.end()) {
        draws = hit->second;
    } else if (!zip.isOpen()) {
        // Not cached: the package may still arrive.
        logNull(kFactory, zipPath, "no package");
        return nullptr;
    } else if (!zip.fileExists(kZipData)) {
        // A package without its data stays without it: remember that, so later attempts fail at once.
        cache.emplace(zipPath, std::make_shared<PdDraws>());
    } else {
        std::string error;
        auto parsed = std::make_shared<PdDraws>();
        const auto bytes = zip.getFileData(kZipData);
        if (!bytes) error = "unreadable entry";
        if (!bytes || !pd::readDraws(reinterpret_cast<const char*>(bytes->data()), bytes->size(), *parsed, error)) {
            logNull(kFactory, zipPath, error);
            return nullptr;
        }
        draws = parsed;
        cache.emplace(zipPath, draws);
    }
    // Catches a package just found to lack its data, where draws is still null, and later
    // attempts, which find the empty set cached for it.
    if (!draws || draws->empty()) {
        logNull(kFactory, zipPath, "no draws");
        return nullptr;
    }
    std::shared_ptr<QFPPNode> node(new QFPPNode(draws));
    auto& textures = engine::TextureCache::getInstance();
    const int count = node->textureCountNeeded();
    for (int i = 0; i < count; ++i) {
        const std::string entry = imageName(kZipImage, "", i);
        // The package path is part of the key, so equally named images of two packages stay apart
        // and a second node reuses the textures without decoding.
        const std::string key = zipPath + ":" + entry;
        engine::Texture2D* texture = textures.textureForKey(key);
        if (!texture && zip.fileExists(entry)) {
            if (const auto bytes = zip.getFileData(entry)) {
                if (engine::Image* image = engine::Image::createWithImageData(bytes->data(), bytes->size()))
                    texture = textures.addImage(image, key);
            }
        }
        if (!texture) {
            logNull(kFactory, zipPath, "no image " + entry);
            return nullptr;
        }
        node->textures_.emplace_back(texture);
    }
    return node;
}

bool QFPPNode::initWithQFPPCreator(QFPPCreator*) {
    return false;
}

engine::Texture2D* QFPPNode::getTexture(int index) const {
    // The layer passes indices straight from the recorded draws. A null result makes it skip the
    // draw.
    if (index < 0 || static_cast<std::size_t>(index) >= textures_.size()) return nullptr;
    return textures_[static_cast<std::size_t>(index)].get();
}

void QFPPNode::addEnterFrameEvent(int frame, std::function<void(int, int)> observer) {
    int observed = frame;
    if (frame > lastFrame_) {
        // With a last frame of 30, a request for 45 is registered under frame 30, and the observer
        // is then given 30, not 45.
        observed = lastFrame_;
        engine::log(engine::LogLevel::Warning, "QFPPNode: frame %d observed at the last frame %d", frame, lastFrame_);
    } else if (frame < 0) {
        observed = 0;
        engine::log(engine::LogLevel::Warning, "QFPPNode: frame %d observed at frame 0", frame);
    }
    notifications_.addObserver<int>(enterFrameEventName(observed), std::move(observer));
}

void QFPPNode::addCompleteEvent(std::function<void(int)> observer) {
    notifications_.addObserver<>(kCompleteEvent, std::move(observer));
}

void QFPPNode::setRepeat(int count) {
    if (count == repeat_) return;
    repeat_ = count;
    // At most one repeat observer exists, and -1 means none. Going from one nonzero count to
    // another takes neither branch and only changes the number of plays left.
    if (repeat_ != 0 && repeatObserver_ < 0) {
        repeatObserver_ = notifications_.addObserver<>(kCompleteEvent, [this](int) {
            // With a count of 2, the first completion resets and leaves 1, and the second resets,
            // leaves 0 and removes this observer. The third play then completes without a reset
            // and the layer lets the node go.
            reset();
            // Negative counts repeat for ever.
            if (repeat_ > 0) --repeat_;
            if (repeat_ == 0 && repeatObserver_ >= 0) {
                notifications_.removeObserver(kCompleteEvent, repeatObserver_);
                repeatObserver_ = -1;
            }
        });
    } else if (repeat_ == 0 && repeatObserver_ >= 0) {
        notifications_.removeObserver(kCompleteEvent, repeatObserver_);
        repeatObserver_ = -1;
    }
}

void QFPPNode::reset() {
    // Clearing this makes the layer take a new start time and post from frame 0 again on its next
    // turn. It also stops a posting loop that is under way. A node the layer has already dropped
    // is not added back.
    started_ = false;
    startTime_ = 0.0f;
    lastFramePosted_ = 0;
    scanIndex_ = 0;
}
