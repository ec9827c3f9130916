#pragma once

#include <string>
#include <vector>

#include "engine/render/GLStateCache.h"
#include "engine/render/QuadRenderer.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"
#include "engine/scene/RGBAProtocol.h"
#include "engine/scene/Sprite.h"

namespace engine {

// A picture stretched to any size in nine parts. The cap insets are the centre part, a rectangle in
// the picture's points measured from its top-left corner (as the picture's file stands). The four
// corners keep their size; the edges stretch along one axis and the centre along both. A zero-sized
// inset rectangle means the middle third of each side. Insets reaching outside the picture are cut
// to it.
//
// The content size is the size drawn at (preferred size); it starts as the picture's. When it is
// smaller than the two caps of an axis, the caps of that axis shrink in proportion and the centre
// vanishes. Anchored at the centre, like a sprite. A trimmed frame stretches its trimmed rectangle.
// All nine parts are drawn in one call.
class Scale9Sprite : public Node, public RGBAProtocol {
public:
    ENGINE_CREATE_FUNC(Scale9Sprite)
    // Null (logged) when the image or frame is missing.
    static Scale9Sprite* create(const std::string& file);
    static Scale9Sprite* create(const std::string& file, const Rect& rect, const Rect& capInsets);
    static Scale9Sprite* create(const Rect& capInsets, const std::string& file);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect());
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name, const Rect& capInsets = Rect());

    bool init() override;
    bool initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);

    // Another picture at the same content size and insets.
    bool setSpriteFrame(SpriteFrame* frame);

    void setCapInsets(const Rect& capInsets);
    // The insets in use (defaults and cuts applied).
    const Rect& getCapInsets() const { return capInsets_; }
    const Size& getOriginalSize() const { return originalSize_; }

    void setPreferredSize(const Size& size) { setContentSize(size); }
    const Size& getPreferredSize() const { return getContentSize(); }
    void setContentSize(const Size& size) override;

    Color3B getColor() const override { return color_; }
    void setColor(Color3B color) override;
    uint8_t getOpacity() const override { return opacity_; }
    void setOpacity(uint8_t opacity) override;

    Texture2D* getTexture() const { return texture_.get(); }
    const BlendFunc& getBlendFunc() const { return blend_; }
    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }

    // The parts drawn (up to nine, empty ones left out), in the node's space.
    const std::vector<QuadV2F_C4B_T2F>& getQuads() const { return quads_; }

    void draw() override;

private:
    void updateQuads();

    Retained<Texture2D> texture_;
    Retained<Sprite> piece_;  // not a child: it turns texture rectangles into quads
    Rect rect_;               // the picture in the texture, points, as a sprite takes it
    bool rotated_ = false;
    Size originalSize_;
    Rect requestedInsets_;
    Rect capInsets_;
    Color3B color_ = colors::white;
    uint8_t opacity_ = 255;
    BlendFunc blend_ = kBlendStraightAlpha;
    std::vector<QuadV2F_C4B_T2F> quads_;
};

}  // namespace engine
