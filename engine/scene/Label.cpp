/*
 * Turns strings into textured quads in two ways. TrueType labels measure their text at once but
 * leave the glyph rendering to the next draw that has a GL context, so several changes in between
 * cost one rendering. Bitmap-font and character-map labels rebuild a list of quads whenever their
 * string is set, then draw the list in one call. Those two need their texture loaded before the
 * text is laid out, and they finish each layout by colouring the new quads.
 */
#include "engine/scene/Label.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/GLContext.h"
#include "engine/render/ShaderCache.h"
#include "engine/render/TextureCache.h"

namespace engine {

// --- TrueType ---

LabelTTF* LabelTTF::create(const std::string& text, const std::string& fontName, float fontSize) {
    return create(text, fontName, fontSize, Size(), TextHAlignment::Center, TextVAlignment::Top);
}

LabelTTF* LabelTTF::create(const std::string& text, const std::string& fontName, float fontSize,
                           const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    return createObjectWith<LabelTTF>(&LabelTTF::initWithString, text, fontName, fontSize, dimensions,
                                      hAlignment, vAlignment);
}

// Measures the default text and style too, so the size and quad are set up before any setter runs.
bool LabelTTF::init() {
    if (!Sprite::init()) return false;
    changed();
    return true;
}

bool LabelTTF::initWithString(const std::string& text, const std::string& fontName, float fontSize,
                              const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    if (!Sprite::init()) return false;
    text_ = text;
    style_.fontName = fontName;
    style_.fontSize = fontSize;
    style_.dimensions = dimensions;
    style_.hAlignment = hAlignment;
    style_.vAlignment = vAlignment;
    changed();
    return true;
}

// Like the other setters here, returns early on an equal value, because changed() measures again
// and forces a new glyph rendering.
void LabelTTF::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    changed();
}

void LabelTTF::setFontName(const std::string& fontName) {
    if (fontName == style_.fontName) return;
    style_.fontName = fontName;
    changed();
}

void LabelTTF::setFontSize(float fontSize) {
    if (fontSize == style_.fontSize) return;
    style_.fontSize = fontSize;
    changed();
}

void LabelTTF::setDimensions(const Size& dimensions) {
    if (dimensions == style_.dimensions) return;
    style_.dimensions = dimensions;
    changed();
}

void LabelTTF::setHorizontalAlignment(TextHAlignment alignment) {
    if (alignment == style_.hAlignment) return;
    style_.hAlignment = alignment;
    changed();
}

void LabelTTF::setVerticalAlignment(TextVAlignment alignment) {
    if (alignment == style_.vAlignment) return;
    style_.vAlignment = alignment;
    changed();
}

// Brings the size, texture rectangle and quad up to date without needing a GL context, so the
// content size can be read before the first draw. The texture itself is left to renderGlyphs(),
// which draw() calls once it sees the dirty flag.
void LabelTTF::changed() {
    dirty_ = true;
    Size size = FontLibrary::getInstance().measureText(text_, style_);
    setContentSize(size);
    rect_ = Rect(Point(), size);
    updateQuad();
}

void LabelTTF::renderGlyphs() {
    // Cleared before the work starts, so a failed rendering is not tried again at every draw; it
    // takes another changed() to set the flag.
    dirty_ = false;
    RenderedText rendered;
    if (!FontLibrary::getInstance().renderText(text_, style_, rendered)) {
        // Dropping the texture keeps the previous text from staying attached to a label whose new
        // text could not be rendered.
        texture_.reset();
        return;
    }
    // Counts a successful rendering even if it turns out empty and no texture is made from it.
    ++renderCount_;
    if (rendered.width <= 0 || rendered.height <= 0) {
        texture_.reset();
        return;
    }
    ImagePixels pixels;
    pixels.width = rendered.width;
    pixels.height = rendered.height;
    pixels.hasAlpha = true;
    // Every byte starts at 255 and then each fourth one takes the glyph's coverage, giving white
    // pixels that differ in alpha alone. Coverage byte 2, for example, lands at 2 * 4 + 3 = 11.
    pixels.bytes.resize(rendered.alpha.size() * 4, 255);
    for (size_t i = 0; i < rendered.alpha.size(); ++i) pixels.bytes[i * 4 + 3] = rendered.alpha[i];
    Texture2D* texture = Texture2D::createWithPixels(pixels);
    if (!texture) {
        texture_.reset();
        return;
    }
    setTexture(texture);
    // The size reported with the rendering replaces the measured one that changed() had put in the
    // rectangle.
    setTextureRect(Rect(Point(), rendered.contentSize), false, rendered.contentSize);
}

