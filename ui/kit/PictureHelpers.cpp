/*
 * Builds new sprites by drawing pieces of existing textures into an offscreen target and reading
 * the pixels back. The helpers that return a sprite reduce their input to a list of Piece and end
 * in compose; the digit helpers first turn a number into cell ranges, which joinCells cuts from
 * one sheet. The converter to an image uses no pieces: it draws the caller's sprite itself, so it
 * changes that sprite's placement for the length of the call.
 */
#include "ui/kit/PictureHelpers.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/RenderTexture.h"

namespace {

// One picture drawn into the result: a texture rectangle at x, scaled horizontally.
struct Piece {
    engine::Texture2D* texture = nullptr;
    engine::Rect rect;
    bool rotated = false;
    bool flipX = false;
    bool flipY = false;
    float x = 0;
    float scaleX = 1;
};

// Takes over what the sprite shows, not how it is placed: its own scale, rotation and position do
// not reach the result.
Piece pieceOf(engine::Sprite* sprite, float x) {
    Piece p;
    p.texture = sprite->getTexture();
    p.rect = sprite->getTextureRect();
    p.rotated = sprite->isTextureRectRotated();
    p.flipX = sprite->isFlipX();
    p.flipY = sprite->isFlipY();
    p.x = x;
    return p;
}

// Draws the pieces into a picture of that size and returns it upright in a texture of its own.
engine::Sprite* compose(const std::vector<Piece>& pieces, float width, float height) {
    // A number whose cells were all skipped arrives here with width 0 and gives null.
    if (width <= 0 || height <= 0) return nullptr;
    engine::RenderTexture* target = engine::RenderTexture::create(width, height);
    if (!target) {
        engine::log(engine::LogLevel::Warning, "picture: no offscreen target of %.0f x %.0f", width, height);
        return nullptr;
    }
    engine::Retained<engine::RenderTexture> keep(target);
    target->beginWithClear(0, 0, 0, 0);
    for (const Piece& p : pieces) {
        // A piece without a texture leaves a clear gap, because the caller has already fixed the
        // total width and the other pieces' x.
        if (!p.texture) continue;
        engine::Sprite* drawn = engine::Sprite::createWithTexture(p.texture, p.rect, p.rotated);
        if (!drawn) continue;
        drawn->setFlipX(p.flipX);
        drawn->setFlipY(p.flipY);
        // With the anchor at the lower left, p.x is the left edge, the bottoms line up at y 0, and
        // scaleX stretches to the right only.
        drawn->setAnchorPoint(engine::Point(0, 0));
        drawn->setPosition(p.x, 0);
        drawn->setScaleX(p.scaleX);
        drawn->visit();
    }
    target->end();
    engine::Image* image = target->newImage();
    if (!image) return nullptr;
    engine::Texture2D* texture = engine::Texture2D::createWithPixels(image->pixels(), true);
    return texture ? engine::Sprite::createWithTexture(texture) : nullptr;
}

// Null for a missing name or a file the search does not find; joinCells accepts that and returns
// null in turn.
engine::Texture2D* sheetTexture(const char* sheetFile) {
    if (!sheetFile) return nullptr;
    const std::string path = engine::FileUtils::getInstance().fullPathForFilename(sheetFile);
    return path.empty() ? nullptr : engine::TextureCache::getInstance().addImage(path);
}

// Cells cut from a sheet, clipped to it, joined left to right.
engine::Sprite* joinCells(engine::Texture2D* sheet, const std::vector<std::pair<float, float>>& cells) {
    if (!sheet) return nullptr;
    const engine::Size size = sheet->getContentSize();
    std::vector<Piece> pieces;
    float x = 0;
    for (const auto& cell : cells) {
        // On a sheet 100 wide, a cell from 90 to 110 is cut to 90..100, and one from -10 to 0
        // becomes empty and is skipped.
        const float left = std::max(0.0f, cell.first);
        const float right = std::min(size.width, cell.second);
        if (right <= left) continue;
        Piece p;
        p.texture = sheet;
        p.rect = engine::Rect(left, 0, right - left, size.height);
        p.x = x;
        pieces.push_back(p);
        // Advances by the clipped width, so cut or skipped cells leave no gap.
        x += right - left;
    }
    return compose(pieces, x, size.height);
}

std::string decimal(int number) {
    // The longest text, "-2147483648", needs 12 bytes with its terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", number);
    return text;
}

}  // namespace

