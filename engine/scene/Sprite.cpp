/*
 * Builds textured quads for single sprites and merges many sprites into one draw. Rectangle and
 * flip changes rebuild the corners and texture coordinates of a sprite's cached quad, while
 * colour, opacity and a new texture rewrite its vertex colour, so drawing only submits the result.
 * A sprite in a batch skips its own draw. On each visit the batch walks its descendants, moves
 * copies of their quads into its own space and submits them together.
 */
#include "engine/scene/Sprite.h"

#include <utility>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/GLContext.h"
#include "engine/render/Matrix.h"
#include "engine/render/ShaderCache.h"
#include "engine/render/TextureCache.h"

namespace engine {

Sprite* Sprite::create(const std::string& file) {
    Texture2D* texture = TextureCache::getInstance().addImage(file);
    if (!texture) {
        logLine(LogLevel::Error, "sprite: no image \"" + file + "\"");
        return nullptr;
    }
    return createWithTexture(texture);
}

Sprite* Sprite::create(const std::string& file, const Rect& rect) {
    Texture2D* texture = TextureCache::getInstance().addImage(file);
    if (!texture) {
        logLine(LogLevel::Error, "sprite: no image \"" + file + "\"");
        return nullptr;
    }
    return createWithTexture(texture, rect);
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    if (!texture) return nullptr;
    return createWithTexture(texture, Rect(Point(), texture->getContentSize()));
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    return createObjectWith<Sprite>(&Sprite::initWithTexture, texture, rect, rotated);
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    return createObjectWith<Sprite>(&Sprite::initWithSpriteFrame, frame);
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance().spriteFrameByName(name);
    if (!frame) {
        logLine(LogLevel::Error, "sprite: no sprite frame \"" + name + "\"");
        return nullptr;
    }
    return createWithSpriteFrame(frame);
}

bool Sprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Point(0.5f, 0.5f));
    updateColor();
    return true;
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    if (!texture || !init()) return false;
    // The texture goes first because updateQuad divides by its pixel size. On a new sprite this
    // step briefly selects the whole texture, which the next line replaces with the requested
    // rectangle.
    setTexture(texture);
    setTextureRect(rect, rotated, rect.size);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame || !init()) return false;
    setDisplayFrame(frame);
    return true;
}

// Setting the current texture again returns early and leaves a custom blend function alone; a
// different one resets the blend to match its alpha kind. The vertex colour follows, since
// updateColor scales it only for premultiplied textures.
void Sprite::setTexture(Texture2D* texture) {
    if (texture_.get() == texture) return;
    texture_ = texture;
    blend_ = texture && texture->hasPremultipliedAlpha() ? kBlendPremultiplied : kBlendStraightAlpha;
    updateColor();
    if (texture && !hasRect_) setTextureRect(Rect(Point(), texture->getContentSize()));
}

void Sprite::setTextureRect(const Rect& rect) {
    setTextureRect(rect, false, rect.size);
}

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    rect_ = rect;
    rectRotated_ = rotated;
    hasRect_ = true;
    // Content size has to be set before updateQuad, which centres the rectangle inside it.
    setContentSize(untrimmedSize);
    updateQuad();
}

void Sprite::setDisplayFrame(SpriteFrame* frame) {
    if (!frame) return;
    // The offset is stored first because both setters below can rebuild the quad from it. The
    // rectangle comes last, so the final rebuild sees the new offset, texture and untrimmed size
    // together.
    offset_ = frame->getOffset();
    setTexture(frame->getTexture());
    setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    return frame && frame->getTexture() == texture_.get() && frame->getRect() == rect_ &&
           frame->isRotated() == rectRotated_ && frame->getOffset() == offset_;
}

SpriteFrame* Sprite::displayFrame() const {
    return SpriteFrame::createWithTexture(texture_.get(), rect_, rectRotated_, offset_, getContentSize());
}

void Sprite::setFlipX(bool flip) {
    flipX_ = flip;
    updateQuad();
}

void Sprite::setFlipY(bool flip) {
    flipY_ = flip;
    updateQuad();
}

void Sprite::setColor(Color3B color) {
    color_ = color;
    updateColor();
}

