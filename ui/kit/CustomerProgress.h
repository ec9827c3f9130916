#pragma once

#include <string>
#include <vector>

#include "engine/base/Array.h"
#include "engine/base/Geometry.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

// A progress bar. The single-image bar shows its picture cut from the left to the filled fraction;
// the three-piece bar is a left cap, a stretched middle and the cap mirrored on the right.
class CustomerProgress : public engine::Node {
public:
    ENGINE_CREATE_FUNC(CustomerProgress)

    // Single image from a sprite frame or an image file; fullWidth places the markers.
    bool initWithImage(const std::string& frameName, float fullWidth);
    bool initWithImageByName(const std::string& imageFile, float fullWidth);
    // Three pieces from sprite frames or image files; the middle stretches to fullWidth - 2 caps.
    bool initWithMiddleImage(const std::string& capFrame, const std::string& middleFrame, float fullWidth);
    bool initWithMiddleImage1(const std::string& capFile, const std::string& middleFile, float fullWidth);

    // The filled fraction, kept within [0, 1].
    void setCurScale(float fraction);
    // Replaces the markers: one sprite of the frame per number n ("0.5"), anchored at (n x fullWidth, 0).
    void addBiaoChiImage(const std::string& frameName, engine::Array* numbers);

    engine::Sprite* getBar() const { return bar_; }
    const engine::Rect& getFullRect() const { return fullRect_; }
    std::size_t markerCount() const { return markers_.size(); }

private:
    bool initSingle(engine::Sprite* bar, float fullWidth);
    bool initPieces(engine::Sprite* cap, engine::Sprite* middle, engine::Sprite* rightCap, float fullWidth);

    float fullWidth_ = 0;
    engine::Sprite* bar_ = nullptr;  // the middle piece in the three-piece form
    engine::Sprite* leftCap_ = nullptr;
    engine::Sprite* rightCap_ = nullptr;
    float middleScale_ = 1;
    float capFraction_ = 0;
    bool singleImage_ = true;
    engine::Rect fullRect_;
    std::vector<engine::Retained<engine::Sprite>> markers_;
};
