#pragma once

// Readable picture sources for the package's generated images (test card, clip atlases,
// placeholders): "colour C RRGGBBAA" lines naming one character each, an optional "scale N"
// (1 to 16: every character becomes N x N pixels), then "pixels" and one row of colour characters
// per line, all rows of one length. Lines starting with ';' and empty lines are skipped.
#include <cstdint>
#include <string>
#include <vector>

namespace picture {

// Straight RGBA pixels, rows top first.
struct Canvas {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    Canvas() = default;
    Canvas(int w, int h);
    // Pixels outside the canvas are ignored by set and read as transparent black by at.
    void set(int x, int y, const uint8_t c[4]);
    const uint8_t* at(int x, int y) const;
    void fill(const uint8_t c[4]);
    void paste(const Canvas& from, int left, int top);
    // Turned a quarter clockwise, as atlases store rotated frames.
    Canvas turnedClockwise() const;
    Canvas turnedCounterClockwise() const;
    Canvas turnedHalf() const;
};

// The non-comment lines of a source file (a trailing '\r' removed); false with `error` set when it
// cannot be read.
bool readSourceLines(const std::string& path, std::vector<std::string>& lines, std::string& error);
// The same for text in memory.
std::vector<std::string> sourceLines(const std::string& text);

// A picture from its source lines; `name` only labels errors.
bool parsePicture(const std::vector<std::string>& lines, const std::string& name, Canvas& out,
                  std::string& error);
bool readPictureFile(const std::string& path, Canvas& out, std::string& error);

// Pixel glyphs of 5 x 7 cells: "glyph X" (or "glyph space") followed by 7 rows of '#' (ink) and '.'.
constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
struct Glyph {
    char character = 0;
    std::vector<std::string> rows;
};
bool parseGlyphs(const std::vector<std::string>& lines, const std::string& name, std::vector<Glyph>& out,
                 std::string& error);
bool readGlyphFile(const std::string& path, std::vector<Glyph>& out, std::string& error);
// Draws a glyph with cells of `scale` pixels at (left, top).
void drawGlyph(Canvas& canvas, const Glyph& glyph, int left, int top, int scale, const uint8_t ink[4]);

// A bitmap font of the glyphs at `scale` pixels a cell, in one row of one page: the ".fnt" text
// (naming `pageFile`, relative to the ".fnt") and the page picture.
struct BitmapFont {
    std::string fnt;
    Canvas page;
};
BitmapFont makeBitmapFont(const std::vector<Glyph>& glyphs, const std::string& face, const std::string& pageFile,
                          int scale, const uint8_t ink[4]);

// A sprite-frame atlas: the frames side by side in rows of at most kAtlasRowWidth pixels, 2 pixels
// apart so smooth sampling does not bleed between them, each stored upright or turned a quarter
// clockwise; the property list (format 2) names the page `pageFile`.
constexpr int kAtlasRowWidth = 2048;
struct AtlasFrame {
    std::string name;
    Canvas canvas;  // upright
    bool rotated = false;
};
struct Atlas {
    std::string plist;
    Canvas page;
};
Atlas makeAtlas(const std::vector<AtlasFrame>& frames, const std::string& pageFile);

// The canvas as an RGBA PNG, written atomically.
bool writePng(const std::string& path, const Canvas& canvas, std::string& error);
// The canvas as PNG bytes.
bool encodePng(const Canvas& canvas, std::vector<uint8_t>& out, std::string& error);

}  // namespace picture
