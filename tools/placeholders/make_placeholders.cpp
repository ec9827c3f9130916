// Draws the package's placeholder pictures from assets/src/placeholders/placeholders.txt (see the
// README next to this file).
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "tools/picture/Picture.h"
#include "util/JpegWriter.h"

namespace {

using picture::Canvas;

constexpr int kMaxSide = 4096;
constexpr int kJpegQuality = 90;

struct Entry {
    std::string output;
    Canvas canvas;
    // A bitmap font: the ".fnt" text; the canvas is its page, written beside it.
    bool font = false;
    std::string fnt;
};

constexpr int kFontScale = 3;
const uint8_t kFontInk[4] = {255, 255, 255, 255};

bool fail(const std::string& why) {
    std::fprintf(stderr, "make_placeholders: %s\n", why.c_str());
    return false;
}

bool parseColour(const std::string& text, uint8_t out[4]) {
    if (text.size() != 8 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(std::strtoul(text.substr(i * 2, 2).c_str(), nullptr, 16));
    return true;
}

bool safeOutput(const std::string& name) {
    if (name.empty() || name.front() == '/') return false;
    std::stringstream parts(name);
    std::string part;
    while (std::getline(parts, part, '/'))
        if (part.empty() || part == "..") return false;
    return true;
}

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The page picture of a font: the ".fnt" name with ".png".
std::string pageOf(const std::string& fnt) {
    return fnt.substr(0, fnt.size() - 4) + ".png";
}

bool parseLine(const std::string& src, const std::string& line, int number, Entry& out) {
    const std::string where = "placeholders.txt:" + std::to_string(number) + ": ";
    std::istringstream in(line);
    std::string kind;
    in >> kind >> out.output;
    if (!safeOutput(out.output)) return fail(where + "bad output name \"" + out.output + "\"");
    if (kind == "flat") {
        int width = 0, height = 0;
        std::string colour, rest;
        uint8_t rgba[4];
        if (!(in >> width >> height >> colour) || (in >> rest) || width < 1 || height < 1 ||
            width > kMaxSide || height > kMaxSide || !parseColour(colour, rgba))
            return fail(where + "expected flat OUTPUT WIDTH HEIGHT RRGGBBAA");
        out.canvas = Canvas(width, height);
        out.canvas.fill(rgba);
        return true;
    }
    if (kind == "bands") {
        int width = 0, band = 0;
        std::vector<std::array<uint8_t, 4>> colours;
        bool good = static_cast<bool>(in >> width >> band);
        for (std::string colour; good && in >> colour;) {
            std::array<uint8_t, 4> rgba{};
            good = parseColour(colour, rgba.data());
            colours.push_back(rgba);
        }
        const long height = static_cast<long>(band) * static_cast<long>(colours.size());
        if (!good || colours.empty() || width < 1 || band < 1 || width > kMaxSide || height > kMaxSide)
            return fail(where + "expected bands OUTPUT WIDTH BAND_HEIGHT RRGGBBAA...");
        out.canvas = Canvas(width, static_cast<int>(height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                out.canvas.set(x, y, colours[static_cast<std::size_t>(y / band)].data());
        return true;
    }
    if (kind == "picture") {
        std::string source, rest;
        if (!(in >> source) || (in >> rest) || !safeOutput(source))
            return fail(where + "expected picture OUTPUT SOURCE");
        std::string error;
        return picture::readPictureFile(src + "/" + source, out.canvas, error) || fail(where + error);
    }
    if (kind == "font") {
        std::string source, rest;
        if (!(in >> source) || (in >> rest) || !safeOutput(source) || !endsWith(out.output, ".fnt"))
            return fail(where + "expected font OUTPUT.fnt GLYPHS");
        std::vector<picture::Glyph> glyphs;
        std::string error;
        if (!picture::readGlyphFile(src + "/" + source, glyphs, error)) return fail(where + error);
        const std::string page = pageOf(out.output);
        picture::BitmapFont font = picture::makeBitmapFont(
            glyphs, std::filesystem::path(out.output).stem().string(), std::filesystem::path(page).filename().string(),
            kFontScale, kFontInk);
        out.font = true;
        out.fnt = std::move(font.fnt);
        out.canvas = std::move(font.page);
        return true;
    }
    return fail(where + "unknown kind \"" + kind + "\"");
}


bool write(const std::string& out, const Entry& entry) {
    const std::string path = out + "/" + entry.output;
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    if (error) return fail("cannot make the folder of " + path);
    if (entry.font) {
        std::string why;
        return (picture::writePng(out + "/" + pageOf(entry.output), entry.canvas, why) || fail(why)) &&
               (engine::FileUtils::writeFileAtomically(path, entry.fnt) || fail("cannot write " + path));
    }
    if (endsWith(entry.output, ".jpg")) {
        std::vector<unsigned char> bytes;
        if (!encodeJpeg(entry.canvas.rgba.data(), entry.canvas.width, entry.canvas.height, true, kJpegQuality,
                        &bytes))
            return fail("cannot encode " + path);
        return engine::FileUtils::writeFileAtomically(path, bytes.data(), bytes.size()) ||
               fail("cannot write " + path);
    }
    std::string why;
    return picture::writePng(path, entry.canvas, why) || fail(why);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_placeholders SOURCE_DIR OUTPUT_DIR\n");
        return 2;
    }
    const std::string src = argv[1], out = argv[2];
    std::ifstream in(src + "/placeholders.txt", std::ios::binary);
    if (!in) {
        fail("cannot read " + src + "/placeholders.txt");
        return 1;
    }
    // Every line is checked before anything is written.
    std::vector<Entry> entries;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';') continue;
        Entry entry;
        if (!parseLine(src, line, number, entry)) return 1;
        entries.push_back(std::move(entry));
    }
    for (const Entry& entry : entries)
        if (!write(out, entry)) return 1;
    return 0;
}