void LabelTTF::draw() {
    // Without a context the flag stays set, so the glyphs are rendered at the first draw that has
    // one.
    if (dirty_ && hasContext()) renderGlyphs();
    Sprite::draw();
}

// --- quads of one texture ---

bool QuadLabel::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Point(0.5f, 0.5f));
    return true;
}

void QuadLabel::setColor(Color3B color) {
    color_ = color;
    applyColor();
}

void QuadLabel::setOpacity(uint8_t opacity) {
    opacity_ = opacity;
    applyColor();
}

// The colour is stored in every vertex, so a change of colour or opacity rewrites all four corners
// of each quad.
void QuadLabel::applyColor() {
    Color4B c(color_.r, color_.g, color_.b, opacity_);
    for (auto& q : quads_) q.bl.color = q.br.color = q.tl.color = q.tr.color = c;
}

// Divides by the texture's pixel size, so the texture must be set. Pixel rows count downwards
// while points count upwards, so the bottom corners take the larger v: on a page 64 pixels high, a
// glyph at y 16 with height 8 gets top 0.25 and bottom 0.375. The corner colours are filled in
// later by applyColor().
void QuadLabel::addQuad(const Rect& pixels, const Rect& points) {
    const float w = static_cast<float>(texture_->getPixelsWide());
    const float h = static_cast<float>(texture_->getPixelsHigh());
    float left = pixels.getMinX() / w, right = pixels.getMaxX() / w;
    float top = pixels.getMinY() / h, bottom = pixels.getMaxY() / h;
    QuadV2F_C4B_T2F q;
    q.bl = {points.getMinX(), points.getMinY(), Color4B(), left, bottom};
    q.br = {points.getMaxX(), points.getMinY(), Color4B(), right, bottom};
    q.tl = {points.getMinX(), points.getMaxY(), Color4B(), left, top};
    q.tr = {points.getMaxX(), points.getMaxY(), Color4B(), right, top};
    quads_.push_back(q);
}

void QuadLabel::draw() {
    if (!texture_ || quads_.empty() || !hasContext()) return;
    drawTexturedQuads(ShaderCache::getInstance().programForKey(ShaderCache::kPositionTextureColor),
                      texture_.get(),
                      texture_->hasPremultipliedAlpha() ? kBlendPremultiplied : kBlendStraightAlpha,
                      quads_.data(), quads_.size());
}

// --- bitmap font ---

LabelBMFont* LabelBMFont::create(const std::string& text, const std::string& fntFile) {
    return createObjectWith<LabelBMFont>(&LabelBMFont::initWithString, text, fntFile);
}

// The configuration has to load first because it names the page image, and setString() lays
// nothing out until both are present.
bool LabelBMFont::initWithString(const std::string& text, const std::string& fntFile) {
    if (!init()) return false;
    config_ = BMFontConfiguration::load(fntFile);
    if (!config_) return false;
    texture_ = TextureCache::getInstance().addImage(config_->pageFile);
    if (!texture_) {
        logLine(LogLevel::Error,
                "bitmap font: \"" + fntFile + "\" has no page \"" + config_->pageFile + "\"");
        return false;
    }
    setString(text);
    return true;
}