void Sprite::setOpacity(uint8_t opacity) {
    opacity_ = opacity;
    updateColor();
}

void Sprite::updateQuad() {
    // Geometry: the rectangle at its trimmed offset inside the content size.
    const Size content = getContentSize();
    // The offset is measured from the centre of the content. With content 100 x 80, a 60 x 40
    // rectangle and offset (5, -3), x1 = 5 + 20 = 25 and y1 = -3 + 20 = 17, so the quad reaches
    // (85, 57).
    float x1 = offset_.x + (content.width - rect_.size.width) / 2;
    float y1 = offset_.y + (content.height - rect_.size.height) / 2;
    float x2 = x1 + rect_.size.width;
    float y2 = y1 + rect_.size.height;
    quad_.bl.x = x1, quad_.bl.y = y1;
    quad_.br.x = x2, quad_.br.y = y1;
    quad_.tl.x = x1, quad_.tl.y = y2;
    quad_.tr.x = x2, quad_.tr.y = y2;
    if (!texture_) return;

    // Texture coordinates: rows are stored top first, so v = 0 is the top of the texture.
    const float scale = Director::getInstance()->getContentScaleFactor();
    const float w = static_cast<float>(texture_->getPixelsWide());
    const float h = static_cast<float>(texture_->getPixelsHigh());
    const float px = rect_.origin.x * scale;
    const float py = rect_.origin.y * scale;
    const float pw = rect_.size.width * scale;
    const float ph = rect_.size.height * scale;
    // The rectangle keeps the picture's upright size, so its height spans u and its width spans v.
    // A 30 x 10 picture at the origin of a 100 x 100 texture, scale 1, covers u 0 to 0.1 and v 0
    // to 0.3. A horizontal flip therefore swaps top and bottom.
    if (rectRotated_) {
        // Stored turned 90 degrees clockwise: the picture's left edge is the stored top edge.
        float left = px / w, right = (px + ph) / w, top = py / h, bottom = (py + pw) / h;
        if (flipX_) std::swap(top, bottom);
        if (flipY_) std::swap(left, right);
        quad_.bl.u = left, quad_.bl.v = top;
        quad_.br.u = left, quad_.br.v = bottom;
        quad_.tl.u = right, quad_.tl.v = top;
        quad_.tr.u = right, quad_.tr.v = bottom;
    } else {
        float left = px / w, right = (px + pw) / w, top = py / h, bottom = (py + ph) / h;
        if (flipX_) std::swap(left, right);
        if (flipY_) std::swap(top, bottom);
        quad_.bl.u = left, quad_.bl.v = bottom;
        quad_.br.u = right, quad_.br.v = bottom;
        quad_.tl.u = left, quad_.tl.v = top;
        quad_.tr.u = right, quad_.tr.v = top;
    }
}

// Premultiplied textures blend with source factor ONE, so opacity must be scaled into the colour
// channels too: red 200 at opacity 128 becomes 200 * 128 / 255 = 100, rounded down. color_ itself
// stays unscaled, so repeated opacity changes lose no precision.
void Sprite::updateColor() {
    Color4B c(color_.r, color_.g, color_.b, opacity_);
    if (texture_ && texture_->hasPremultipliedAlpha()) {
        c.r = static_cast<uint8_t>(c.r * opacity_ / 255);
        c.g = static_cast<uint8_t>(c.g * opacity_ / 255);
        c.b = static_cast<uint8_t>(c.b * opacity_ / 255);
    }
    quad_.bl.color = quad_.br.color = quad_.tl.color = quad_.tr.color = c;
}

ShaderProgram* Sprite::programForDraw() {
    if (program_) return program_.get();
    return ShaderCache::getInstance().programForKey(ShaderCache::kPositionTextureColor);
}

void Sprite::draw() {
    // The batch already draws the quads of its sprites, so drawing here would repeat them.
    if (batchNode_ || !texture_ || !hasContext()) return;
    drawTexturedQuads(programForDraw(), texture_.get(), blend_, &quad_, 1);
}

// --- batch ---

