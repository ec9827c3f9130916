// Draws the package's placeholder pictures from assets/src/placeholders/placeholders.txt (see the
// README next to this file).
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

// Bounds each side of a "flat" picture, so one takes at most 4096 * 4096 * 4 bytes, 64 MiB.
// Pictures read from a source are not held to it.
constexpr int kMaxSide = 4096;
constexpr int kJpegQuality = 90;

// The finished result of one line, kept in memory until all lines have parsed.
struct Entry {
    std::string output;
    Canvas canvas;
    // A bitmap font or an atlas: the ".fnt" or ".plist" text; the canvas is its page, written beside
    // it with ".png".
    bool paged = false;
    // Used only when paged is set.
    std::string text;
};

// Screen pixels per glyph cell, so the 5 x 7 glyphs come out 15 x 21.
constexpr int kFontScale = 3;
const uint8_t kFontInk[4] = {255, 255, 255, 255};

// The constant false lets callers write "return step() || fail(why)" and report and fail in one
// expression.
bool fail(const std::string& why) {
    std::fprintf(stderr, "make_placeholders: %s\n", why.c_str());
    return false;
}

// Checks length and digits first, because std::strtoul reports no error for bad text. out is
// written only on success.
bool parseColour(const std::string& text, uint8_t out[4]) {
    if (text.size() != 8 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(std::strtoul(text.substr(i * 2, 2).c_str(), nullptr, 16));
    return true;
}

// Accepts relative names and refuses an empty name, a leading '/', an empty part as in "a//b" and
// any ".." part. Source names go through it as well, since both kinds are appended to a folder
// given on the command line.
bool safeOutput(const std::string& name) {
    if (name.empty() || name.front() == '/') return false;
    std::stringstream parts(name);
    std::string part;
    while (std::getline(parts, part, '/'))
        if (part.empty() || part == "..") return false;
    return true;
}

// The size test comes first because the unsigned subtraction would wrap for a text shorter than
// the tail.
bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The page picture of a font or an atlas: its name with ".png" for the extension.
std::string pageOf(const std::string& file) {
    // "ui/score.fnt" gives "ui/score.png"; the folder stays.
    return std::filesystem::path(file).replace_extension(".png").string();
}

// One picture from the words after its kind: "flat WIDTH HEIGHT RRGGBBAA" or "picture SOURCE".
bool parseCanvas(const std::string& src, const std::string& kind, std::istringstream& in, const std::string& where,
                 Canvas& out) {
    if (kind == "flat") {
        int width = 0, height = 0;
        std::string colour, rest;
        uint8_t rgba[4];
        // Reading into rest must fail, which is how extra words are refused. parseColour comes
        // last and fills rgba, so the colour is set whenever the test lets the line through.
        if (!(in >> width >> height >> colour) || (in >> rest) || width < 1 || height < 1 ||
            width > kMaxSide || height > kMaxSide || !parseColour(colour, rgba))
            return fail(where + "expected flat OUTPUT WIDTH HEIGHT RRGGBBAA");
        out = Canvas(width, height);
        out.fill(rgba);
        return true;
    }
    std::string source, rest;
    if (!(in >> source) || (in >> rest) || !safeOutput(source)) return fail(where + "expected picture OUTPUT SOURCE");
    std::string error;
    return picture::readPictureFile(src + "/" + source, out, error) || fail(where + error);
}

// An atlas's frame list: one "flat NAME WIDTH HEIGHT RRGGBBAA" or "picture NAME SOURCE" a line.
bool parseAtlas(const std::string& src, const std::string& list, const std::string& page, const std::string& where,
                Entry& out) {
    std::vector<std::string> lines;
    std::string error;
    if (!picture::readSourceLines(src + "/" + list, lines, error)) return fail(where + error);
    std::vector<picture::AtlasFrame> frames;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string at = where + list + ":" + std::to_string(i + 1) + ": ";
        std::istringstream in(lines[i]);
        std::string kind;
        picture::AtlasFrame frame;
        in >> kind >> frame.name;
        if ((kind != "flat" && kind != "picture") || frame.name.empty())
            return fail(at + "expected flat NAME ... or picture NAME ...");
        // Kind and name are already taken from the stream, so what remains has the same form as a
        // top-level line after its output name. parseCanvas has printed the reason when it fails.
        if (!parseCanvas(src, kind, in, at, frame.canvas)) return false;
        frames.push_back(std::move(frame));
    }
    if (frames.empty()) return fail(where + list + " lists no frame");
    // The list names the page without its folder, because both files are written side by side.
    picture::Atlas atlas = picture::makeAtlas(frames, std::filesystem::path(page).filename().string());
    out.paged = true;
    out.text = std::move(atlas.plist);
    out.canvas = std::move(atlas.page);
    return true;
}