engine::Sprite* addTwoImageToOne(engine::Sprite* a, engine::Sprite* b) {
    if (!a || !b) return nullptr;
    const engine::Size sa = a->getContentSize();
    const engine::Size sb = b->getContentSize();
    // With widths 30 and 50 the picture is 80 wide and b starts at x 30.
    return compose({pieceOf(a, 0), pieceOf(b, sa.width)}, sa.width + sb.width,
                   std::max(sa.height, sb.height));
}

engine::Sprite* addThreeImageToOne(engine::Sprite* a, engine::Sprite* b, engine::Sprite* c) {
    // A null from the first join makes the second return null as well, so one missing sprite gives
    // no picture.
    return addTwoImageToOne(addTwoImageToOne(a, b), c);
}

engine::Sprite* getNumImageByNum(int number, const char* sheetFile, float offset, float cellWidth) {
    std::vector<std::pair<float, float>> cells;
    for (char c : decimal(number)) {
        // With cellWidth 20 and offset 5, '7' is cut from 145 to 165. '-' lies 3 below '0', so its
        // cell runs from -55 to -35 and is clipped away.
        const float left = static_cast<float>(c - '0') * cellWidth + offset;
        cells.emplace_back(left, left + cellWidth);
    }
    return joinCells(sheetTexture(sheetFile), cells);
}

engine::Sprite* getFightNumberImage(int number, const std::vector<int>& starts, const std::vector<int>& ends,
                                    const char* sheetFile) {
    const float scale = engine::Director::getInstance()->getContentScaleFactor();
    std::vector<std::pair<float, float>> cells;
    for (char c : decimal(number)) {
        // The tables hold four entries before digit 0: '0' reads entry 4, '9' entry 13, and '-'
        // entry 1. A character beyond the end of the shorter table is left out.
        const int index = (c - '0') + 4;
        if (index < 0 || static_cast<std::size_t>(index) >= std::min(starts.size(), ends.size())) continue;
        // Sheet pixels become whole points, the fraction cut off: 45 at a content scale of 2 gives
        // 22.
        cells.emplace_back(static_cast<float>(static_cast<int>(starts[index] / scale)),
                           static_cast<float>(static_cast<int>(ends[index] / scale)));
    }
    return joinCells(sheetTexture(sheetFile), cells);
}

engine::Sprite* CreateWidthCGImageFromCGImage(engine::Sprite* sprite, float width) {
    if (!sprite) return nullptr;
    const float w = static_cast<float>(static_cast<int>(sprite->getContentSize().width));
    const float h = static_cast<float>(static_cast<int>(sprite->getContentSize().height));
    Piece piece = pieceOf(sprite, 0);
    if (width > w) {
        // The margin is a whole number of points, which keeps the picture off half positions: 100
        // wide in 141 gives 20, not 20.5.
        piece.x = static_cast<float>(static_cast<int>((width - w) / 2));
        return compose({piece}, width, h);
    }
    // Squeezing 100 to 50 gives a factor of 0.5 in a picture 101 wide, with the right part left
    // clear. The test on w avoids a division by zero for an empty sprite.
    piece.scaleX = w > 0 ? width / w : 0;
    return compose({piece}, w + 1, h);
}

engine::Image* converCCSpriteToImage(engine::Sprite* sprite) {
    if (!sprite) return nullptr;
    const engine::Size size = sprite->getContentSize();
    engine::RenderTexture* target = engine::RenderTexture::create(size.width, size.height);
    if (!target) return nullptr;
    engine::Retained<engine::RenderTexture> keep(target);
    // Drawn in place of the caller's sprite, which keeps its own position and anchor.
    const engine::Point position = sprite->getPosition();
    const engine::Point anchor = sprite->getAnchorPoint();
    sprite->setPosition(0, 0);
    sprite->setAnchorPoint(engine::Point(0, 0));
    target->beginWithClear(0, 0, 0, 0);
    sprite->visit();
    target->end();
    // Put back before returning, so the caller's sprite is drawn in its old place in the next
    // frame.
    sprite->setPosition(position);
    sprite->setAnchorPoint(anchor);
    return target->newImage();
}
