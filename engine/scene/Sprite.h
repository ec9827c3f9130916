#pragma once

#include <string>

#include "engine/render/GLStateCache.h"
#include "engine/render/QuadRenderer.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"
#include "engine/scene/RGBAProtocol.h"

namespace engine {

class SpriteBatchNode;

// A textured rectangle anchored at its centre. Content size is the picture's untrimmed size in
// points; a trimmed frame's rectangle sits at its offset inside it. Straight textures blend with
// (SRC_ALPHA, ONE_MINUS_SRC_ALPHA), premultiplied ones (render textures) with
// (ONE, ONE_MINUS_SRC_ALPHA).
class Sprite : public Node, public RGBAProtocol {
public:
    ENGINE_CREATE_FUNC(Sprite)
    // Null when the file is missing or cannot be decoded (the path is in the log).
    static Sprite* create(const std::string& file);
    static Sprite* create(const std::string& file, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithSpriteFrameName(const std::string& name);

    bool init() override;
    bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    bool initWithSpriteFrame(SpriteFrame* frame);

    Texture2D* getTexture() const { return texture_.get(); }
    // Keeps the rectangle; a sprite without one takes the whole texture.
    virtual void setTexture(Texture2D* texture);
    // Points of the texture; `untrimmedSize` is the content size.
    void setTextureRect(const Rect& rect);
    void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return rect_; }
    bool isTextureRectRotated() const { return rectRotated_; }
    void setDisplayFrame(SpriteFrame* frame);
    bool isFrameDisplayed(SpriteFrame* frame) const;
    // A new autoreleased frame of what is shown now.
    SpriteFrame* displayFrame() const;

    void setFlipX(bool flip);
    void setFlipY(bool flip);
    bool isFlipX() const { return flipX_; }
    bool isFlipY() const { return flipY_; }

    Color3B getColor() const override { return color_; }
    void setColor(Color3B color) override;
    uint8_t getOpacity() const override { return opacity_; }
    void setOpacity(uint8_t opacity) override;

    const BlendFunc& getBlendFunc() const { return blend_; }
    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    // Null restores the standard "ShaderPositionTextureColor" program at the next draw.
    void setShaderProgram(ShaderProgram* program) { program_ = program; }
    ShaderProgram* getShaderProgram() const { return program_.get(); }

    void draw() override;

    // The quad in the sprite's own space (what a batch transforms and draws).
    const QuadV2F_C4B_T2F& getQuad() const { return quad_; }
    SpriteBatchNode* getBatchNode() const { return batchNode_; }
    void setBatchNode(SpriteBatchNode* batch) { batchNode_ = batch; }

protected:
    void updateQuad();
    void updateColor();
    // Nodes that build their texture late (labels) pick the program like a sprite does.
    ShaderProgram* programForDraw();

    Retained<Texture2D> texture_;
    Retained<ShaderProgram> program_;
    Rect rect_;
    bool rectRotated_ = false;
    bool hasRect_ = false;
    Point offset_;  // of a trimmed frame, points
    bool flipX_ = false;
    bool flipY_ = false;
    Color3B color_ = colors::white;
    uint8_t opacity_ = 255;
    BlendFunc blend_ = kBlendStraightAlpha;
    QuadV2F_C4B_T2F quad_;
    SpriteBatchNode* batchNode_ = nullptr;  // not retained: the batch is an ancestor
};

// Children of one texture drawn in one GL call: every visible Sprite among the descendants is
// transformed on the CPU and drawn as part of the batch's single draw.
class SpriteBatchNode : public Node {
public:
    static SpriteBatchNode* create(const std::string& file, unsigned capacity = 29);
    static SpriteBatchNode* createWithTexture(Texture2D* texture, unsigned capacity = 29);
    bool init() override;
    bool initWithTexture(Texture2D* texture, unsigned capacity);

    Texture2D* getTexture() const { return texture_.get(); }
    void setTexture(Texture2D* texture) { texture_ = texture; }
    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    const BlendFunc& getBlendFunc() const { return blend_; }
    void setShaderProgram(ShaderProgram* program) { program_ = program; }
    ShaderProgram* getShaderProgram() const { return program_.get(); }

    using Node::addChild;
    void addChild(Node* child, int zOrder, int tag) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void visit() override;

private:
    void collect(Node* node, const AffineTransform& toBatch);

    Retained<Texture2D> texture_;
    Retained<ShaderProgram> program_;
    BlendFunc blend_ = kBlendStraightAlpha;
    std::vector<QuadV2F_C4B_T2F> quads_;
};

}  // namespace engine