// Dispatches on the first word. A line with no second word leaves the output name empty, which
// safeOutput refuses before the kind is looked at.
bool parseLine(const std::string& src, const std::string& line, int number, Entry& out) {
    const std::string where = "placeholders.txt:" + std::to_string(number) + ": ";
    std::istringstream in(line);
    std::string kind;
    in >> kind >> out.output;
    if (!safeOutput(out.output)) return fail(where + "bad output name \"" + out.output + "\"");
    // These leave paged false, so write chooses the format by the output's extension.
    if (kind == "flat" || kind == "picture") return parseCanvas(src, kind, in, where, out.canvas);
    if (kind == "atlas") {
        std::string list, rest;
        // The required extension also keeps the two outputs apart: the page's name is derived by
        // swapping in ".png", so an output already ending that way would share its path with the
        // page.
        if (!(in >> list) || (in >> rest) || !safeOutput(list) || !endsWith(out.output, ".plist"))
            return fail(where + "expected atlas OUTPUT.plist FRAMES");
        return parseAtlas(src, list, pageOf(out.output), where, out);
    }
    if (kind == "font") {
        std::string source, rest;
        if (!(in >> source) || (in >> rest) || !safeOutput(source) || !endsWith(out.output, ".fnt"))
            return fail(where + "expected font OUTPUT.fnt GLYPHS");
        std::vector<picture::Glyph> glyphs;
        std::string error;
        if (!picture::readGlyphFile(src + "/" + source, glyphs, error)) return fail(where + error);
        const std::string page = pageOf(out.output);
        // For "ui/score.fnt" the face is "score" and the page file "score.png".
        picture::BitmapFont font = picture::makeBitmapFont(
            glyphs, std::filesystem::path(out.output).stem().string(), std::filesystem::path(page).filename().string(),
            kFontScale, kFontInk);
        out.paged = true;
        out.text = std::move(font.fnt);
        out.canvas = std::move(font.page);
        return true;
    }
    return fail(where + "unknown kind \"" + kind + "\"");
}

bool write(const std::string& out, const Entry& entry) {
    const std::string path = out + "/" + entry.output;
    std::error_code error;
    // A folder that already exists is not an error, so outputs can share one.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    if (error) return fail("cannot make the folder of " + path);
    if (entry.paged) {
        std::string why;
        // The page goes first, so when it cannot be written the text that refers to it is not
        // written either.
        return (picture::writePng(out + "/" + pageOf(entry.output), entry.canvas, why) || fail(why)) &&
               (engine::FileUtils::writeFileAtomically(path, entry.text) || fail("cannot write " + path));
    }
    // Only ".jpg" selects JPEG; other extensions get PNG data.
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

// Returns 2 for wrong usage, 1 when reading, parsing or writing fails, and 0 when everything was
// written.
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
    // number also counts the comments and blank lines skipped below, so messages give the line's
    // true position in the file.
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';') continue;
        Entry entry;
        if (!parseLine(src, line, number, entry)) return 1;
        entries.push_back(std::move(entry));
    }
    // Stops at the first failure; files written before it stay in place.
    for (const Entry& entry : entries)
        if (!write(out, entry)) return 1;
    return 0;
}