// Works in two passes. The first moves a pen in pixels from the top-left; the second converts to
// points measured from the bottom, which must wait until the number of lines, and so the total
// height, is known.
void LabelBMFont::setString(const std::string& text) {
    text_ = text;
    quads_.clear();
    if (!config_ || !texture_) return;
    struct Placed {
        Rect pixels;
        float x, top;  // pen position, pixels from the top-left
    };
    std::vector<Placed> placed;
    int lines = 1, pen = 0, widest = 0;
    // Zero stands for no preceding character; it is restored at each line break so kerning does
    // not reach across lines.
    char32_t previous = 0;
    bool badGlyph = false;
    const int pageW = texture_->getPixelsWide(), pageH = texture_->getPixelsHigh();
    for (char32_t c : FontLibrary::decodeUtf8(text)) {
        if (c == '\n') {
            ++lines;
            pen = 0;
            previous = 0;
            continue;
        }
        auto found = config_->glyphs.find(c);
        // A character the font lacks moves neither the pen nor `previous`, so kerning is then
        // looked up between its two neighbours.
        if (found == config_->glyphs.end()) continue;
        const BMFontConfiguration::Glyph& g = found->second;
        pen += config_->kerningFor(previous, c);
        previous = c;
        // A glyph without area gets no quad but still advances the pen below.
        if (g.width > 0 && g.height > 0) {
            if (g.x + g.width > pageW || g.y + g.height > pageH) {
                // The glyph is dropped yet keeps its advance, and the flag makes for one log line
                // per call however many glyphs are affected.
                badGlyph = true;
            } else {
                placed.push_back({Rect(float(g.x), float(g.y), float(g.width), float(g.height)),
                                  float(pen + g.xOffset),
                                  float((lines - 1) * config_->lineHeight + g.yOffset)});
            }
        }
        pen += g.xAdvance;
        widest = std::max(widest, pen);
    }
    if (badGlyph) log(LogLevel::Error, "bitmap font: glyphs outside the page are skipped");
    const float scale = Director::getInstance()->getContentScaleFactor();
    const float height = static_cast<float>(lines * config_->lineHeight);
    for (const Placed& p : placed) {
        // With two lines of height 20 the total is 40; a glyph on the second line with offset 3
        // and height 10 has top 23, so its lower edge is at 40 - 23 - 10 = 7 pixels, or 3.5 points
        // at scale 2.
        Rect points(p.x / scale, (height - p.top - p.pixels.size.height) / scale, p.pixels.size.width / scale,
                    p.pixels.size.height / scale);
        addQuad(p.pixels, points);
    }
    applyColor();
    setContentSize(Size(static_cast<float>(widest) / scale, height / scale));
}

// --- character map ---

LabelAtlas* LabelAtlas::create(const std::string& text, const std::string& sheetFile, float cellWidth,
                               float cellHeight, char startChar) {
    return createObjectWith<LabelAtlas>(&LabelAtlas::initWithString, text, sheetFile, cellWidth, cellHeight,
                                        startChar);
}

bool LabelAtlas::initWithString(const std::string& text, const std::string& sheetFile, float cellWidth,
                                float cellHeight, char startChar) {
    if (!init()) return false;
    // The negated comparison refuses NaN as well as zero and negative sizes; setString() divides
    // by both values.
    if (!(cellWidth > 0) || !(cellHeight > 0)) {
        log(LogLevel::Error, "character map: cells must have a size");
        return false;
    }
    texture_ = TextureCache::getInstance().addImage(sheetFile);
    if (!texture_) {
        logLine(LogLevel::Error, "character map: no sheet \"" + sheetFile + "\"");
        return false;
    }
    cellWidth_ = cellWidth;
    cellHeight_ = cellHeight;
    // Going through unsigned char puts characters above 127 at 128..255, matching the conversion
    // of the text's bytes in setString().
    startChar_ = static_cast<unsigned char>(startChar);
    setString(text);
    return true;
}

// Places one cell per byte, so a character encoded in several UTF-8 bytes takes several cells. It
// reads the texture without a check, so initWithString() must have succeeded first.
void LabelAtlas::setString(const std::string& text) {
    text_ = text;
    quads_.clear();
    const float scale = Director::getInstance()->getContentScaleFactor();
    // Cells are given in points and the sheet is measured in pixels: a 16-point cell at scale 2
    // covers 32 pixels, so a sheet 256 pixels wide has 8 columns. A partial cell at the edge is
    // cut off.
    const float cellW = cellWidth_ * scale, cellH = cellHeight_ * scale;
    const int columns = static_cast<int>(static_cast<float>(texture_->getPixelsWide()) / cellW);
    const int rows = static_cast<int>(static_cast<float>(texture_->getPixelsHigh()) / cellH);
    for (size_t i = 0; i < text.size(); ++i) {
        int index = static_cast<unsigned char>(text[i]) - startChar_;
        // A sheet smaller than one cell has no columns or no rows, so every character is skipped
        // here.
        if (index < 0 || columns <= 0 || index >= columns * rows) continue;
        // With 8 columns, index 9 is column 1 of row 1, counted from the top-left of the sheet.
        Rect pixels(static_cast<float>(index % columns) * cellW, static_cast<float>(index / columns) * cellH,
                    cellW, cellH);
        addQuad(pixels, Rect(static_cast<float>(i) * cellWidth_, 0, cellWidth_, cellHeight_));
    }
    applyColor();
    setContentSize(Size(static_cast<float>(text.size()) * cellWidth_, cellHeight_));
}

}  // namespace engine
