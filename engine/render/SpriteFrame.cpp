/*
 * Creates sprite frames and fills a cache of them by name from atlas property lists. Loading reads
 * the plist and finds its texture, then addFrames parses each entry, checks it against the texture
 * and stores it in frames_, while framesOfFile_ records which names came from which plist.
 * isLoaded compares the two maps, so a frame removed by name or as unused makes the next load read
 * its plist again. Frames hold their geometry in both pixels and points, converted with the
 * director's content scale at creation and not updated afterwards.
 */
#include "engine/render/SpriteFrame.h"

#include <cmath>
#include <cstdlib>

#include "engine/base/Dictionary.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/core/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/PropertyList.h"
#include "engine/render/TextureCache.h"

namespace engine {

namespace {

SpriteFrameCache* g_cache = nullptr;

// Reads the numbers of "{{1,2},{3,4}}" or "{1,2}"; false unless exactly `count` finite numbers.
bool parseNumbers(const std::string& text, float* out, int count) {
    int found = 0;
    const char* p = text.c_str();
    // Braces, commas and blanks all count as separators and nesting is not checked, so
    // "{{1,2},{3,4}}" and "1 2 3 4" give the same four numbers.
    while (*p) {
        if (*p == '{' || *p == '}' || *p == ',' || *p == ' ' || *p == '\t') {
            ++p;
            continue;
        }
        char* end = nullptr;
        double value = std::strtod(p, &end);
        // strtod leaves end at p when it finds no number. Testing found against count before the
        // store keeps a surplus number from being written past the end of out.
        if (end == p || !std::isfinite(value) || std::fabs(value) > 1e6 || found == count) return false;
        out[found++] = static_cast<float>(value);
        p = end;
    }
    return found == count;
}

const String* stringIn(Dictionary* dict, const char* key) {
    // A null dictionary counts as a missing key, so callers can pass an absent "metadata" straight
    // through.
    return dict ? dict->stringForKey(key) : nullptr;
}

bool numberIn(Dictionary* dict, const char* key, float& out) {
    const String* s = stringIn(dict, key);
    return s && parseNumbers(s->getString(), &out, 1);
}

std::string directoryOf(const std::string& path) {
    // The slash is kept so a file name can be appended: "ui/a.plist" gives "ui/", and "a.plist"
    // gives an empty string.
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect) {
    // An untrimmed picture: no offset, and an original size equal to the rectangle's.
    return createWithTexture(texture, rect, false, Point(), rect.size);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated,
                                            const Point& offset, const Size& originalSize) {
    float s = Director::getInstance()->getContentScaleFactor();
    // Points become pixels here and are turned back into points by the pixel form, so both units
    // are filled in one place.
    return createWithTextureInPixels(texture, Rect(rect.origin * s, rect.size * s), rotated, offset * s,
                                     originalSize * s);
}

SpriteFrame* SpriteFrame::createWithTextureInPixels(Texture2D* texture, const Rect& rectInPixels,
                                                    bool rotated, const Point& offsetInPixels,
                                                    const Size& originalSizeInPixels) {
    if (!texture) return nullptr;
    auto* frame = new SpriteFrame();
    float s = Director::getInstance()->getContentScaleFactor();
    frame->texture_ = texture;
    frame->rectInPixels_ = rectInPixels;
    // At a content scale of 2, a pixel rectangle at (64,32) of 100 x 50 becomes one at (32,16) of
    // 50 x 25 in points.
    frame->rect_ = Rect(rectInPixels.origin / s, rectInPixels.size * (1 / s));
    frame->rotated_ = rotated;
    frame->offsetInPixels_ = offsetInPixels;
    frame->offset_ = offsetInPixels / s;
    frame->originalSizeInPixels_ = originalSizeInPixels;
    frame->originalSize_ = originalSizeInPixels * (1 / s);
    // The caller gets an autoreleased frame and must retain it to keep it; the cache does so by
    // storing it in a Retained.
    frame->autorelease();
    return frame;
}

SpriteFrameCache& SpriteFrameCache::getInstance() {
    if (!g_cache) g_cache = new SpriteFrameCache();
    return *g_cache;
}

void SpriteFrameCache::destroyInstance() {
    // Deleting null does nothing, so this may be called before the first use. A later getInstance
    // starts an empty cache, and references to the old one must not be used.
    delete g_cache;
    g_cache = nullptr;
}

bool SpriteFrameCache::isLoaded(const std::string& plist) const {
    // A plist that lost frames since it was read is read again.
    auto found = framesOfFile_.find(plist);
    if (found == framesOfFile_.end()) return false;
    // Only names that were really stored are checked. Entries skipped as malformed do not force
    // another read, and a file whose entries were all skipped counts as loaded.
    for (const std::string& name : found->second)
        if (!frames_.count(name)) return false;
    return true;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    if (isLoaded(plist)) return true;
    Dictionary* root = PropertyList::dictionaryWithContentsOfFile(plist);
    if (!root) {
        logLine(LogLevel::Error, "sprite frames: cannot read \"" + plist + "\"");
        FileUtils::getInstance().noteUnloadableFile(plist, "not a readable property list");
        return false;
    }
    std::string texturePath;
    auto* metadata = root->get<Dictionary>("metadata");
    const String* named = stringIn(metadata, "textureFileName");
    // The texture name is taken relative to the plist's directory. With neither key, or an empty
    // name, "ui/a.plist" falls back to "ui/a.png".
    if (!named) named = stringIn(metadata, "realTextureFileName");
    if (named && !named->getString().empty()) {
        texturePath = directoryOf(plist) + named->getString();
    } else {
        size_t dot = plist.rfind('.');
        texturePath = (dot == std::string::npos ? plist : plist.substr(0, dot)) + ".png";
    }
    Texture2D* texture = TextureCache::getInstance().addImage(texturePath);
    if (!texture) {
        logLine(LogLevel::Error, "sprite frames: \"" + plist + "\" has no texture \"" + texturePath + "\"");
        return false;
    }
    return addFrames(root, texture, plist);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
    // The texture is loaded before the plist is looked at, so a missing texture fails the call
    // even when the frames are already cached.
    Texture2D* texture = TextureCache::getInstance().addImage(textureFile);
    if (!texture) {
        logLine(LogLevel::Error, "sprite frames: \"" + plist + "\" has no texture \"" + textureFile + "\"");
        return false;
    }
    return addSpriteFramesWithFile(plist, texture);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture) {
    // For a plist already loaded the given texture is ignored, and its frames keep the one they
    // were made with.
    if (isLoaded(plist)) return true;
    Dictionary* root = PropertyList::dictionaryWithContentsOfFile(plist);
    if (!root || !texture) {
        logLine(LogLevel::Error, "sprite frames: cannot read \"" + plist + "\"");
        if (!root) FileUtils::getInstance().noteUnloadableFile(plist, "not a readable property list");
        return false;
    }
    return addFrames(root, texture, plist);
}

bool SpriteFrameCache::addFrames(Dictionary* root, Texture2D* texture, const std::string& plist) {
    auto* frames = root->get<Dictionary>("frames");
    if (!frames) {
        logLine(LogLevel::Error, "sprite frames: \"" + plist + "\" has no \"frames\" dictionary");
        return false;
    }
    // Without a stated format, each frame's keys tell it.
    int format = -1;
    float formatNumber = 0;
    if (numberIn(root->get<Dictionary>("metadata"), "format", formatNumber))
        format = static_cast<int>(formatNumber);
    if (format < -1 || format > 3) {
        log(LogLevel::Error, "sprite frames: format %d is not supported", format);
        return false;
    }
    const Size texturePixels = texture->getContentSizeInPixels();
    // The record is made only after the checks above, so a refused file is not taken for loaded. A
    // repeated read adds to the names already there.
    std::set<std::string>& names = framesOfFile_[plist];
    const int formatOfFile = format;
    for (const auto& entry : *frames) {
        auto* frame = dynamic_cast<Dictionary*>(entry.second);
        float rect[4] = {0, 0, 0, 0}, offset[2] = {0, 0}, source[2] = {0, 0};
        bool rotated = false;
        bool ok = frame != nullptr;
        int format = formatOfFile;
        // The format is chosen for each entry: "frame" means 2, "textureRect" means 3, and
        // anything else is read as 0.
        if (ok && format < 0) format = frame->hasKey("frame") ? 2 : frame->hasKey("textureRect") ? 3 : 0;
        if (ok && format == 0) {
            // The position and size are required. The offsets stay 0 when absent, and a missing
            // original size falls back to the rectangle's.
            ok = numberIn(frame, "x", rect[0]) && numberIn(frame, "y", rect[1]) &&
                 numberIn(frame, "width", rect[2]) && numberIn(frame, "height", rect[3]);
            numberIn(frame, "offsetX", offset[0]);
            numberIn(frame, "offsetY", offset[1]);
            if (!numberIn(frame, "originalWidth", source[0])) source[0] = rect[2];
            if (!numberIn(frame, "originalHeight", source[1])) source[1] = rect[3];
            // Negative original sizes are accepted and made positive; the rectangle gets no such
            // treatment and is refused below.
            source[0] = std::fabs(source[0]);
            source[1] = std::fabs(source[1]);
        } else if (ok) {
            const bool v3 = format == 3;
            const String* rectText = stringIn(frame, v3 ? "textureRect" : "frame");
            const String* offsetText = stringIn(frame, v3 ? "spriteOffset" : "offset");
            const String* sourceText = stringIn(frame, v3 ? "spriteSourceSize" : "sourceSize");
            const String* rotatedText = stringIn(frame, v3 ? "textureRotated" : "rotated");
            ok = rectText && parseNumbers(rectText->getString(), rect, 4);
            if (ok && offsetText) ok = parseNumbers(offsetText->getString(), offset, 2);
            if (ok && sourceText)
                ok = parseNumbers(sourceText->getString(), source, 2);
            else if (ok)
                source[0] = rect[2], source[1] = rect[3];
            // Format 1 ignores a "rotated" key, so its frames are upright.
            rotated = format >= 2 && rotatedText && rotatedText->boolValue();
        }
        // The stored rectangle, turned when rotated, must lie inside the texture.
        float storedW = rotated ? rect[3] : rect[2];
        float storedH = rotated ? rect[2] : rect[3];
        if (ok)
            ok = rect[0] >= 0 && rect[1] >= 0 && rect[2] > 0 && rect[3] > 0 &&
                 rect[0] + storedW <= texturePixels.width && rect[1] + storedH <= texturePixels.height;
        if (!ok) {
            logLine(LogLevel::Error,
                    "sprite frames: \"" + plist + "\" frame \"" + entry.first + "\" skipped");
            // A bad entry costs only itself; the rest are still read and the call returns true.
            continue;
        }
        SpriteFrame* made =
            SpriteFrame::createWithTextureInPixels(texture, Rect(rect[0], rect[1], rect[2], rect[3]), rotated,
                                                   Point(offset[0], offset[1]), Size(source[0], source[1]));
        // Names are shared by all plists, so a later frame replaces an earlier one of the same
        // name. Sprites or others that retained the old frame keep it.
        frames_[entry.first] = made;
        names.insert(entry.first);
    }
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    // A null frame is ignored, leaving an existing entry in place. The name is not recorded under
    // any plist.
    if (frame) frames_[name] = frame;
}

SpriteFrame* SpriteFrameCache::spriteFrameByName(const std::string& name) const {
    auto found = frames_.find(name);
    if (found == frames_.end()) {
        logLine(LogLevel::Warning, "sprite frames: no frame \"" + name + "\"");
        return nullptr;
    }
    return found->second.get();
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    frames_.erase(name);
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    auto found = framesOfFile_.find(plist);
    if (found == framesOfFile_.end()) return;
    // Names already removed one by one are passed over, since erasing an absent key does nothing.
    for (const std::string& name : found->second) frames_.erase(name);
    framesOfFile_.erase(found);
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    for (auto it = frames_.begin(); it != frames_.end();) {
        // A count of 1 is the map's own reference. erase returns the next valid iterator, so the
        // loop only advances by itself when the frame stays.
        if (it->second->retainCount() == 1)
            it = frames_.erase(it);
        else
            ++it;
    }
}

void SpriteFrameCache::removeSpriteFrames() {
    frames_.clear();
    // The records must go too: one with no names would still count as loaded.
    framesOfFile_.clear();
}

}  // namespace engine
