// Writes the images and files of the host's test card from the readable sources in
// assets/src/testcard: a sprite picture, an atlas with one frame stored turned (and its property
// list), a character-map sheet of the digits and a bitmap font (".fnt" text and page image).
//
//   make_testcard SOURCE_DIR OUTPUT_DIR
//
// Picture sources are read by tools/picture. Glyph sources: "glyph X" (or "glyph space") and 7
// rows of '#' and '.'. Lines starting with ';' are comments.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "tools/picture/Picture.h"

namespace {

using picture::Canvas;

bool fail(const std::string& why) {
    std::fprintf(stderr, "make_testcard: %s\n", why.c_str());
    return false;
}

bool readPicture(const std::string& path, Canvas& out) {
    std::string error;
    return picture::readPictureFile(path, out, error) || fail(error);
}

bool writeText(const std::string& path, const std::string& text) {
    if (!engine::FileUtils::writeFileAtomically(path, text)) return fail("cannot write " + path);
    return true;
}

bool writePng(const std::string& path, const Canvas& canvas) {
    std::string error;
    return picture::writePng(path, canvas, error) || fail(error);
}

bool makeAtlas(const std::string& src, const std::string& out) {
    Canvas arrow(0, 0);
    if (!readPicture(src + "/arrow.txt", arrow)) return false;
    const picture::Atlas atlas =
        picture::makeAtlas({{"arrow.png", arrow, false}, {"arrow_rotated.png", arrow, true}}, "atlas.png");
    return writePng(out + "/atlas.png", atlas.page) && writeText(out + "/atlas.plist", atlas.plist);
}

// Ten cells of 24 x 30 pixels (12 x 15 points at content scale 2), '0' first.
bool makeDigitSheet(const std::vector<picture::Glyph>& glyphs, const std::string& out) {
    const int cellW = 24, cellH = 30, scale = 4;
    const uint8_t ink[4] = {255, 255, 255, 255};
    const uint8_t paper[4] = {40, 120, 200, 255};
    Canvas sheet(cellW * 10, cellH);
    for (int i = 0; i < 10; ++i) {
        for (int y = 1; y < cellH - 1; ++y)
            for (int x = 1; x < cellW - 1; ++x) sheet.set(i * cellW + x, y, paper);
        for (const auto& glyph : glyphs)
            if (glyph.character == '0' + i)
                picture::drawGlyph(sheet, glyph, i * cellW + (cellW - picture::kGlyphWidth * scale) / 2,
                                   (cellH - picture::kGlyphHeight * scale) / 2, scale, ink);
    }
    return writePng(out + "/digits.png", sheet);
}

// Every glyph at 3 pixels a cell, in one row of the page.
bool makeBitmapFont(const std::vector<picture::Glyph>& glyphs, const std::string& out) {
    const uint8_t ink[4] = {255, 230, 120, 255};
    const picture::BitmapFont font = picture::makeBitmapFont(glyphs, "testcard", "font.png", 3, ink);
    return writePng(out + "/font.png", font.page) && writeText(out + "/font.fnt", font.fnt);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_testcard SOURCE_DIR OUTPUT_DIR\n");
        return 2;
    }
    const std::string src = argv[1], out = argv[2];
    std::error_code error;
    std::filesystem::create_directories(out, error);
    if (error) {
        fail("cannot make " + out);
        return 1;
    }
    Canvas sprite(0, 0);
    std::vector<picture::Glyph> glyphs;
    std::string glyphError;
    bool ok = readPicture(src + "/sprite.txt", sprite) && writePng(out + "/sprite.png", sprite) &&
              makeAtlas(src, out) && (picture::readGlyphFile(src + "/glyphs.txt", glyphs, glyphError) || fail(glyphError)) && makeDigitSheet(glyphs, out) &&
              makeBitmapFont(glyphs, out);
    return ok ? 0 : 1;
}
