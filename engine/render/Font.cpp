/*
 * Measures text and renders it into an 8-bit coverage bitmap with FreeType. Both measureText and
 * renderText go through layout, so a measured box matches the rendered one. layout resolves the
 * font name to a file, decodes the UTF-8, picks a glyph for each character from the requested font
 * or a fallback, and breaks the lines. Faces are cached by path and shared; layout sets their
 * pixel size, so glyphs must be rendered before another layout changes it. Layout works in pixels,
 * while callers pass and receive sizes divided by the content scale.
 */
#include "engine/render/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <fstream>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/platform/FileUtils.h"

namespace engine {

namespace {

const char* const kFontDir = "/usr/share/fonts/truetype/";
const char* const kLiberationSans = "liberation2/LiberationSans-Regular.ttf";
const char* const kLiberationSansBold = "liberation2/LiberationSans-Bold.ttf";
const char* const kDejaVuSansBold = "dejavu/DejaVuSans-Bold.ttf";
const char* const kDejaVuSansCondensedBold = "dejavu/DejaVuSansCondensed-Bold.ttf";
const char* const kWenQuanYi = "wqy/wqy-microhei.ttc";

struct MappedFont {
    const char* name;
    const char* systemFile;
    bool packageFirst;  // the package's own file of that name wins when it exists
};

// Names are compared exactly, and resolveFontFile stops at the first match. The "Arial" entry must
// stay, and must not depend on the package, because unknown fonts end up there.
const MappedFont kFontMap[] = {
    {"Arial", kLiberationSans, false},
    {"Arial-BoldMT", kLiberationSansBold, false},
    {"fonts/ErasBoldITC.ttf", kDejaVuSansBold, true},
    {"fonts/HATTEN.ttf", kDejaVuSansCondensedBold, true},
    {"宋体", kWenQuanYi, false},
};

// Tests by opening for reading, so a file that exists but cannot be read counts as missing.
bool fileExists(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return static_cast<bool>(in);
}

std::string packageFile(const std::string& name) {
    return FileUtils::getInstance().fullPathForFilename(name);
}

// Characters beside which layout may break a line without a space, as these scripts are written
// without spaces between words.
bool isCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

// FreeType's 26.6 format counts 64ths of a pixel. Adding 63 before the shift rounds up: 64 gives 1
// pixel and 65 gives 2.
int ceilPixels(FT_Pos value26_6) {
    return static_cast<int>((value26_6 + 63) >> 6);
}

}  // namespace

// The result of layout. Each glyph names its own face because one line can mix the main font with
// the fallback; the faces belong to faces_ and are only borrowed here.
struct FontLibrary::Layout {
    struct Glyph {
        FT_Face face;
        FT_UInt index;
        FT_Pos advance;  // 26.6
    };
    struct Line {
        std::vector<Glyph> glyphs;
        int width = 0;  // pixels
    };
    std::vector<Line> lines;
    int lineHeight = 0;
    int ascender = 0;
    int boxWidth = 0;  // pixels
    int boxHeight = 0;
    int textHeight = 0;
    float scale = 1;
    FT_UInt pixelSize26_6 = 0;
};

FontLibrary& FontLibrary::getInstance() {
    static FontLibrary library;
    return library;
}

// If FreeType does not start, library_ stays null; faceForFile then fails for each path and layout
// returns false.
FontLibrary::FontLibrary() {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        log(LogLevel::Error, "fonts: FreeType cannot start");
        library = nullptr;
    }
    library_ = library;
}

