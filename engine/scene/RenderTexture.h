#pragma once

#include <string>

#include "engine/platform/Image.h"
#include "engine/render/GL.h"
#include "engine/render/Matrix.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Sprite.h"

namespace engine {

// An offscreen frame buffer that nodes are drawn into between begin() and end(). Sized in points
// (pixels = points x content scale); its texture holds premultiplied colours and is flagged so.
class RenderTexture : public Node {
public:
    // Null for a zero, negative or oversized (beyond 8192 pixels) size, or without a GL context.
    static RenderTexture* create(float width, float height);
    ~RenderTexture() override;
    bool init() override { return Node::init(); }
    bool initWithSize(float width, float height);

    // Draws go into the texture from here, in its own points from its lower-left corner.
    void begin();
    void beginWithClear(float r, float g, float b, float a);
    // Back to the previous frame buffer, viewport and matrices.
    void end();
    void clear(float r, float g, float b, float a);

    // Shows the result (upright); also what visiting the render texture draws.
    Sprite* getSprite() const { return sprite_; }
    Texture2D* getTexture() const { return texture_.get(); }
    int getPixelsWide() const { return pixelsWide_; }
    int getPixelsHigh() const { return pixelsHigh_; }

    // The pixels, rows top first (premultiplied RGBA); a new autoreleased image.
    Image* newImage();
    // As a PNG, written atomically.
    bool saveToFile(const std::string& path);

    void visit() override;

private:
    GLuint frameBuffer_ = 0;
    GLuint depthStencil_ = 0;
    Retained<Texture2D> texture_;
    Sprite* sprite_ = nullptr;  // retained
    int pixelsWide_ = 0;
    int pixelsHigh_ = 0;
    bool drawing_ = false;
    GLint savedFrameBuffer_ = 0;
    GLint savedViewport_[4] = {0, 0, 0, 0};
    scissor::Mapping savedMapping_;
};

}  // namespace engine
