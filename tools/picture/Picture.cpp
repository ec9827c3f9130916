/*
 * Turns text sources into RGBA pixels, and packs pixels into font pages and sprite atlases. Source
 * text is first cut down to its meaningful lines, which the picture and glyph parsers then check
 * completely, so the drawing code can index rows and colours without checks of its own. Pixels
 * reach a canvas through one bounds-checked setter, which is why filling, pasting, turning and
 * glyph drawing need no clipping. Parsers report failure by returning false with a message that
 * starts with the source's name. The font and atlas builders return a page canvas together with
 * text that describes where each piece lies on it.
 */
#include "tools/picture/Picture.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/platform/Image.h"

namespace picture {

// A negative size becomes 0 and gives an empty canvas. The buffer size uses the clamped members,
// which works because width and height are declared before rgba and so are initialised first. Zero
// bytes make a new canvas fully transparent.
Canvas::Canvas(int w, int h)
    : width(w > 0 ? w : 0), height(h > 0 ? h : 0), rgba(static_cast<size_t>(width) * height * 4, 0) {}

void Canvas::set(int x, int y, const uint8_t c[4]) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    // Four bytes a pixel, row after row: in a canvas 10 wide, pixel (3, 2) starts at byte (2 * 10
    // + 3) * 4 = 92. The cast comes first so that the product is computed in size_t rather than
    // int.
    uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    for (int i = 0; i < 4; ++i) p[i] = c[i];
}

const uint8_t* Canvas::at(int x, int y) const {
    static const uint8_t kNone[4] = {0, 0, 0, 0};
    if (x < 0 || y < 0 || x >= width || y >= height) return kNone;
    // Points into rgba itself, so the result must not be kept past a resize or the end of the
    // canvas.
    return &rgba[(static_cast<size_t>(y) * width + x) * 4];
}

void Canvas::fill(const uint8_t c[4]) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) set(x, y, c);
}

// Copies all four channels without blending, so transparent source pixels also overwrite what was
// there. Parts that fall outside this canvas are dropped by set, and left or top may be negative.
void Canvas::paste(const Canvas& from, int left, int top) {
    for (int y = 0; y < from.height; ++y)
        for (int x = 0; x < from.width; ++x) set(left + x, top + y, from.at(x, y));
}

// Width and height swap, and the top row becomes the right-hand column. In a 3 x 2 canvas the top
// left pixel (0, 0) goes to (1, 0), the top right of the 2 x 3 result.
Canvas Canvas::turnedClockwise() const {
    Canvas out(height, width);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) out.set(height - 1 - y, x, at(x, y));
    return out;
}

// The inverse of turnedClockwise: the top row becomes the left-hand column, read upwards. In a 3 x
// 2 canvas (0, 0) goes to (0, 2), the bottom left.
Canvas Canvas::turnedCounterClockwise() const {
    Canvas out(height, width);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) out.set(y, width - 1 - x, at(x, y));
    return out;
}

Canvas Canvas::turnedHalf() const {
    Canvas out(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) out.set(width - 1 - x, height - 1 - y, at(x, y));
    return out;
}

std::vector<std::string> sourceLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // The '\r' goes before the empty test, so a blank line in a file with CRLF endings is
        // skipped too.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Only the first character marks a comment, so a ';' later in a line is kept as data. A
        // picture row cannot begin with ';' for the same reason.
        if (line.empty() || line[0] == ';') continue;
        lines.push_back(line);
    }
    return lines;
}

// Replaces the contents of lines on success and leaves them alone when the file cannot be opened.
// An empty file is a success with no lines; it is up to the caller whether that is acceptable.
bool readSourceLines(const std::string& path, std::vector<std::string>& lines, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    lines = sourceLines(text.str());
    return true;
}

