/*
 * Redirects drawing into a texture and shows that texture through a sprite. initWithSize builds
 * the colour texture, a depth and stencil buffer and the frame buffer joining them. begin saves
 * the current frame buffer, viewport, scissor mapping and matrices and installs its own; end puts
 * them back, so what is drawn between the two lands in the texture. The sprite is not a child in
 * the tree: visit places and draws it by hand.
 */
#include "engine/scene/RenderTexture.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/GLContext.h"
#include "engine/render/GLStateCache.h"

namespace engine {

RenderTexture* RenderTexture::create(float width, float height) {
    return createObjectWith<RenderTexture>(&RenderTexture::initWithSize, width, height);
}

RenderTexture::~RenderTexture() {
    // Destroyed in the middle of a pass, it still has to give back the saved frame buffer,
    // viewport and matrices.
    if (drawing_) end();
    if (sprite_) sprite_->release();
    if (hasContext()) {
        if (depthStencil_) glDeleteRenderbuffers(1, &depthStencil_);
        if (frameBuffer_) glDeleteFramebuffers(1, &frameBuffer_);
    }
}

bool RenderTexture::initWithSize(float width, float height) {
    if (!init()) return false;
    const float scale = Director::getInstance()->getContentScaleFactor();
    // Rounded up so that a fractional size isn't cut off: 33.5 at scale 1.5 is 50.25 and becomes
    // 51 pixels.
    const double pw = std::ceil(static_cast<double>(width) * scale);
    const double ph = std::ceil(static_cast<double>(height) * scale);
    // Written as a negated test so that NaN, which fails every comparison, is refused too. It also
    // keeps the casts to int below in range.
    if (!(pw >= 1 && ph >= 1 && pw <= kMaxImageDimension && ph <= kMaxImageDimension)) {
        log(LogLevel::Error, "render texture: size %g x %g refused", static_cast<double>(width),
            static_cast<double>(height));
        return false;
    }
    if (!hasContext()) {
        log(LogLevel::Error, "render texture: no GL context");
        return false;
    }
    pixelsWide_ = static_cast<int>(pw);
    pixelsHigh_ = static_cast<int>(ph);

    GLint previous = 0;
    // The screen's frame buffer isn't 0 on every platform, so the current binding is read and put
    // back rather than assumed.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint name = 0;
    glGenTextures(1, &name);
    glstate::bindTexture2D(name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // OpenGL ES 2 needs clamping, and a filter without mipmaps, for textures whose sides aren't
    // powers of two.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, pixelsWide_, pixelsHigh_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    auto* texture = new Texture2D();
    texture->initWithName(name, pixelsWide_, pixelsHigh_, true);
    texture_ = texture;
    // texture_ holds its own reference by now, so this drops the one from new.
    texture->release();

    glGenRenderbuffers(1, &depthStencil_);
    glBindRenderbuffer(GL_RENDERBUFFER, depthStencil_);
    glRenderbufferStorage(GL_RENDERBUFFER, 0x88F0 /* GL_DEPTH24_STENCIL8_OES */, pixelsWide_, pixelsHigh_);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &frameBuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthStencil_);
    // Depth and stencil share one packed buffer, attached at both points.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil_);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status == GL_FRAMEBUFFER_COMPLETE) {
        glClearColor(0, 0, 0, 0);
        // Storage allocated from a null pointer has undefined contents, so the texture is made
        // transparent before its first use.
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        log(LogLevel::Error, "render texture: frame buffer incomplete (%u)", status);
        // The buffer names are already in members, so the destructor deletes them after a failure
        // here.
        return false;
    }

    // The frame buffer's first row is the bottom one: the sprite shows it flipped back.
    sprite_ = Sprite::createWithTexture(texture_.get());
    if (!sprite_) return false;
    sprite_->retain();
    sprite_->setFlipY(true);
    setContentSize(sprite_->getContentSize());
    setAnchorPoint(Point(0.5f, 0.5f));
    return true;
}

void RenderTexture::begin() {
    // Passes don't nest: a second begin would overwrite the saved state with this texture's own.
    if (drawing_) return;
    drawing_ = true;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &savedFrameBuffer_);
    glGetIntegerv(GL_VIEWPORT, savedViewport_);
    savedMapping_ = scissor::mapping();
    const float scale = Director::getInstance()->getContentScaleFactor();
    scissor::setMapping({Point(), scale, scale});
    MatrixStack::projection().push();
    // Drawing inside the pass uses points from the lower-left corner: 200 pixels at scale 2 span 0
    // to 100.
    MatrixStack::projection().load(Mat4::orthographic(0, static_cast<float>(pixelsWide_) / scale, 0,
                                                      static_cast<float>(pixelsHigh_) / scale, -1024, 1024));
    MatrixStack::modelView().push();
    // Transforms of whatever is being visited outside must not shift what is drawn into the
    // texture.
    MatrixStack::modelView().loadIdentity();
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer_);
    glViewport(0, 0, pixelsWide_, pixelsHigh_);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    begin();
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void RenderTexture::end() {
    // Without a matching begin there is nothing to restore, and the pops would take matrices
    // belonging to someone else.
    if (!drawing_) return;
    drawing_ = false;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(savedFrameBuffer_));
    glViewport(savedViewport_[0], savedViewport_[1], savedViewport_[2], savedViewport_[3]);
    MatrixStack::modelView().pop();
    MatrixStack::projection().pop();
    scissor::setMapping(savedMapping_);
}

void RenderTexture::clear(float r, float g, float b, float a) {
    // Inside an open pass it clears and leaves the pass open; otherwise it opens and closes one of
    // its own.
    bool wasDrawing = drawing_;
    if (!wasDrawing) begin();
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    if (!wasDrawing) end();
}

Image* RenderTexture::newImage() {
    if (!hasContext()) return nullptr;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer_);
    ImagePixels pixels;
    pixels.width = pixelsWide_;
    pixels.height = pixelsHigh_;
    pixels.hasAlpha = true;
    pixels.bytes = GLContext::readPixels(0, 0, pixelsWide_, pixelsHigh_);
    // Restoring the earlier binding lets this be called in the middle of a pass without ending it.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    return Image::createWithPixels(std::move(pixels));
}

bool RenderTexture::saveToFile(const std::string& path) {
    Image* image = newImage();
    return image && image->saveToFile(path);
}

// Replaces the base walk: neither draw nor nodes added as children are visited here, only the
// sprite.
void RenderTexture::visit() {
    if (!isVisible()) return;
    MatrixStack::modelView().push();
    MatrixStack::modelView().multiply(Mat4::fromAffine(nodeToParentTransform()));
    // The sprite sits at the render texture's centre.
    sprite_->setPosition(Point(getContentSize().width / 2, getContentSize().height / 2));
    sprite_->visit();
    MatrixStack::modelView().pop();
}

}  // namespace engine