SpriteBatchNode* SpriteBatchNode::create(const std::string& file, unsigned capacity) {
    Texture2D* texture = TextureCache::getInstance().addImage(file);
    if (!texture) {
        logLine(LogLevel::Error, "sprite batch: no image \"" + file + "\"");
        return nullptr;
    }
    return createWithTexture(texture, capacity);
}

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* texture, unsigned capacity) {
    return createObjectWith<SpriteBatchNode>(&SpriteBatchNode::initWithTexture, texture, capacity);
}

bool SpriteBatchNode::init() {
    return Node::init();
}

bool SpriteBatchNode::initWithTexture(Texture2D* texture, unsigned capacity) {
    if (!texture || !init()) return false;
    texture_ = texture;
    blend_ = texture->hasPremultipliedAlpha() ? kBlendPremultiplied : kBlendStraightAlpha;
    quads_.reserve(capacity);
    return true;
}

// A rejected child, including null, is logged and leaves the tree unchanged. The texture must
// match because the whole batch is drawn with one texture.
void SpriteBatchNode::addChild(Node* child, int zOrder, int tag) {
    auto* sprite = dynamic_cast<Sprite*>(child);
    if (!sprite) {
        log(LogLevel::Error, "sprite batch: only sprites can be added");
        return;
    }
    if (sprite->getTexture() != texture_.get()) {
        log(LogLevel::Error, "sprite batch: the sprite's texture is not the batch's");
        return;
    }
    sprite->setBatchNode(this);
    Node::addChild(child, zOrder, tag);
}

void SpriteBatchNode::removeChild(Node* child, bool cleanup) {
    // The parent check keeps a sprite that belongs elsewhere from losing its batch when it is
    // passed here.
    if (auto* sprite = dynamic_cast<Sprite*>(child); sprite && sprite->getParent() == this)
        sprite->setBatchNode(nullptr);
    Node::removeChild(child, cleanup);
}

void SpriteBatchNode::removeAllChildrenWithCleanup(bool cleanup) {
    for (Node* child : getChildren())
        if (auto* sprite = dynamic_cast<Sprite*>(child)) sprite->setBatchNode(nullptr);
    Node::removeAllChildrenWithCleanup(cleanup);
}

// Appends the quads of the visible sprites under node; toBatch maps node's space to the batch's.
// The child list must be in z order, because the first loop stops at the first child with z 0 or
// more and the last loop continues from there. An invisible child drops its whole subtree.
void SpriteBatchNode::collect(Node* node, const AffineTransform& toBatch) {
    // Same order as a visit: children below z 0, the node, the rest.
    const auto& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getZOrder() < 0; ++i)
        if (children[i]->isVisible())
            collect(children[i], children[i]->nodeToParentTransform().concat(toBatch));
    if (node != this) {
        if (auto* sprite = dynamic_cast<Sprite*>(node)) {
            // A copy is transformed, so the sprite's own quad stays in its local space for the
            // next frame.
            QuadV2F_C4B_T2F q = sprite->getQuad();
            for (V2F_C4B_T2F* v : {&q.bl, &q.br, &q.tl, &q.tr}) {
                Point p = toBatch.apply(Point(v->x, v->y));
                v->x = p.x;
                v->y = p.y;
            }
            quads_.push_back(q);
        }
    }
    for (; i < children.size(); ++i)
        if (children[i]->isVisible())
            collect(children[i], children[i]->nodeToParentTransform().concat(toBatch));
}

void SpriteBatchNode::visit() {
    if (!isVisible()) return;
    MatrixStack::modelView().push();
    MatrixStack::modelView().multiply(Mat4::fromAffine(nodeToParentTransform()));
    draw();
    if (hasContext() && texture_) {
        // The modelview already carries the batch's own transform, so collection starts from
        // identity; using it here too would apply it twice.
        quads_.clear();
        collect(this, AffineTransform::identity());
        ShaderProgram* program =
            program_ ? program_.get()
                     : ShaderCache::getInstance().programForKey(ShaderCache::kPositionTextureColor);
        drawTexturedQuads(program, texture_.get(), blend_, quads_.data(), quads_.size());
    }
    MatrixStack::modelView().pop();
}

}  // namespace engine
