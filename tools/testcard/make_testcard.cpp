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

bool readLines(const std::string& path, std::vector<std::string>& lines) {
    std::string error;
    return picture::readSourceLines(path, lines, error) || fail(error);
}

bool readPicture(const std::string& path, Canvas& out) {
    std::string error;
    return picture::readPictureFile(path, out, error) || fail(error);
}

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;

bool readGlyphs(const std::string& path, std::vector<std::pair<char, std::vector<std::string>>>& glyphs) {
    std::vector<std::string> lines;
    if (!readLines(path, lines)) return false;
    for (size_t i = 0; i < lines.size(); i += 1 + kGlyphHeight) {
        const std::string& head = lines[i];
        if (head.rfind("glyph ", 0) != 0) return fail(path + ": expected a glyph line, got \"" + head + "\"");
        std::string name = head.substr(6);
        char c = name == "space" ? ' ' : name.size() == 1 ? name[0] : 0;
        if (!c) return fail(path + ": bad glyph name \"" + name + "\"");
        if (i + kGlyphHeight >= lines.size()) return fail(path + ": glyph " + name + " is cut short");
        std::vector<std::string> rows(lines.begin() + static_cast<long>(i) + 1,
                                      lines.begin() + static_cast<long>(i) + 1 + kGlyphHeight);
        for (const std::string& row : rows)
            if (row.size() != kGlyphWidth || row.find_first_not_of("#.") != std::string::npos)
                return fail(path + ": glyph " + name + " has a bad row \"" + row + "\"");
        glyphs.emplace_back(c, rows);
    }
    return true;
}

// Draws a glyph with cells of `scale` pixels at (left, top).
void drawGlyph(Canvas& canvas, const std::vector<std::string>& rows, int left, int top, int scale,
               const uint8_t ink[4]) {
    for (int y = 0; y < kGlyphHeight; ++y)
        for (int x = 0; x < kGlyphWidth; ++x)
            if (rows[static_cast<size_t>(y)][static_cast<size_t>(x)] == '#')
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx)
                        canvas.set(left + x * scale + dx, top + y * scale + dy, ink);
}

bool writeText(const std::string& path, const std::string& text) {
    if (!engine::FileUtils::writeFileAtomically(path, text)) return fail("cannot write " + path);
    return true;
}

bool writePng(const std::string& path, const Canvas& canvas) {
    std::string error;
    return picture::writePng(path, canvas, error) || fail(error);
}

std::string rectText(int x, int y, int w, int h) {
    return "{{" + std::to_string(x) + "," + std::to_string(y) + "},{" + std::to_string(w) + "," +
           std::to_string(h) + "}}";
}

std::string atlasFrame(const std::string& name, int x, int y, int w, int h, bool rotated) {
    return "    <key>" + name + "</key>\n    <dict>\n      <key>frame</key><string>" + rectText(x, y, w, h) +
           "</string>\n      <key>offset</key><string>{0,0}</string>\n      <key>rotated</key>" +
           (rotated ? "<true/>" : "<false/>") + "\n      <key>sourceSize</key><string>{" + std::to_string(w) +
           "," + std::to_string(h) + "}</string>\n    </dict>\n";
}

bool makeAtlas(const std::string& src, const std::string& out) {
    Canvas arrow(0, 0);
    if (!readPicture(src + "/arrow.txt", arrow)) return false;
    Canvas turned = arrow.turnedClockwise();
    const int gap = 2;  // keeps smooth sampling from bleeding between frames
    Canvas atlas(arrow.width + gap + turned.width, std::max(arrow.height, turned.height));
    atlas.paste(arrow, 0, 0);
    atlas.paste(turned, arrow.width + gap, 0);
    std::string plist =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<plist version=\"1.0\">\n<dict>\n  <key>frames</key>\n  <dict>\n" +
        atlasFrame("arrow.png", 0, 0, arrow.width, arrow.height, false) +
        atlasFrame("arrow_rotated.png", arrow.width + gap, 0, arrow.width, arrow.height, true) +
        "  </dict>\n  <key>metadata</key>\n  <dict>\n    <key>format</key><integer>2</integer>\n"
        "    <key>textureFileName</key><string>atlas.png</string>\n  </dict>\n</dict>\n</plist>\n";
    return writePng(out + "/atlas.png", atlas) && writeText(out + "/atlas.plist", plist);
}

// Ten cells of 24 x 30 pixels (12 x 15 points at content scale 2), '0' first.
bool makeDigitSheet(const std::vector<std::pair<char, std::vector<std::string>>>& glyphs,
                    const std::string& out) {
    const int cellW = 24, cellH = 30, scale = 4;
    const uint8_t ink[4] = {255, 255, 255, 255};
    const uint8_t paper[4] = {40, 120, 200, 255};
    Canvas sheet(cellW * 10, cellH);
    for (int i = 0; i < 10; ++i) {
        for (int y = 1; y < cellH - 1; ++y)
            for (int x = 1; x < cellW - 1; ++x) sheet.set(i * cellW + x, y, paper);
        for (const auto& glyph : glyphs)
            if (glyph.first == '0' + i)
                drawGlyph(sheet, glyph.second, i * cellW + (cellW - kGlyphWidth * scale) / 2,
                          (cellH - kGlyphHeight * scale) / 2, scale, ink);
    }
    return writePng(out + "/digits.png", sheet);
}

// Every glyph at 3 pixels a cell, in one row of the page.
bool makeBitmapFont(const std::vector<std::pair<char, std::vector<std::string>>>& glyphs,
                    const std::string& out) {
    const int scale = 3, glyphW = kGlyphWidth * scale, glyphH = kGlyphHeight * scale, pad = 1;
    const uint8_t ink[4] = {255, 230, 120, 255};
    Canvas page(static_cast<int>(glyphs.size()) * (glyphW + pad), glyphH);
    std::string fnt =
        "info face=\"testcard\" size=" + std::to_string(glyphH) +
        " bold=0 italic=0 unicode=1 stretchH=100 spacing=1,1\n"
        "common lineHeight=" +
        std::to_string(glyphH + 3) + " base=" + std::to_string(glyphH) +
        " scaleW=" + std::to_string(page.width) + " scaleH=" + std::to_string(page.height) +
        " pages=1 packed=0\npage id=0 file=\"font.png\"\nchars count=" + std::to_string(glyphs.size()) + "\n";
    for (size_t i = 0; i < glyphs.size(); ++i) {
        int x = static_cast<int>(i) * (glyphW + pad);
        drawGlyph(page, glyphs[i].second, x, 0, scale, ink);
        fnt += "char id=" + std::to_string(static_cast<int>(glyphs[i].first)) + " x=" + std::to_string(x) +
               " y=0 width=" + std::to_string(glyphW) + " height=" + std::to_string(glyphH) +
               " xoffset=0 yoffset=0 xadvance=" + std::to_string(glyphW + scale) + " page=0 chnl=15\n";
    }
    return writePng(out + "/font.png", page) && writeText(out + "/font.fnt", fnt);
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
    std::vector<std::pair<char, std::vector<std::string>>> glyphs;
    bool ok = readPicture(src + "/sprite.txt", sprite) && writePng(out + "/sprite.png", sprite) &&
              makeAtlas(src, out) && readGlyphs(src + "/glyphs.txt", glyphs) && makeDigitSheet(glyphs, out) &&
              makeBitmapFont(glyphs, out);
    return ok ? 0 : 1;
}
