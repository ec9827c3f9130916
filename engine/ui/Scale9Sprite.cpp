/*
 * Cuts a picture into a three by three grid and builds one textured quad for each part that has an
 * area. Creation with a picture leads through initWithSpriteFrame and setSpriteFrame to
 * setCapInsets, which settles the grid lines. Changes of picture, insets, size, colour or opacity
 * rebuild the quads in updateQuads, and draw only submits the finished list.
 */
#include "engine/ui/Scale9Sprite.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/render/GLContext.h"
#include "engine/render/ShaderCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Sprite.h"

namespace engine {

namespace {

// Sizes of the two caps and the middle of one axis, for a picture side and a drawn side.
struct Span {
    float first, middle, last;
};
// Caps of 10 and 20 drawn at 100 give 10, 70, 20; drawn at 15 they are halved to 5 and 10 with no
// middle.
Span spanFor(float capFirst, float capLast, float drawn) {
    float caps = capFirst + capLast;
    if (drawn >= caps) return {capFirst, drawn - caps, capLast};
    // Too small for the caps: they share what there is.
    float k = caps > 0.0f ? drawn / caps : 0.0f;
    return {capFirst * k, 0.0f, capLast * k};
}

}  // namespace

Scale9Sprite* Scale9Sprite::create(const std::string& file) {
    return create(file, Rect(), Rect());
}

Scale9Sprite* Scale9Sprite::create(const Rect& capInsets, const std::string& file) {
    return create(file, Rect(), capInsets);
}

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& rect, const Rect& capInsets) {
    Texture2D* texture = TextureCache::getInstance().addImage(file);
    if (!texture) {
        logLine(LogLevel::Error, "scale9 sprite: no image \"" + file + "\"");
        return nullptr;
    }
    // A rectangle without area stands for the whole texture.
    Rect picture =
        rect.size.width > 0 && rect.size.height > 0 ? rect : Rect(Point(), texture->getContentSize());
    return createObjectWith<Scale9Sprite>(&Scale9Sprite::initWithSpriteFrame,
                                          SpriteFrame::createWithTexture(texture, picture), capInsets);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    return createObjectWith<Scale9Sprite>(&Scale9Sprite::initWithSpriteFrame, frame, capInsets);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    SpriteFrame* frame = SpriteFrameCache::getInstance().spriteFrameByName(name);
    if (!frame) {
        logLine(LogLevel::Error, "scale9 sprite: no sprite frame \"" + name + "\"");
        return nullptr;
    }
    return createObjectWith<Scale9Sprite>(&Scale9Sprite::initWithSpriteFrame, frame, capInsets);
}

bool Scale9Sprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Point(0.5f, 0.5f));
    return true;
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    if (!frame || !frame->getTexture() || !init()) return false;
    // Stored first because setSpriteFrame applies it.
    requestedInsets_ = capInsets;
    if (!setSpriteFrame(frame)) return false;
    Node::setContentSize(originalSize_);
    // The quads built inside setSpriteFrame used the earlier content size, so they are built
    // again.
    updateQuads();
    return true;
}

// Leaves the content size alone but picks the blend function from the texture, so a custom
// setBlendFunc has to follow this call.
bool Scale9Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame || !frame->getTexture()) return false;
    texture_ = frame->getTexture();
    rect_ = frame->getRect();
    rotated_ = frame->isRotated();
    originalSize_ = rect_.size;
    blend_ = texture_->hasPremultipliedAlpha() ? kBlendPremultiplied : kBlendStraightAlpha;
    piece_ = Sprite::createWithTexture(texture_.get(), rect_, rotated_);
    // Worked out again from the request, not from the insets in use, since defaults and cuts
    // depend on the picture: a default cap is 10 on a side of 30 and 20 on a side of 60.
    setCapInsets(requestedInsets_);
    return true;
}

