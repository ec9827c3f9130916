#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/render/BMFont.h"
#include "engine/render/Font.h"
#include "engine/scene/Sprite.h"

namespace engine {

// TrueType text (see FontLibrary for the font names and the measuring rules). The content size
// follows every change at once; glyphs are drawn into the label's texture at its next draw, and
// only when the text, font, size, dimensions or alignment changed.
class LabelTTF : public Sprite {
public:
    ENGINE_CREATE_FUNC(LabelTTF)
    static LabelTTF* create(const std::string& text, const std::string& fontName, float fontSize);
    static LabelTTF* create(const std::string& text, const std::string& fontName, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment,
                            TextVAlignment vAlignment = TextVAlignment::Top);
    bool init() override;
    bool initWithString(const std::string& text, const std::string& fontName, float fontSize,
                        const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment);

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setFontName(const std::string& fontName);
    const std::string& getFontName() const { return style_.fontName; }
    void setFontSize(float fontSize);
    float getFontSize() const { return style_.fontSize; }
    void setDimensions(const Size& dimensions);
    const Size& getDimensions() const { return style_.dimensions; }
    void setHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment getHorizontalAlignment() const { return style_.hAlignment; }
    void setVerticalAlignment(TextVAlignment alignment);
    TextVAlignment getVerticalAlignment() const { return style_.vAlignment; }

    // How many times this label has drawn its glyphs.
    long getRenderCount() const { return renderCount_; }

    void draw() override;

private:
    void changed();
    void renderGlyphs();

    std::string text_;
    TextStyle style_;
    bool dirty_ = true;
    long renderCount_ = 0;
};

// Quads of one texture drawn in one call: the base of bitmap-font and character-map labels.
class QuadLabel : public Node, public RGBAProtocol {
public:
    Color3B getColor() const override { return color_; }
    void setColor(Color3B color) override;
    uint8_t getOpacity() const override { return opacity_; }
    void setOpacity(uint8_t opacity) override;
    Texture2D* getTexture() const { return texture_.get(); }
    const std::string& getString() const { return text_; }
    virtual void setString(const std::string& text) = 0;
    size_t quadCount() const { return quads_.size(); }

    void draw() override;

protected:
    bool init() override;
    // A quad for the texture's pixel rectangle (top-left origin) at a rectangle of points.
    void addQuad(const Rect& pixels, const Rect& points);
    void applyColor();

    Retained<Texture2D> texture_;
    std::vector<QuadV2F_C4B_T2F> quads_;
    std::string text_;
    Color3B color_ = colors::white;
    uint8_t opacity_ = 255;
};

// Text of a ".fnt" bitmap font (see BMFontConfiguration), measured by the glyphs' advances and
// kerning; "\n" starts a new line of the font's line height. Characters the font lacks are skipped.
class LabelBMFont : public QuadLabel {
public:
    // Null when the font file or its page cannot be loaded.
    static LabelBMFont* create(const std::string& text, const std::string& fntFile);
    bool initWithString(const std::string& text, const std::string& fntFile);
    void setString(const std::string& text) override;

private:
    std::shared_ptr<const BMFontConfiguration> config_;
};

// Text of a character sheet: cells of a fixed size in points, in rows, starting with `startChar`.
// Characters outside the sheet draw nothing but keep their cell.
class LabelAtlas : public QuadLabel {
public:
    static LabelAtlas* create(const std::string& text, const std::string& sheetFile, float cellWidth,
                              float cellHeight, char startChar);
    bool initWithString(const std::string& text, const std::string& sheetFile, float cellWidth,
                        float cellHeight, char startChar);
    void setString(const std::string& text) override;

private:
    float cellWidth_ = 0;
    float cellHeight_ = 0;
    unsigned char startChar_ = 0;
};

}  // namespace engine