bool parsePicture(const std::vector<std::string>& lines, const std::string& name, Canvas& out,
                  std::string& error) {
    std::map<char, std::vector<uint8_t>> colours;
    int scale = 1;
    size_t i = 0;
    // Header lines may come in any order up to "pixels". A repeated colour or scale replaces the
    // earlier one, and the last scale applies to the whole picture.
    for (; i < lines.size() && lines[i] != "pixels"; ++i) {
        std::istringstream words(lines[i]);
        std::string keyword, key, value;
        words >> keyword;
        // The hex check comes before std::stoul, which would throw on text without digits and
        // would accept signs. "FF8000FF" becomes 255, 128, 0, 255. The scale branch is empty
        // because its condition already reads the number into scale; whatever matches neither form
        // ends in the error.
        if (keyword == "colour" && (words >> key >> value) && key.size() == 1 && value.size() == 8 &&
            value.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos) {
            std::vector<uint8_t> c(4);
            for (int k = 0; k < 4; ++k)
                c[static_cast<size_t>(k)] =
                    static_cast<uint8_t>(std::stoul(value.substr(k * 2, 2), nullptr, 16));
            colours[key[0]] = c;
        } else if (keyword == "scale" && (words >> scale) && scale > 0 && scale <= 16) {
        } else {
            error = name + ": cannot read \"" + lines[i] + "\"";
            return false;
        }
    }
    // Without a "pixels" line the loop stops at i == lines.size(), and the std::min keeps the
    // start iterator from passing the end. The rows are then empty and reported as such below.
    std::vector<std::string> rows(lines.begin() + static_cast<long>(std::min(i + 1, lines.size())),
                                  lines.end());
    if (rows.empty() || rows[0].empty()) {
        error = name + ": no pixels";
        return false;
    }
    // The first row fixes the width: 6 rows of 10 characters at scale 4 make a 40 x 24 canvas.
    Canvas canvas(static_cast<int>(rows[0].size()) * scale, static_cast<int>(rows.size()) * scale);
    for (size_t y = 0; y < rows.size(); ++y) {
        if (rows[y].size() != rows[0].size()) {
            error = name + ": rows of different lengths";
            return false;
        }
        for (size_t x = 0; x < rows[y].size(); ++x) {
            auto found = colours.find(rows[y][x]);
            if (found == colours.end()) {
                error = name + ": unknown colour '" + rows[y][x] + "'";
                return false;
            }
            // Each character covers a scale x scale block: at scale 3 the character in column 2 of
            // row 1 fills x 6 to 8 and y 3 to 5.
            for (int dy = 0; dy < scale; ++dy)
                for (int dx = 0; dx < scale; ++dx)
                    canvas.set(static_cast<int>(x) * scale + dx, static_cast<int>(y) * scale + dy,
                               found->second.data());
        }
    }
    // Assigned only once every row has passed, so a failed parse leaves the caller's canvas as it
    // was.
    out = canvas;
    return true;
}

bool readPictureFile(const std::string& path, Canvas& out, std::string& error) {
    std::vector<std::string> lines;
    return readSourceLines(path, lines, error) && parsePicture(lines, path, out, error);
}

bool writePng(const std::string& path, const Canvas& canvas, std::string& error) {
    if (engine::savePngFile(path, canvas.rgba.data(), canvas.width, canvas.height)) return true;
    error = "cannot write " + path;
    return false;
}

bool encodePng(const Canvas& canvas, std::vector<uint8_t>& out, std::string& error) {
    return engine::encodePng(canvas.rgba.data(), canvas.width, canvas.height, out, error);
}

bool parseGlyphs(const std::vector<std::string>& lines, const std::string& name, std::vector<Glyph>& out,
                 std::string& error) {
    // A glyph takes 8 lines, its head and 7 rows, so i always stands on a head line. Glyphs are
    // appended to out, and those parsed before an error stay there.
    for (std::size_t i = 0; i < lines.size(); i += 1 + kGlyphHeight) {
        const std::string& head = lines[i];
        if (head.rfind("glyph ", 0) != 0) {
            error = name + ": expected a glyph line, got \"" + head + "\"";
            return false;
        }
        const std::string glyphName = head.substr(6);
        // Zero serves as the mark for a bad name, one that is neither "space" nor a single
        // character.
        const char c = glyphName == "space" ? ' ' : glyphName.size() == 1 ? glyphName[0] : 0;
        if (!c) {
            error = name + ": bad glyph name \"" + glyphName + "\"";
            return false;
        }
        // The last row sits at i + 7, so that index has to exist: 8 lines hold one glyph, 7 lines
        // are cut short.
        if (i + kGlyphHeight >= lines.size()) {
            error = name + ": glyph " + glyphName + " is cut short";
            return false;
        }
        Glyph glyph;
        glyph.character = c;
        glyph.rows.assign(lines.begin() + static_cast<long>(i) + 1, lines.begin() + static_cast<long>(i) + 1 + kGlyphHeight);
        // drawGlyph indexes 7 rows of 5 characters unchecked and relies on this test.
        for (const std::string& row : glyph.rows)
            if (row.size() != kGlyphWidth || row.find_first_not_of("#.") != std::string::npos) {
                error = name + ": glyph " + glyphName + " has a bad row \"" + row + "\"";
                return false;
            }
        out.push_back(std::move(glyph));
    }
    return true;
}

bool readGlyphFile(const std::string& path, std::vector<Glyph>& out, std::string& error) {
    std::vector<std::string> lines;
    return readSourceLines(path, lines, error) && parseGlyphs(lines, path, out, error);
}

// Sets only the '#' cells, so the background shows through the others. The glyph must have the
// full 7 rows of 5 characters that parseGlyphs ensures.
void drawGlyph(Canvas& canvas, const Glyph& glyph, int left, int top, int scale, const uint8_t ink[4]) {
    for (int y = 0; y < kGlyphHeight; ++y)
        for (int x = 0; x < kGlyphWidth; ++x)
            if (glyph.rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '#')
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx) canvas.set(left + x * scale + dx, top + y * scale + dy, ink);
}