FontLibrary::~FontLibrary() {
    // Faces go before the library, since FT_Done_FreeType destroys the faces it still owns and
    // would leave these pointers dangling. Files that failed to open are stored as null and
    // skipped.
    for (auto& entry : faces_)
        if (entry.second) FT_Done_Face(static_cast<FT_Face>(entry.second));
    if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

// A mapped name gives the package's file if preferred and present, else the system file. Other
// names ending in ".ttf" are looked up in the package, and whatever remains becomes Arial. A
// mapped font whose system file is missing gives an empty string instead of falling back to Arial.
std::string FontLibrary::resolveFontFile(const std::string& fontName) {
    for (const MappedFont& mapped : kFontMap) {
        if (fontName != mapped.name) continue;
        if (mapped.packageFirst) {
            std::string own = packageFile(fontName);
            if (!own.empty()) return own;
        }
        std::string path = std::string(kFontDir) + mapped.systemFile;
        if (fileExists(path)) return path;
        logLine(LogLevel::Error, "fonts: \"" + fontName + "\" needs the missing file " + path);
        FileUtils::getInstance().noteUnloadableFile(path, "missing font file for \"" + fontName + "\"");
        return std::string();
    }
    if (fontName.size() > 4 && fontName.compare(fontName.size() - 4, 4, ".ttf") == 0) {
        std::string own = packageFile(fontName);
        if (!own.empty()) return own;
    }
    // insert reports whether the name is new, so each unknown font is warned about once.
    if (warned_.insert(fontName).second)
        logLine(LogLevel::Warning, "fonts: unknown font \"" + fontName + "\", drawn in Arial");
    // Recurses one level at most, because "Arial" is found in the map.
    return resolveFontFile("Arial");
}

// Goes through the whole map without stopping at the first gap, so one call reports each missing
// file. System files are checked even for names the package may supply itself.
bool FontLibrary::checkMappedFonts() {
    bool ok = true;
    for (const MappedFont& mapped : kFontMap) {
        std::string path = std::string(kFontDir) + mapped.systemFile;
        if (!fileExists(path)) {
            logLine(LogLevel::Error,
                    std::string("fonts: \"") + mapped.name + "\" needs the missing file " + path);
            FileUtils::getInstance().noteUnloadableFile(
                path, std::string("missing font file for \"") + mapped.name + "\"");
            ok = false;
        }
    }
    return ok;
}

// A failed open is stored as null, so the file is neither tried nor logged again. Index 0 takes
// the first face of a collection such as a .ttc.
void* FontLibrary::faceForFile(const std::string& path) {
    auto found = faces_.find(path);
    if (found != faces_.end()) return found->second;
    FT_Face face = nullptr;
    if (!library_ || FT_New_Face(static_cast<FT_Library>(library_), path.c_str(), 0, &face) != 0) {
        logLine(LogLevel::Error, "fonts: cannot open " + path);
        FileUtils::getInstance().noteUnloadableFile(path, "not a font FreeType can open");
        face = nullptr;
    }
    faces_[path] = face;
    return face;
}

// Malformed input never fails; each bad sequence becomes U+FFFD. For example, E4 BD A0 starts with
// 4, takes in 3D and then 20, and gives U+4F60.
std::vector<char32_t> FontLibrary::decodeUtf8(const std::string& text) {
    std::vector<char32_t> out;
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    size_t n = text.size();
    for (size_t i = 0; i < n;) {
        unsigned char c = s[i];
        int extra = 0;
        char32_t cp = 0;
        // The smallest code point that needs this many bytes. It rejects overlong forms such as C0
        // 80, which would decode to 0.
        char32_t minimum = 0;
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
            minimum = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
            minimum = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
            minimum = 0x10000;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        size_t j = 1;
        // Stops at the first byte that is not a continuation, so a cut-off sequence does not
        // swallow its successor: E4 41 gives U+FFFD and then "A".
        for (; j <= static_cast<size_t>(extra) && i + j < n && (s[i + j] & 0xC0) == 0x80; ++j)
            cp = (cp << 6) | (s[i + j] & 0x3F);
        if (j != static_cast<size_t>(extra) + 1 || cp < minimum || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            i += j;  // skip the lead byte and the continuation bytes that belonged to it
            continue;
        }
        out.push_back(cp);
        i += j;
    }
    return out;
}

// Returns false if the main font cannot be used or the size is refused. Empty text succeeds with
// no lines, and its box is then whatever style.dimensions asks for.
bool FontLibrary::layout(const std::string& text, const TextStyle& style, Layout& out) {
    out = Layout();
    out.scale = Director::getInstance()->getContentScaleFactor();
    std::string primaryPath = resolveFontFile(style.fontName);
    if (primaryPath.empty()) return false;
    auto primary = static_cast<FT_Face>(faceForFile(primaryPath));
    // A missing fallback does not fail the layout; characters absent from the main font then get a
    // replacement glyph.
    std::string fallbackPath = resolveFontFile("宋体");
    auto fallback = fallbackPath.empty() ? nullptr : static_cast<FT_Face>(faceForFile(fallbackPath));
    if (!primary) return false;
    float pixels = style.fontSize * out.scale;
    // Written as a negation so that NaN is refused too.
    if (!(pixels > 0) || pixels > 2048) {
        log(LogLevel::Error, "fonts: size %g refused", static_cast<double>(style.fontSize));
        return false;
    }
    out.pixelSize26_6 = static_cast<FT_UInt>(std::lround(pixels * 64.0f));
    // At 72 dpi one point is one pixel, so the value acts as a pixel size: font size 12 at scale 2
    // is 24 pixels, passed as 1536.
    FT_Set_Char_Size(primary, 0, out.pixelSize26_6, 72, 72);
    if (fallback && fallback != primary) FT_Set_Char_Size(fallback, 0, out.pixelSize26_6, 72, 72);
    out.lineHeight = ceilPixels(primary->size->metrics.height);
    out.ascender = ceilPixels(primary->size->metrics.ascender);

    std::vector<char32_t> chars = decodeUtf8(text);
    // Runs parallel to chars, newlines included, so one index range selects both the characters
    // and the glyphs of a line.
    std::vector<Layout::Glyph> glyphs(chars.size());
    for (size_t i = 0; i < chars.size(); ++i) {
        char32_t c = chars[i];
        FT_Face face = primary;
        FT_UInt index = 0;
        if (c != '\n') {
            index = FT_Get_Char_Index(primary, c);
            if (!index && fallback) {
                index = FT_Get_Char_Index(fallback, c);
                if (index) face = fallback;
            }
            // Neither font has the character, so U+FFFD is tried in both. If that is missing as
            // well, index 0 of the main face draws its missing-glyph shape.
            if (!index) {
                index = FT_Get_Char_Index(primary, 0xFFFD);
                if (!index && fallback && (index = FT_Get_Char_Index(fallback, 0xFFFD)) != 0) face = fallback;
            }
        }
        FT_Pos advance = 0;
        if (c != '\n' && FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) == 0) advance = face->glyph->advance.x;
        glyphs[i] = {face, index, advance};
    }

    // Zero turns wrapping off. The width is rounded up to whole pixels before conversion to 26.6:
    // 50.3 at scale 2 becomes 101 pixels, or 6464.
    FT_Pos maxWidth = style.dimensions.width > 0
                          ? static_cast<FT_Pos>(std::ceil(style.dimensions.width * out.scale)) * 64
                          : 0;
    auto addLine = [&](size_t from, size_t to) {
        Layout::Line line;
        FT_Pos width = 0;
        for (size_t k = from; k < to; ++k) {
            line.glyphs.push_back(glyphs[k]);
            width += glyphs[k].advance;
        }
        line.width = ceilPixels(width);
        out.lines.push_back(std::move(line));
    };
    size_t start = 0;
    FT_Pos running = 0;
    for (size_t i = 0; i < chars.size();) {
        // The newline belongs to no line. Two in a row produce an empty line, and so does one at
        // the end of the text, through the final addLine.
        if (chars[i] == '\n') {
            addLine(start, i);
            start = ++i;
            running = 0;
            continue;
        }
        running += glyphs[i].advance;
        // Requiring i > start puts at least one character on each line, so the loop advances even
        // when the box is narrower than a glyph.
        if (maxWidth > 0 && running > maxWidth && i > start) {
            // A space that overflows ends the line and is dropped with it.
            size_t cut = chars[i] == ' ' ? i + 1 : 0;
            // Looks back for the nearest break: after a space or on either side of a CJK
            // character. In "ab cd" overflowing at "d", position 3 follows the space, so the next
            // line starts at "c". A cut is always above start, so 0 can mean none found.
            for (size_t p = i; cut == 0 && p > start; --p) {
                if (chars[p - 1] == ' ' || isCjk(chars[p]) || isCjk(chars[p - 1])) {
                    cut = p;
                    break;
                }
            }
            if (cut == 0) cut = i;  // one word wider than the box
            // Spaces before the break are left out of the line, so they do not count in its width
            // or shift centred and right-aligned text.
            size_t end = cut;
            while (end > start && chars[end - 1] == ' ') --end;
            addLine(start, end);
            // Goes back to the cut, because the characters after it move to the next line and must
            // be measured again there.
            start = i = cut;
            running = 0;
            continue;
        }
        ++i;
    }
    if (!chars.empty()) addLine(start, chars.size());

    int textWidth = 0;
    for (const auto& line : out.lines) textWidth = std::max(textWidth, line.width);
    out.textHeight = chars.empty() ? 0 : out.lineHeight * static_cast<int>(out.lines.size());
    if (chars.empty()) textWidth = 0;
    // A requested dimension fixes the box even when the text is larger; renderText then clips what
    // falls outside.
    out.boxWidth = style.dimensions.width > 0
                       ? static_cast<int>(std::ceil(style.dimensions.width * out.scale))
                       : textWidth;
    out.boxHeight = style.dimensions.height > 0
                        ? static_cast<int>(std::ceil(style.dimensions.height * out.scale))
                        : out.textHeight;
    return true;
}

