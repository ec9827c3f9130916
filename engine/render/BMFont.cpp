/*
 * Parses text bitmap fonts into a BMFontConfiguration and keeps the good ones in a cache. load
 * looks in the cache, resolves and reads the file, and passes the text to parse, which goes line
 * by line: the first word picks the kind of line, fields splits the rest into key and value, and
 * number checks each value's range. One bad value rejects the whole font. Callers share the cached
 * object as const, so it must not change after loading.
 */
#include "engine/render/BMFont.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sstream>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {

namespace {

// These caps bound the memory one font file can take. kMaxCoordinate limits sizes and positions,
// and its negative limits the signed offsets.
constexpr size_t kMaxGlyphs = 65536;
constexpr size_t kMaxKerning = 262144;
constexpr long kMaxCoordinate = 8192;

// A function-local static, so the map exists by the time of its first use, whatever the order of
// static initialisation.
std::unordered_map<std::string, std::shared_ptr<const BMFontConfiguration>>& cache() {
    static std::unordered_map<std::string, std::shared_ptr<const BMFontConfiguration>> configurations;
    return configurations;
}

// key=value pairs of one line; values may be quoted.
std::unordered_map<std::string, std::string> fields(const std::string& line, size_t from) {
    // For ` face="My Font" size=32` the result is face = My Font and size = 32. A key given twice
    // keeps its last value.
    std::unordered_map<std::string, std::string> out;
    size_t i = from;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        size_t keyStart = i;
        while (i < line.size() && line[i] != '=' && line[i] != ' ' && line[i] != '\t') ++i;
        std::string key = line.substr(keyStart, i - keyStart);
        // A bare word without '=' is skipped; i already stands behind it, so the loop still
        // advances.
        if (i >= line.size() || line[i] != '=') continue;
        ++i;
        std::string value;
        if (i < line.size() && line[i] == '"') {
            size_t close = line.find('"', i + 1);
            // A missing closing quote makes the value run to the end of the line. i then ends up
            // past the size, which stops the loop.
            if (close == std::string::npos) close = line.size();
            value = line.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            size_t valueStart = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
            value = line.substr(valueStart, i - valueStart);
        }
        if (!key.empty()) out[key] = value;
    }
    return out;
}

// The entire value must be a decimal number from low to high, so "12px" and an empty value fail.
// With required false a missing key passes and out keeps its earlier value, but a key that is
// present must still be valid.
bool number(const std::unordered_map<std::string, std::string>& f, const char* key, long low, long high,
            int& out, bool required = true) {
    auto found = f.find(key);
    if (found == f.end()) return !required;
    const char* text = found->second.c_str();
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so a leftover ERANGE would reject a good
    // number.
    errno = 0;
    long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno == ERANGE || value < low || value > high) return false;
    out = static_cast<int>(value);
    return true;
}

// Keeps the trailing slash so a file name can be appended directly: "fonts/a.fnt" gives "fonts/",
// and a bare name gives an empty string.
std::string directoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