BitmapFont makeBitmapFont(const std::vector<Glyph>& glyphs, const std::string& face, const std::string& pageFile,
                          int scale, const uint8_t ink[4]) {
    // At scale 3 a glyph is 15 x 21 pixels and, with the 1 pixel pad, glyph i starts at x = i *
    // 16.
    const int glyphW = kGlyphWidth * scale, glyphH = kGlyphHeight * scale, pad = 1;
    BitmapFont font;
    font.page = Canvas(static_cast<int>(glyphs.size()) * (glyphW + pad), glyphH);
    font.fnt = "info face=\"" + face + "\" size=" + std::to_string(glyphH) +
               " bold=0 italic=0 unicode=1 stretchH=100 spacing=1,1\n"
               "common lineHeight=" +
               std::to_string(glyphH + 3) + " base=" + std::to_string(glyphH) +
               " scaleW=" + std::to_string(font.page.width) + " scaleH=" + std::to_string(font.page.height) +
               " pages=1 packed=0\npage id=0 file=\"" + pageFile + "\"\nchars count=" +
               std::to_string(glyphs.size()) + "\n";
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const int x = static_cast<int>(i) * (glyphW + pad);
        drawGlyph(font.page, glyphs[i], x, 0, scale, ink);
        // The id is the character's code, 65 for 'A'. The advance is one cell wider than the
        // glyph, 18 pixels at scale 3, which leaves a gap between letters; the pad in the page is
        // not part of width.
        font.fnt += "char id=" + std::to_string(static_cast<int>(glyphs[i].character)) + " x=" + std::to_string(x) +
                    " y=0 width=" + std::to_string(glyphW) + " height=" + std::to_string(glyphH) +
                    " xoffset=0 yoffset=0 xadvance=" + std::to_string(glyphW + scale) + " page=0 chnl=15\n";
    }
    return font;
}

namespace {

std::string rectText(int x, int y, int w, int h) {
    return "{{" + std::to_string(x) + "," + std::to_string(y) + "},{" + std::to_string(w) + "," +
           std::to_string(h) + "}}";
}

std::string atlasFrameText(const std::string& name, int x, int y, int w, int h, bool rotated) {
    return "    <key>" + name + "</key>\n    <dict>\n      <key>frame</key><string>" + rectText(x, y, w, h) +
           "</string>\n      <key>offset</key><string>{0,0}</string>\n      <key>rotated</key>" +
           (rotated ? "<true/>" : "<false/>") + "\n      <key>sourceSize</key><string>{" + std::to_string(w) +
           "," + std::to_string(h) + "}</string>\n    </dict>\n";
}

}  // namespace

Atlas makeAtlas(const std::vector<AtlasFrame>& frames, const std::string& pageFile) {
    const int gap = 2;
    struct Placed {
        Canvas stored;
        int x = 0, y = 0;
    };
    std::vector<Placed> placed;
    int x = 0, y = 0, rowHeight = 0, width = 0;
    for (const AtlasFrame& frame : frames) {
        Placed p;
        p.stored = frame.rotated ? frame.canvas.turnedClockwise() : frame.canvas;
        // Frames of width 1500 and 600 do not share a row, since 1502 + 600 exceeds 2048. The x >
        // 0 test lets a frame wider than the limit have a row to itself instead of first opening
        // an empty one.
        if (x > 0 && x + p.stored.width > kAtlasRowWidth) {
            x = 0;
            y += rowHeight + gap;
            rowHeight = 0;
        }
        p.x = x;
        p.y = y;
        x += p.stored.width + gap;
        // Rows are as tall as their tallest stored frame. Both this and the page width use the
        // stored size, after turning, and leave out the trailing gap.
        rowHeight = std::max(rowHeight, p.stored.height);
        width = std::max(width, p.x + p.stored.width);
        placed.push_back(std::move(p));
    }
    Atlas atlas;
    // The page can only be made now that all positions are known, hence the separate pass that
    // pastes. With no frames it is 0 x 0.
    atlas.page = Canvas(width, y + rowHeight);
    atlas.plist =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<plist version=\"1.0\">\n<dict>\n  <key>frames</key>\n  <dict>\n";
    for (std::size_t i = 0; i < frames.size(); ++i) {
        atlas.page.paste(placed[i].stored, placed[i].x, placed[i].y);
        // The frame rectangle is the upright size; a turned frame lies on its side in the page.
        atlas.plist += atlasFrameText(frames[i].name, placed[i].x, placed[i].y, frames[i].canvas.width,
                                      frames[i].canvas.height, frames[i].rotated);
    }
    atlas.plist += "  </dict>\n  <key>metadata</key>\n  <dict>\n    <key>format</key><integer>2</integer>\n"
                   "    <key>textureFileName</key><string>" +
                   pageFile + "</string>\n  </dict>\n</dict>\n</plist>\n";
    return atlas;
}

}  // namespace picture
