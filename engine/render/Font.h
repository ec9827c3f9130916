#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"

namespace engine {

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

struct TextStyle {
    std::string fontName = "Arial";
    float fontSize = 12;
    // Points; width 0 means no wrapping, height 0 as tall as the text needs.
    Size dimensions;
    TextHAlignment hAlignment = TextHAlignment::Left;
    TextVAlignment vAlignment = TextVAlignment::Top;
};

// A label's pixels: one alpha byte per pixel, rows top first.
struct RenderedText {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> alpha;
    Size contentSize;  // points
    int lineCount = 0;
};

// TrueType text through FreeType. Sizes are points; glyphs are laid out and drawn at
// size x content scale pixels. Main thread only.
//
// Font names:
//   "Arial"                  Liberation Sans (metric-compatible)
//   "Arial-BoldMT"           Liberation Sans Bold
//   "fonts/ErasBoldITC.ttf"  the package's own file when it has one, else DejaVu Sans Bold
//   "fonts/HATTEN.ttf"       the package's own file when it has one, else DejaVu Sans Condensed Bold
//   "宋体"                   WenQuanYi Micro Hei
// WenQuanYi Micro Hei also supplies every glyph the chosen font lacks. Other names ending in
// ".ttf" are package files; anything else is drawn in Liberation Sans, with a warning.
//
// Measurement: advance widths (hinted, no kerning) summed per line and rounded up to whole pixels;
// line height = the face's size metrics height rounded up to whole pixels; lines break at "\n",
// otherwise at the last space that fits (the space is dropped), between or beside CJK characters,
// or inside a word wider than the box. Empty text measures (0, 0). Invalid UTF-8 gives U+FFFD.
class FontLibrary {
public:
    static FontLibrary& getInstance();

    // The file a name resolves to; empty, with an error in the log, when it is missing.
    std::string resolveFontFile(const std::string& fontName);
    // Logs every mapped system font that is missing; false when one is. Called at start-up.
    bool checkMappedFonts();

    // Size in points of the text's box (dimensions where given, else what the text needs).
    Size measureText(const std::string& text, const TextStyle& style);
    // False (with a log line) when the font cannot be loaded.
    bool renderText(const std::string& text, const TextStyle& style, RenderedText& out);
    // How many times renderText has drawn glyphs, so that callers can prove they cache.
    long renderCount() const { return renderCount_; }

    // Decodes UTF-8; every invalid sequence becomes one U+FFFD.
    static std::vector<char32_t> decodeUtf8(const std::string& text);

    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

private:
    struct Layout;
    FontLibrary();
    ~FontLibrary();
    void* faceForFile(const std::string& path);
    bool layout(const std::string& text, const TextStyle& style, Layout& out);

    void* library_ = nullptr;
    std::map<std::string, void*> faces_;
    std::set<std::string> warned_;
    long renderCount_ = 0;
};

}  // namespace engine