void Scale9Sprite::setCapInsets(const Rect& capInsets) {
    requestedInsets_ = capInsets;
    const float w = originalSize_.width, h = originalSize_.height;
    Rect insets =
        capInsets.size.width > 0 && capInsets.size.height > 0 ? capInsets : Rect(w / 3, h / 3, w / 3, h / 3);
    // Each far edge is clamped from its near edge, so no part gets a negative size. On a 30 wide
    // picture, an inset from 20 to 40 becomes 20 to 30 and leaves no right cap.
    float x1 = std::clamp(insets.getMinX(), 0.0f, w), x2 = std::clamp(insets.getMaxX(), x1, w);
    float y1 = std::clamp(insets.getMinY(), 0.0f, h), y2 = std::clamp(insets.getMaxY(), y1, h);
    capInsets_ = Rect(x1, y1, x2 - x1, y2 - y1);
    updateQuads();
}

void Scale9Sprite::setContentSize(const Size& size) {
    // Negative sizes become zero, which leaves nothing to draw.
    Node::setContentSize(Size(std::max(0.0f, size.width), std::max(0.0f, size.height)));
    updateQuads();
}

void Scale9Sprite::setColor(Color3B color) {
    color_ = color;
    // The colour is stored in the quads' vertices, so they have to be rebuilt.
    updateQuads();
}

void Scale9Sprite::setOpacity(uint8_t opacity) {
    opacity_ = opacity;
    updateQuads();
}

void Scale9Sprite::updateQuads() {
    quads_.clear();
    // There is no piece until a frame has been set.
    if (!piece_) return;
    piece_->setColor(color_);
    piece_->setOpacity(opacity_);
    const Size picture = originalSize_;
    const Size drawn = getContentSize();
    // Picture columns left to right and rows top to bottom (as the file stands).
    const float columns[4] = {0, capInsets_.getMinX(), capInsets_.getMaxX(), picture.width};
    const float rows[4] = {0, capInsets_.getMinY(), capInsets_.getMaxY(), picture.height};
    Span across = spanFor(columns[1], picture.width - columns[2], drawn.width);
    Span down = spanFor(rows[1], picture.height - rows[2], drawn.height);
    const float drawnX[4] = {0, across.first, across.first + across.middle, drawn.width};
    // Drawn rows from the top: y runs up, so the picture's first row is the highest.
    const float drawnY[4] = {drawn.height, drawn.height - down.first, down.last, 0};

    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const float sx = columns[column], sw = columns[column + 1] - sx;
            const float sy = rows[row], sh = rows[row + 1] - sy;
            const float x0 = drawnX[column], tw = drawnX[column + 1] - x0;
            const float y0 = drawnY[row + 1], th = drawnY[row] - y0;
            // Skipping empty parts also keeps sw and sh from being zero in the divisions below.
            if (sw <= 0 || sh <= 0 || tw <= 0 || th <= 0) continue;
            // A rotated picture is stored turned clockwise: its columns are stored rows, and its
            // rows are stored columns counted from the right.
            Rect piece = rotated_
                             ? Rect(rect_.origin.x + picture.height - sy - sh, rect_.origin.y + sx, sw, sh)
                             : Rect(rect_.origin.x + sx, rect_.origin.y + sy, sw, sh);
            // For a rotated picture 30 high stored at x 100, the top row of 10 is read from x 120.
            piece_->setTextureRect(piece, rotated_, piece.size);
            QuadV2F_C4B_T2F quad = piece_->getQuad();
            // The piece's quad has the part's picture size, so its corners are scaled and moved
            // into the slot: a part 10 wide filling 10 to 90 sends x 0 to 10 and x 10 to 90.
            // Texture coordinates stay as they are.
            for (V2F_C4B_T2F* v : {&quad.bl, &quad.br, &quad.tl, &quad.tr}) {
                v->x = x0 + v->x * (tw / sw);
                v->y = y0 + v->y * (th / sh);
            }
            quads_.push_back(quad);
        }
    }
}

void Scale9Sprite::draw() {
    // Without a graphics context the call does nothing.
    if (quads_.empty() || !texture_ || !hasContext()) return;
    drawTexturedQuads(ShaderCache::getInstance().programForKey(ShaderCache::kPositionTextureColor),
                      texture_.get(), blend_, quads_.data(), quads_.size());
}

}  // namespace engine
