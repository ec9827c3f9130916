#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/base/Geometry.h"

namespace engine {

// A bitmap font read from a text ".fnt" file: "info", "common" (lineHeight, base, pages), "page"
// (id, file), "chars", "char" (id, x, y, width, height, xoffset, yoffset, xadvance, page) and
// "kerning" (first, second, amount) lines; other lines are ignored. Numbers are pixels of the
// page image. The file comes from the resource server: counts, ranges and the page file name
// are checked, and anything malformed gives null with a log line.
struct BMFontConfiguration {
    struct Glyph {
        int x = 0, y = 0, width = 0, height = 0;
        int xOffset = 0, yOffset = 0, xAdvance = 0;
        int page = 0;
    };
    int lineHeight = 0;
    int base = 0;
    int pageCount = 0;
    std::string pageFile;  // page 0, beside the .fnt file
    std::unordered_map<char32_t, Glyph> glyphs;
    std::map<std::pair<char32_t, char32_t>, int> kerning;

    // Cached by path; null when the file is missing or malformed.
    static std::shared_ptr<const BMFontConfiguration> load(const std::string& fntFile);
    static std::shared_ptr<BMFontConfiguration> parse(const std::string& text, const std::string& fntFile);
    static void purgeCache();

    int kerningFor(char32_t first, char32_t second) const;
};

}  // namespace engine
