#pragma once

#include <set>
#include <string>
#include <unordered_map>

#include "engine/base/Geometry.h"
#include "engine/base/Object.h"
#include "engine/render/Texture2D.h"

namespace engine {

class Dictionary;

// A rectangle of a texture shown as one picture. Rotated frames are stored in the atlas turned
// 90 degrees clockwise; sprites turn them back upright.
class SpriteFrame : public Object {
public:
    // Rectangles and sizes in points; the pixel forms are points x content scale.
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect);
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated,
                                          const Point& offset, const Size& originalSize);
    // Pixels, as atlas files give them.
    static SpriteFrame* createWithTextureInPixels(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                                  const Point& offsetInPixels,
                                                  const Size& originalSizeInPixels);
    bool init() { return true; }

    Texture2D* getTexture() const { return texture_.get(); }
    // The picture's rectangle in the texture, as the picture stands (not turned), in points.
    const Rect& getRect() const { return rect_; }
    const Rect& getRectInPixels() const { return rectInPixels_; }
    bool isRotated() const { return rotated_; }
    // Where the trimmed rectangle's centre sits from the untrimmed picture's centre.
    const Point& getOffset() const { return offset_; }
    const Point& getOffsetInPixels() const { return offsetInPixels_; }
    const Size& getOriginalSize() const { return originalSize_; }
    const Size& getOriginalSizeInPixels() const { return originalSizeInPixels_; }

private:
    Retained<Texture2D> texture_;
    Rect rect_;
    Rect rectInPixels_;
    bool rotated_ = false;
    Point offset_;
    Point offsetInPixels_;
    Size originalSize_;
    Size originalSizeInPixels_;
};

// Frames by name, from atlas property lists: a "frames" dictionary whose entries give, by
// "metadata"/"format":
//   0: "x", "y", "width", "height", "offsetX", "offsetY", "originalWidth", "originalHeight"
//   1, 2: "frame" "{{x,y},{w,h}}", "offset" "{x,y}", "sourceSize" "{w,h}", "rotated" (2 only)
//   3: "textureRect", "spriteOffset", "spriteSourceSize", "textureRotated"
// in atlas pixels. The texture is "metadata"/"textureFileName" beside the plist, else the plist's
// name with ".png". Atlases come from the resource server: frames outside their texture or with
// malformed numbers are skipped with a log line.
class SpriteFrameCache {
public:
    static SpriteFrameCache& getInstance();
    static void destroyInstance();

    // False (logged) when the plist or its texture cannot be loaded.
    bool addSpriteFramesWithFile(const std::string& plist);
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    bool addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);

    // Null, with the name in the log, when unknown.
    SpriteFrame* spriteFrameByName(const std::string& name) const;
    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFramesFromFile(const std::string& plist);
    // Drops the frames that only the cache holds.
    void removeUnusedSpriteFrames();
    void removeSpriteFrames();
    size_t count() const { return frames_.size(); }

private:
    SpriteFrameCache() = default;
    bool isLoaded(const std::string& plist) const;
    bool addFrames(Dictionary* root, Texture2D* texture, const std::string& plist);

    std::unordered_map<std::string, Retained<SpriteFrame>> frames_;
    std::unordered_map<std::string, std::set<std::string>> framesOfFile_;
};

}  // namespace engine