Size FontLibrary::measureText(const std::string& text, const TextStyle& style) {
    Layout layoutResult;
    if (!layout(text, style, layoutResult)) return Size();
    return Size(static_cast<float>(layoutResult.boxWidth) / layoutResult.scale,
                static_cast<float>(layoutResult.boxHeight) / layoutResult.scale);
}

// True with an empty alpha means there was nothing to draw, as for empty text without dimensions.
// Otherwise alpha holds one byte per pixel, row by row from the top.
bool FontLibrary::renderText(const std::string& text, const TextStyle& style, RenderedText& out) {
    out = RenderedText();
    Layout lay;
    if (!layout(text, style, lay)) return false;
    ++renderCount_;
    out.width = lay.boxWidth;
    out.height = lay.boxHeight;
    out.contentSize =
        Size(static_cast<float>(lay.boxWidth) / lay.scale, static_cast<float>(lay.boxHeight) / lay.scale);
    out.lineCount = static_cast<int>(lay.lines.size());
    if (out.width <= 0 || out.height <= 0) return true;
    out.alpha.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 0);
    // Goes negative when the text is taller than the box: 30 pixels of text in a box of 20 start
    // at -5 centred and at -10 for bottom. The row check below drops the part outside.
    int top = 0;
    if (style.vAlignment == TextVAlignment::Center)
        top = (lay.boxHeight - lay.textHeight) / 2;
    else if (style.vAlignment == TextVAlignment::Bottom)
        top = lay.boxHeight - lay.textHeight;
    for (size_t lineIndex = 0; lineIndex < lay.lines.size(); ++lineIndex) {
        const auto& line = lay.lines[lineIndex];
        int left = 0;
        if (style.hAlignment == TextHAlignment::Center)
            left = (lay.boxWidth - line.width) / 2;
        else if (style.hAlignment == TextHAlignment::Right)
            left = lay.boxWidth - line.width;
        int baseline = top + static_cast<int>(lineIndex) * lay.lineHeight + lay.ascender;
        // Kept in 26.6 so fractions of advances add up along the line; each glyph is placed at the
        // whole pixel below.
        FT_Pos pen = static_cast<FT_Pos>(left) * 64;
        for (const auto& glyph : line.glyphs) {
            if (FT_Load_Glyph(glyph.face, glyph.index, FT_LOAD_RENDER) == 0) {
                // A face has a single glyph slot that the next load overwrites, so the bitmap is
                // copied out before moving on.
                const FT_GlyphSlot slot = glyph.face->glyph;
                const FT_Bitmap& bitmap = slot->bitmap;
                if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
                    int x0 = static_cast<int>(pen >> 6) + slot->bitmap_left;
                    // bitmap_top counts upwards from the baseline while rows count downwards,
                    // hence the subtraction.
                    int y0 = baseline - slot->bitmap_top;
                    for (unsigned row = 0; row < bitmap.rows; ++row) {
                        int y = y0 + static_cast<int>(row);
                        if (y < 0 || y >= out.height) continue;
                        // Rows are pitch bytes apart, which can be more than the bitmap's width.
                        const unsigned char* src = bitmap.buffer + static_cast<long>(row) * bitmap.pitch;
                        for (unsigned col = 0; col < bitmap.width; ++col) {
                            int x = x0 + static_cast<int>(col);
                            if (x < 0 || x >= out.width) continue;
                            uint8_t& dst = out.alpha[static_cast<size_t>(y) * out.width + x];
                            // Taking the maximum keeps the empty margin of one glyph from erasing
                            // a neighbour it overlaps.
                            dst = std::max(dst, src[col]);
                        }
                    }
                }
            }
            // Moves on even if the glyph could not be drawn, so the line keeps the width layout
            // measured.
            pen += glyph.advance;
        }
    }
    return true;
}

}  // namespace engine