// Lines may come in any order, but one common line and one page line must be present. fntFile is
// not opened here; it serves for log messages and for locating the page image.
std::shared_ptr<BMFontConfiguration> BMFontConfiguration::parse(const std::string& text,
                                                                const std::string& fntFile) {
    auto config = std::make_shared<BMFontConfiguration>();
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    bool haveCommon = false, havePage = false;
    // Captures by reference, so the message carries the line reached at the time of the call. The
    // nullptr it returns converts to the empty result.
    auto fail = [&](const char* what) {
        log(LogLevel::Error, "bitmap font: %s, line %d: %s", fntFile.c_str(), lineNumber, what);
        return nullptr;
    };
    while (std::getline(lines, line)) {
        ++lineNumber;
        size_t space = line.find(' ');
        std::string tag = line.substr(0, space);
        // A tag standing alone has no fields. Moving space to the end of the line gives fields an
        // empty range, and the required numbers then fail.
        if (space == std::string::npos) space = line.size();
        if (tag == "common") {
            auto f = fields(line, space);
            if (!number(f, "lineHeight", 1, kMaxCoordinate, config->lineHeight) ||
                !number(f, "base", -kMaxCoordinate, kMaxCoordinate, config->base, false) ||
                !number(f, "pages", 1, 1, config->pageCount, false))
                return fail("bad common line (one page is supported)");
            haveCommon = true;
        } else if (tag == "page") {
            auto f = fields(line, space);
            int id = -1;
            auto file = f.find("file");
            // Page 0 is the sole page, which is why both this id and a char's page accept nothing
            // but 0.
            if (!number(f, "id", 0, 0, id) || file == f.end() || file->second.empty())
                return fail("bad page line");
            // The page lies beside the font: no directories of its own.
            if (file->second.find('/') != std::string::npos || file->second.find('\\') != std::string::npos ||
                file->second == "." || file->second == "..")
                return fail("page file must be a plain name");
            config->pageFile = directoryOf(fntFile) + file->second;
            havePage = true;
        } else if (tag == "char") {
            auto f = fields(line, space);
            Glyph g;
            int id = 0;
            if (!number(f, "id", 0, 0x10FFFF, id) || !number(f, "x", 0, kMaxCoordinate, g.x) ||
                !number(f, "y", 0, kMaxCoordinate, g.y) || !number(f, "width", 0, kMaxCoordinate, g.width) ||
                !number(f, "height", 0, kMaxCoordinate, g.height) ||
                !number(f, "xoffset", -kMaxCoordinate, kMaxCoordinate, g.xOffset, false) ||
                !number(f, "yoffset", -kMaxCoordinate, kMaxCoordinate, g.yOffset, false) ||
                !number(f, "xadvance", -kMaxCoordinate, kMaxCoordinate, g.xAdvance) ||
                !number(f, "page", 0, 0, g.page, false))
                return fail("bad char line");
            // Tested before inserting, so the map never grows past the cap. A repeated id below
            // the cap replaces the earlier glyph.
            if (config->glyphs.size() >= kMaxGlyphs) return fail("too many chars");
            config->glyphs[static_cast<char32_t>(id)] = g;
        } else if (tag == "kerning") {
            auto f = fields(line, space);
            int first = 0, second = 0, amount = 0;
            if (!number(f, "first", 0, 0x10FFFF, first) || !number(f, "second", 0, 0x10FFFF, second) ||
                !number(f, "amount", -kMaxCoordinate, kMaxCoordinate, amount))
                return fail("bad kerning line");
            if (config->kerning.size() >= kMaxKerning) return fail("too many kerning pairs");
            // The pair is ordered: an amount for A then V says nothing about V then A.
            config->kerning[{static_cast<char32_t>(first), static_cast<char32_t>(second)}] = amount;
        }
    }
    if (!haveCommon) return fail("no common line");
    if (!havePage) return fail("no page line");
    return config;
}

// The cache key is the name as passed in, not the resolved path. Failures are not cached, so
// asking again for a missing or malformed font reads and logs again.
std::shared_ptr<const BMFontConfiguration> BMFontConfiguration::load(const std::string& fntFile) {
    auto found = cache().find(fntFile);
    if (found != cache().end()) return found->second;
    std::string full = FileUtils::getInstance().fullPathForFilename(fntFile);
    auto text = full.empty() ? std::nullopt : FileUtils::getInstance().getStringFromFile(full);
    if (!text) {
        logLine(LogLevel::Error, "bitmap font: cannot read \"" + fntFile + "\"");
        FileUtils::getInstance().noteUnloadableFile(fntFile, "cannot read the file");
        return nullptr;
    }
    // Receives the resolved path, so pageFile ends up next to the file that was actually read.
    std::shared_ptr<const BMFontConfiguration> config = parse(*text, full);
    if (config)
        cache()[fntFile] = config;
    else
        FileUtils::getInstance().noteUnloadableFile(fntFile, "malformed bitmap font");
    return config;
}

// Configurations still held by callers live on through their shared_ptr; later loads read the file
// again.
void BMFontConfiguration::purgeCache() {
    cache().clear();
}

// Returns 0, meaning no adjustment, for a pair the font does not list.
int BMFontConfiguration::kerningFor(char32_t first, char32_t second) const {
    if (kerning.empty()) return 0;
    auto found = kerning.find({first, second});
    return found == kerning.end() ? 0 : found->second;
}

}  // namespace engine
