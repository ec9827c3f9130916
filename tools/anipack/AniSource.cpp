/*
 * Turns a JSON description of sprite animations into the binary package the game reads, and prints
 * packages as text for comparison. parseSource builds and checks a Package, encodeAni serialises
 * it, and writePackage puts the result on disk with its atlas embedded, beside it or together in a
 * ZIP. The encoder does not check ranges again, so it depends on the limits enforced while
 * parsing. dumpStage prints what the reader loaded, while dumpPackage predicts the same text from
 * the source, including the precision lost in the file; a change to the format has to be made in
 * both.
 */
#include "tools/anipack/AniSource.h"

#include <json/json.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "engine/base/Object.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Texture2D.h"
#include "ui/movieclip/QFXMovieClipStage.h"

namespace anipack {

namespace {

namespace fs = std::filesystem;

// Width and height are those after the turn: a picture of 10 x 20 stored with rotation 90 has
// width 20 and height 10.
struct Picture {
    int x = 0, y = 0, width = 0, height = 0;  // the rectangle in the atlas, as stored
    int rotation = 0;
};

// Keeps the first message, so a precise inner reason is not overwritten by a general outer one.
// The caller should pass in an empty string, or an old text would hide the new failure. The
// constant false lets callers return it directly.
bool fail(std::string& error, const std::string& why) {
    if (error.empty()) error = why;
    return false;
}

// An empty file counts as success with no bytes; false means that the file could not be opened,
// and then out is unchanged.
bool readBytes(const std::string& path, std::vector<uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// A missing colour is not an error and leaves the caller's default in place. After a failure the
// first components may already be overwritten, which does no harm here because parsing stops.
bool colourOf(const Json::Value& value, uint8_t out[4], const std::string& where, std::string& error) {
    if (value.isNull()) return true;
    if (!value.isArray() || value.size() != 4)
        return fail(error, where + ": a colour is four numbers 0 to 255");
    for (Json::ArrayIndex i = 0; i < 4; ++i) {
        if (!value[i].isInt() || value[i].asInt() < 0 || value[i].asInt() > 255)
            return fail(error, where + ": a colour is four numbers 0 to 255");
        out[i] = static_cast<uint8_t>(value[i].asInt());
    }
    return true;
}

// Requires exactly the given count, and a missing value fails as well. Callers with an optional
// field therefore test isMember first and preset the default.
bool floats(const Json::Value& value, float* out, Json::ArrayIndex count, const std::string& where,
            std::string& error) {
    if (!value.isArray() || value.size() != count)
        return fail(error, where + ": expected " + std::to_string(count) + " numbers");
    for (Json::ArrayIndex i = 0; i < count; ++i) {
        if (!value[i].isNumeric()) return fail(error, where + ": expected numbers");
        out[i] = value[i].asFloat();
    }
    return true;
}

// Texture coordinates of a rectangle stored with a turn: 90 is a quarter clockwise.
void cornersOf(const Picture& p, int atlasWidth, int atlasHeight, Quad& quad) {
    // Dividing by the atlas size turns pixels into the range 0 to 1, with v growing downward from
    // the atlas's top edge.
    const float u0 = static_cast<float>(p.x) / atlasWidth,
                u1 = static_cast<float>(p.x + p.width) / atlasWidth;
    const float v0 = static_cast<float>(p.y) / atlasHeight,
                v1 = static_cast<float>(p.y + p.height) / atlasHeight;
    float uv[4][2];
    // Corners run top-left, bottom-left, top-right, bottom-right of the upright picture. For a 20
    // x 10 rectangle at (10, 0) in a 100 x 50 atlas, u runs from 0.1 to 0.3 and v from 0 to 0.2;
    // with rotation 90 the top-left corner gets (0.3, 0) and the bottom-left (0.1, 0), which
    // undoes the turn on drawing.
    switch (p.rotation) {
        case 90:  // the picture's top-left lies at the rectangle's top-right
            uv[0][0] = u1, uv[0][1] = v0, uv[1][0] = u0, uv[1][1] = v0;
            uv[2][0] = u1, uv[2][1] = v1, uv[3][0] = u0, uv[3][1] = v1;
            break;
        case -90:  // at the bottom-left
            uv[0][0] = u0, uv[0][1] = v1, uv[1][0] = u1, uv[1][1] = v1;
            uv[2][0] = u0, uv[2][1] = v0, uv[3][0] = u1, uv[3][1] = v0;
            break;
        case 180:
            uv[0][0] = u1, uv[0][1] = v1, uv[1][0] = u1, uv[1][1] = v0;
            uv[2][0] = u0, uv[2][1] = v1, uv[3][0] = u0, uv[3][1] = v0;
            break;
        default:
            uv[0][0] = u0, uv[0][1] = v0, uv[1][0] = u0, uv[1][1] = v1;
            uv[2][0] = u1, uv[2][1] = v0, uv[3][0] = u1, uv[3][1] = v1;
    }
    for (int i = 0; i < 4; ++i) {
        quad.v[i].u = uv[i][0];
        quad.v[i].v = uv[i][1];
    }
}

// Accepts three forms in this order of precedence: explicit vertices, a named picture, a bare
// rectangle. Explicit vertices return early and need no atlas; the other two share the code below
// that derives texture coordinates and screen corners.
bool parseQuad(const Json::Value& q, const std::map<std::string, Picture>& pictures, const Package& package,
               const std::string& where, Quad& quad, std::string& error) {
    if (!q.isObject()) return fail(error, where + ": a quad is an object");
    // Colours apply to all three forms, so they are read before the early return for vertices.
    if (!colourOf(q["mcolor"], quad.mcolor, where, error) ||
        !colourOf(q["acolor"], quad.acolor, where, error))
        return false;
    if (q.isMember("vertices")) {
        const Json::Value& v = q["vertices"];
        if (!v.isArray() || v.size() != 4) return fail(error, where + ": four vertices");
        for (Json::ArrayIndex i = 0; i < 4; ++i) {
            float xyzuv[5];
            if (!floats(v[i], xyzuv, 5, where + " vertex", error)) return false;
            quad.v[i] = Vertex{xyzuv[0], xyzuv[1], xyzuv[2], xyzuv[3], xyzuv[4]};
        }
        return true;
    }
    Picture p;
    if (q.isMember("picture")) {
        // Pictures are known by now because parseSource reads the atlas before the clips.
        auto found = pictures.find(q["picture"].asString());
        if (found == pictures.end())
            return fail(error, where + ": no picture \"" + q["picture"].asString() + "\"");
        p = found->second;
    } else if (q.isMember("rect")) {
        float r[4];
        if (!floats(q["rect"], r, 4, where + " rect", error)) return false;
        // Fractions are cut off: a left edge of 10.9 becomes 10.
        p = Picture{static_cast<int>(r[0]), static_cast<int>(r[1]), static_cast<int>(r[2]),
                    static_cast<int>(r[3]), q.get("rotation", 0).asInt()};
    } else {
        return fail(error, where + ": a quad names a picture, a rect or its vertices");
    }
    // Named pictures were checked when the atlas was read; a bare rect brings its own rotation,
    // and an unknown value would silently be drawn unturned by cornersOf.
    if (p.rotation != 0 && p.rotation != 90 && p.rotation != -90 && p.rotation != 180)
        return fail(error, where + ": rotation is 0, 90, -90 or 180");
    // Has to come before cornersOf, which divides by the atlas size.
    if (package.atlas.width <= 0) return fail(error, where + ": a cut quad needs an atlas");
    cornersOf(p, package.atlas.width, package.atlas.height, quad);
    // The default size is that of the upright picture, so a sideways rectangle swaps its sides:
    // stored as 20 x 10, it is shown 10 wide and 20 high. An explicit size replaces this and
    // scales the picture.
    const bool sideways = p.rotation == 90 || p.rotation == -90;
    float size[2] = {static_cast<float>(sideways ? p.height : p.width),
                     static_cast<float>(sideways ? p.width : p.height)};
    float at[2] = {0, 0};
    if (q.isMember("size") && !floats(q["size"], size, 2, where + " size", error)) return false;
    if (q.isMember("at") && !floats(q["at"], at, 2, where + " at", error)) return false;
    // y grows upward, as on the screen.
    const float left = at[0] - size[0] / 2, right = at[0] + size[0] / 2;
    // The position is the centre. A 10 x 20 quad at (5, 5) spans 0 to 10 across and -5 to 15 up.
    const float top = at[1] + size[1] / 2, bottom = at[1] - size[1] / 2;
    // Same corner order as in cornersOf; if the two disagreed, the picture would appear mirrored
    // or twisted.
    quad.v[0].x = left, quad.v[0].y = top;
    quad.v[1].x = left, quad.v[1].y = bottom;
    quad.v[2].x = right, quad.v[2].y = top;
    quad.v[3].x = right, quad.v[3].y = bottom;
    return true;
}

// Pastes the pictures into one canvas and records where each name lies. Without an atlas it
// succeeds and leaves the canvas width at 0, which the rest of the code takes as the sign that
// there is none.
bool parseAtlas(const Json::Value& atlas, const std::string& baseDir, Package& out,
                std::map<std::string, Picture>& pictures, std::string& error) {
    if (atlas.isNull()) return true;
    out.atlas = picture::Canvas(atlas.get("width", 0).asInt(), atlas.get("height", 0).asInt());
    if (out.atlas.width <= 0 || out.atlas.height <= 0 || out.atlas.width > 4096 || out.atlas.height > 4096)
        return fail(error, "atlas: width and height 1 to 4096");
    // A repeated name replaces the earlier entry in the map, so quads then refer to the later
    // rectangle.
    for (const Json::Value& p : atlas["pictures"]) {
        std::string name = p["name"].asString();
        picture::Canvas canvas;
        if (p.isMember("source")) {
            if (!picture::readPictureFile((fs::path(baseDir) / p["source"].asString()).string(), canvas,
                                          error))
                return false;
        } else if (p["lines"].isArray()) {
            std::vector<std::string> lines;
            for (const Json::Value& line : p["lines"]) lines.push_back(line.asString());
            if (!picture::parsePicture(lines, "picture " + name, canvas, error)) return false;
        } else {
            return fail(error, "picture " + name + ": a source file or lines");
        }
        // The size stays 0 until the picture has been turned, since a quarter turn swaps the
        // sides.
        Picture placed{p.get("x", 0).asInt(), p.get("y", 0).asInt(), 0, 0, p.get("rotation", 0).asInt()};
        picture::Canvas stored = placed.rotation == 90    ? canvas.turnedClockwise()
                                 : placed.rotation == -90 ? canvas.turnedCounterClockwise()
                                 : placed.rotation == 180 ? canvas.turnedHalf()
                                                          : canvas;
        // An unknown rotation has fallen through to the unturned canvas above, so it is refused
        // here, before anything is pasted.
        if (placed.rotation != 0 && placed.rotation != 90 && placed.rotation != -90 && placed.rotation != 180)
            return fail(error, "picture " + name + ": rotation is 0, 90, -90 or 180");
        placed.width = stored.width;
        placed.height = stored.height;
        // The turned size is what must fit: a 10 x 20 picture at x 85 fits a 100 wide atlas
        // upright but not with rotation 90, where it would reach 105.
        if (placed.x < 0 || placed.y < 0 || placed.x + placed.width > out.atlas.width ||
            placed.y + placed.height > out.atlas.height)
            return fail(error, "picture " + name + " leaves the atlas");
        out.atlas.paste(stored, placed.x, placed.y);
        pictures[name] = placed;
    }
    return true;
}

// An unknown name leaves out unchanged and reports false without a message; the caller supplies
// the text.
bool parseModeName(const std::string& mode, TextureMode& out) {
    static const std::map<std::string, TextureMode> modes = {{"none", TextureMode::None},
                                                             {"paired", TextureMode::Paired},
                                                             {"embedded", TextureMode::Embedded},
                                                             {"both", TextureMode::Both},
                                                             {"zip", TextureMode::Zip}};
    auto found = modes.find(mode);
    if (found == modes.end()) return false;
    out = found->second;
    return true;
}

// --- writing ---

class Writer {
public:
    std::vector<uint8_t> bytes;
    // Little-endian, and higher bits are dropped without notice: 70000 would be written as 4464.
    // Values from a source have been range-checked by parseSource.
    void u16(int value) {
        bytes.push_back(static_cast<uint8_t>(value & 0xff));
        bytes.push_back(static_cast<uint8_t>((value >> 8) & 0xff));
    }
    void u32(uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>((value >> (8 * i)) & 0xff));
    }
    void f32(float value) {
        uint32_t bits;
        // Copies the bit pattern instead of converting the number, so 1.0 is written as the bytes
        // 00 00 80 3F.
        std::memcpy(&bits, &value, 4);
        u32(bits);
    }
    void raw(const void* data, std::size_t length) {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + length);
    }
    // The length in bytes comes first and no terminator follows, so a text may contain zero bytes
    // but not exceed 65535.
    void string(const std::string& text) {
        u16(static_cast<int>(text.size()));
        raw(text.data(), text.size());
    }
};

// Maps 0 to 1 onto the full 16-bit range: 0.5 scales to 32767.5 and rounds to 32768. Coordinates
// outside the range are clamped, so a texture cannot be repeated by using values above 1 in
// versions 1 and 2.
uint16_t unitToU16(float value) {
    double scaled = std::round(static_cast<double>(value) * 65535.0);
    return static_cast<uint16_t>(std::clamp(scaled, 0.0, 65535.0));
}

bool fitsU16(std::size_t n) {
    return n <= 65535;
}

}  // namespace

// Works on a local package and moves it into out at the very end, so a failure leaves the caller's
// package as it was. The order matters: atlas before clips for the picture names, events before
// clips for the references.
bool parseSource(const std::string& json, const std::string& baseDir, Package& out, std::string& error) {
    Json::CharReaderBuilder builder;
    Json::Value root;
    std::string parseErrors;
    std::istringstream in(json);
    if (!Json::parseFromStream(builder, in, &root, &parseErrors))
        return fail(error, "bad JSON: " + parseErrors);
    if (!root.isObject()) return fail(error, "the source is a JSON object");
    Package package;
    package.version = root.get("version", 2).asInt();
    // The next line pins version 0 to 24 frames per second whatever the source says, because
    // encodeAni has no field to store another rate there.
    if (package.version < 0 || package.version > 2) return fail(error, "version is 0, 1 or 2");
    package.frameRate = package.version == 0 ? 24 : root.get("frameRate", 24).asInt();
    if (package.frameRate < 1 || package.frameRate > 65535) return fail(error, "frameRate 1 to 65535");

    std::map<std::string, Picture> pictures;
    if (!parseAtlas(root["atlas"], baseDir, package, pictures, error)) return false;
    const Json::Value& texture = root["texture"];
    // An atlas without a stated mode is embedded. Versions 0 and 1 cannot do that, so a source for
    // them that has an atlas must name another mode or fails below.
    if (!parseModeName(texture.get("mode", package.atlas.width > 0 ? "embedded" : "none").asString(),
                       package.mode))
        return fail(error, "texture mode is none, paired, embedded, both or zip");
    package.embeddedName = texture.get("name", "texture.png").asString();
    // A paired texture without a name takes the package's own with ".png", so one source can be
    // packed under several names.
    package.pairedFile = texture.get("file", "").asString();
    if (package.mode != TextureMode::None && package.atlas.width <= 0)
        return fail(error, "the texture needs an atlas");
    if ((package.mode == TextureMode::Embedded || package.mode == TextureMode::Both) && package.version < 2)
        return fail(error, "only version 2 embeds a texture");

    std::map<std::string, int> eventIndex;
    for (const Json::Value& e : root["events"]) {
        Event event{e["name"].asString(), e.get("data", "").asString(), e.get("width", 0).asInt(),
                    e.get("height", 0).asInt()};
        if (!fitsU16(event.name.size()) || !fitsU16(event.data.size()) || event.width < 0 ||
            event.width > 65535 || event.height < 0 || event.height > 65535)
            return fail(error, "event " + event.name + " does not fit the format");
        // emplace keeps the first event of a repeated name; a later one is still stored and can be
        // reached by its number.
        eventIndex.emplace(event.name, static_cast<int>(package.events.size()));
        package.events.push_back(event);
    }
    for (const Json::Value& c : root["clips"]) {
        Clip clip;
        clip.name = c["name"].asString();
        const std::string where = "clip " + clip.name;
        for (const Json::Value& f : c["frames"]) {
            // A frame is either a bare array of quads or an object that can also carry a repeat
            // count.
            const Json::Value& quads = f.isArray() ? f : f["quads"];
            int repeat = f.isObject() ? f.get("repeat", 1).asInt() : 1;
            if (repeat < 1 || repeat > 65535) return fail(error, where + ": repeat 1 to 65535");
            std::vector<Quad> frame;
            for (const Json::Value& q : quads) {
                Quad quad;
                if (!parseQuad(q, pictures, package, where, quad, error)) return false;
                frame.push_back(quad);
            }
            // A repeated frame is stored as full copies, so the format needs no notion of
            // duration: repeat 3 takes three frame numbers and three times the quads.
            for (int i = 0; i < repeat; ++i) clip.frames.push_back(frame);
        }
        for (const Json::Value& r : c["refs"]) {
            Ref ref;
            ref.frame = r["frame"].asInt();
            // An event is named by text or by its position in the events list; both end up as an
            // index.
            if (r["event"].isString()) {
                auto found = eventIndex.find(r["event"].asString());
                if (found == eventIndex.end())
                    return fail(error, where + ": no event " + r["event"].asString());
                ref.event = found->second;
            } else {
                ref.event = r["event"].asInt();
            }
            // References are checked after the frames are expanded, so the frame number counts
            // repeats. With a first frame repeated three times, the second one listed is number 3.
            if (ref.frame < 0 || ref.frame >= static_cast<int>(clip.frames.size()) || ref.event < 0 ||
                ref.event >= static_cast<int>(package.events.size()))
                return fail(error, where + ": a ref names a missing frame or event");
            if (r.isMember("box") && !floats(r["box"], ref.box, 8, where + " box", error)) return false;
            clip.refs.push_back(ref);
        }
        std::size_t total = 0;
        // The file stores running quad totals in 16 bits, so the sum over the whole clip has to
        // fit, not just one frame: 300 frames of 250 quads make 75000 and are refused.
        for (const auto& frame : clip.frames) total += frame.size();
        if (!fitsU16(total) || !fitsU16(clip.frames.size()) || !fitsU16(clip.refs.size()) ||
            !fitsU16(clip.name.size()))
            return fail(error, where + " does not fit the format");
        package.clips.push_back(clip);
    }
    for (const Json::Value& f : root["files"]) {
        File file{f["name"].asString(), {}};
        // Content comes from a file beside the source or from inline text; with neither, the entry
        // is an empty file.
        if (f.isMember("source")) {
            if (!readBytes((fs::path(baseDir) / f["source"].asString()).string(), file.bytes))
                return fail(error, "cannot read file " + f["source"].asString());
        } else {
            std::string text = f["text"].asString();
            file.bytes.assign(text.begin(), text.end());
        }
        package.files.push_back(file);
    }
    if (!package.files.empty() && package.version < 2) return fail(error, "only version 2 embeds files");
    // These counts are written as 16-bit numbers too.
    if (!fitsU16(package.events.size()) || !fitsU16(package.clips.size()) || !fitsU16(package.files.size()))
        return fail(error, "too many events, clips or files");
    out = std::move(package);
    return true;
}

// Paths inside the source are resolved against its own folder, not the working directory, so the
// tool can be started from anywhere.
bool readSourceFile(const std::string& path, Package& out, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!readBytes(path, bytes)) return fail(error, "cannot read " + path);
    std::string base = fs::path(path).parent_path().string();
    if (!parseSource(std::string(bytes.begin(), bytes.end()), base, out, error)) {
        // The prefix is added directly because fail would keep the existing message and drop the
        // path.
        error = path + ": " + error;
        return false;
    }
    return true;
}

bool encodeAtlas(const Package& package, std::vector<uint8_t>& out, std::string& error) {
    return picture::encodePng(package.atlas, out, error);
}

// Writes events, then clips, then for version 2 the embedded files and the texture. The reader has
// no field names to go by, so order and width of each value are the format itself. out is assigned
// at the end and stays unchanged on failure.
bool encodeAni(const Package& package, bool withTexture, std::vector<uint8_t>& out, std::string& error) {
    Writer w;
    const bool v2 = package.version >= 2;
    // Version 0 has no version number: its first word is the constant frame rate, where later
    // versions put the version and then the rate.
    if (package.version == 0)
        w.u16(24);
    else {
        w.u16(package.version);
        w.u16(package.frameRate);
    }
    w.u16(static_cast<int>(package.events.size()));
    for (const Event& e : package.events) {
        w.string(e.name);
        w.u16(static_cast<int>(e.data.size()));
        w.raw(e.data.data(), e.data.size());
        if (v2) {
            w.u16(e.width);
            w.u16(e.height);
        }
    }
    w.u16(static_cast<int>(package.clips.size()));
    for (const Clip& c : package.clips) {
        w.string(c.name);
        w.u16(static_cast<int>(c.refs.size()));
        // References precede the frames they point to. The eight box numbers exist from version 2
        // on; for older versions they are dropped.
        for (const Ref& r : c.refs) {
            w.u16(r.frame);
            w.u16(r.event);
            if (v2)
                for (float corner : r.box) w.f32(corner);
        }
        w.u16(static_cast<int>(c.frames.size()));
        // One entry more than there are frames: 2, 0 and 3 quads give 0, 2, 2, 5. Frame f owns the
        // quads from entry f up to, but not including, entry f + 1, and an empty frame repeats its
        // start.
        int start = 0;
        w.u16(start);
        for (const auto& frame : c.frames) w.u16(start += static_cast<int>(frame.size()));
        for (const auto& frame : c.frames)
            for (const Quad& q : frame) {
                // Version 0 repeats both colours for each corner and stores z and full floats, 112
                // bytes a quad. Later versions store the colours once, drop z and shrink the
                // texture coordinates to 16 bits, which makes 56.
                if (package.version == 0) {
                    for (const Vertex& v : q.v) {
                        w.f32(v.x), w.f32(v.y), w.f32(v.z);
                        w.raw(q.mcolor, 4), w.raw(q.acolor, 4);
                        w.f32(v.u), w.f32(v.v);
                    }
                } else {
                    w.raw(q.mcolor, 4), w.raw(q.acolor, 4);
                    for (const Vertex& v : q.v) {
                        w.f32(v.x), w.f32(v.y);
                        w.u16(unitToU16(v.u)), w.u16(unitToU16(v.v));
                    }
                }
            }
    }
    if (v2) {
        w.u16(static_cast<int>(package.files.size()));
        for (const File& f : package.files) {
            w.string(f.name);
            w.u32(static_cast<uint32_t>(f.bytes.size()));
            w.raw(f.bytes.data(), f.bytes.size());
        }
        // The texture count is written in either case; leaving out the 0 would make the file end
        // where a count is due.
        if (withTexture) {
            std::vector<uint8_t> png;
            if (!encodeAtlas(package, png, error)) return false;
            w.u16(1);
            w.string(package.embeddedName);
            w.u32(static_cast<uint32_t>(png.size()));
            w.raw(png.data(), png.size());
        } else {
            w.u16(0);
        }
    }
    out = std::move(w.bytes);
    return true;
}

// Builds a ZIP with stored, uncompressed entries, which is why both size fields hold the same
// number. The central directory must follow the last entry, so it grows in a second buffer during
// the same pass.
std::vector<uint8_t> encodeZip(const std::vector<File>& entries) {
    Writer out, directory;
    // The DOS date packs the day in the low five bits, the month above it and the years since 1980
    // on top. A constant date makes equal input give equal bytes.
    const uint16_t kTime = 0, kDate = (1 << 5) | 1;  // 1980-01-01 00:00
    for (const File& f : entries) {
        // Taken before the header is written, because the directory must point at the start of the
        // local header, not at the data.
        const auto offset = static_cast<uint32_t>(out.bytes.size());
        const auto crc = static_cast<uint32_t>(crc32(0, f.bytes.data(), static_cast<uInt>(f.bytes.size())));
        const auto size = static_cast<uint32_t>(f.bytes.size());
        out.u32(0x04034b50);
        // Format version 2.0 as the minimum, no flags, method 0 for stored, then time and date.
        out.u16(20), out.u16(0), out.u16(0), out.u16(kTime), out.u16(kDate);
        out.u32(crc), out.u32(size), out.u32(size);
        out.u16(static_cast<int>(f.name.size())), out.u16(0);
        out.raw(f.name.data(), f.name.size());
        out.raw(f.bytes.data(), f.bytes.size());
        directory.u32(0x02014b50);
        directory.u16(20), directory.u16(20), directory.u16(0), directory.u16(0);
        directory.u16(kTime), directory.u16(kDate);
        directory.u32(crc), directory.u32(size), directory.u32(size);
        directory.u16(static_cast<int>(f.name.size())), directory.u16(0), directory.u16(0);
        // Disk number and file attributes are zero; the offset leads a reader from the directory
        // to the entry.
        directory.u16(0), directory.u16(0), directory.u32(0), directory.u32(offset);
        directory.raw(f.name.data(), f.name.size());
    }
    // Measured before the directory is appended; afterwards the size would include the directory
    // itself.
    const auto directoryOffset = static_cast<uint32_t>(out.bytes.size());
    out.raw(directory.bytes.data(), directory.bytes.size());
    out.u32(0x06054b50);
    out.u16(0), out.u16(0);
    // The entry count appears twice, for this disk and for the whole archive, which are the same
    // in a single file.
    out.u16(static_cast<int>(entries.size())), out.u16(static_cast<int>(entries.size()));
    out.u32(static_cast<uint32_t>(directory.bytes.size())), out.u32(directoryOffset);
    out.u16(0);
    return out.bytes;
}

// The animation is encoded before the disk is touched, so an encoding failure there leaves no
// folder or file behind. For the mode Both the atlas goes into the package and also beside it.
bool writePackage(const Package& package, const std::string& outPath, std::string& error) {
    const bool embed = package.mode == TextureMode::Embedded || package.mode == TextureMode::Both;
    std::vector<uint8_t> ani;
    if (!encodeAni(package, embed, ani, error)) return false;
    std::error_code ec;
    fs::path out(outPath);
    // The error code is not looked at; a folder that could not be made shows up as a failed write
    // below.
    if (out.has_parent_path()) fs::create_directories(out.parent_path(), ec);
    auto write = [&error](const std::string& path, const std::vector<uint8_t>& bytes) {
        return engine::FileUtils::writeFileAtomically(path, bytes.data(), bytes.size()) ||
               fail(error, "cannot write " + path);
    };
    if (package.mode == TextureMode::Zip) {
        std::vector<uint8_t> png;
        if (!encodeAtlas(package, png, error)) return false;
        // The animation inside the archive carries no texture of its own, as embed is false in
        // this mode. The entry names are the reader's constants, so both sides agree on them.
        return write(outPath, encodeZip({File{QFXMovieClipStage::kZipAnimationName, ani},
                                         File{QFXMovieClipStage::kZipTextureName, png}}));
    }
    if (package.mode == TextureMode::Paired || package.mode == TextureMode::Both) {
        std::vector<uint8_t> png;
        // Without a given name out/hero.ani is paired with out/hero.png; a given name is taken
        // relative to the folder of the output.
        const std::string paired =
            package.pairedFile.empty() ? fs::path(out).replace_extension(".png").string()
                                       : (out.parent_path() / package.pairedFile).string();
        // The atlas goes first: if it cannot be written, the animation that depends on it is not
        // written either.
        if (!encodeAtlas(package, png, error) || !write(paired, png))
            return false;
    }
    return write(outPath, ani);
}

// --- dumps ---

namespace {

std::string number(double value) {
    char text[32];
    // Six significant digits hide the noise of float arithmetic, so 0.1f prints as 0.1. Both dumps
    // use this, and their texts can be compared directly.
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

std::string colour(const uint8_t c[4]) {
    return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]) + "," +
           std::to_string(c[3]);
}

std::string quoted(const std::string& text) {
    std::string out = "\"";
    // Unsigned, so that bytes above 127 count as large and print as two hex digits. A newline
    // becomes \x0a, which keeps an entry on one line whatever its text.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (c < 32 || c > 126) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

uint32_t digest(const uint8_t* data, std::size_t length) {
    return static_cast<uint32_t>(crc32(0, data, static_cast<uInt>(length)));
}

// Used by both dumps, so their event lines cannot drift apart. The data is read with its explicit
// length, since it may hold zero bytes, and a null pointer prints as empty text.
void dumpEvent(std::ostringstream& out, int index, const QFXMovieEvent& e) {
    out << "event " << index << " " << quoted(e.name) << " data "
        << quoted(e.data ? std::string(e.data.get(), static_cast<std::size_t>(e.length)) : "") << " length "
        << e.length << " size " << e.width << "x" << e.height;
    if (e.continuing) out << " continuing " << quoted(e.continueKey);
    out << "\n";
}

void dumpRef(std::ostringstream& out, int frame, int eventIndex, const qfxEventExData& ex) {
    out << "  frame " << frame << " event " << eventIndex;
    // The placement is printed just when it has a positive width, so references without a usable
    // box stay short.
    if (ex.width > 0)
        out << " placement " << number(ex.width) << "x" << number(ex.height) << " centre "
            << number(ex.centerX) << "," << number(ex.centerY) << " scale " << number(ex.scale)
            << " rotation " << number(ex.rotation);
    out << "\n";
}

void dumpQuad(std::ostringstream& out, int index, const qfxV3F_C4B2_T2F_Quad& q) {
    // The same corner order as the vertices of a Quad, on which dumpPackage relies when it fills
    // this structure.
    const qfxV3F_C4B2_T2F* v[4] = {&q.tl, &q.bl, &q.tr, &q.br};
    out << "  quad " << index;
    for (const qfxV3F_C4B2_T2F* p : v)
        out << " [" << number(p->x) << " " << number(p->y) << " " << number(p->z) << " m" << colour(p->mcolor)
            << " a" << colour(p->acolor) << " " << number(p->u) << " " << number(p->v) << "]";
    out << "\n";
}

}  // namespace

// Prints a loaded stage in a fixed order and number format, so that two dumps differ only where
// the contents do.
std::string dumpStage(const QFXMovieClipStage& stage) {
    std::ostringstream out;
    out << "version " << stage.getVersion() << "\nframeRate " << stage.getFrameRate() << "\n";
    for (int i = 0; i < stage.getEventCount(); ++i) dumpEvent(out, i, *stage.getEvent(i));
    for (const std::string& name : stage.getMovieClipNames()) {
        const QFXMovieClip* clip = stage.getMovieClipByName(name);
        out << "clip " << quoted(name) << " frames " << clip->getFrameCount() << " quads "
            << clip->getTotalQuad() << "\n  itemStart";
        // Runs up to and including the frame count, because the last entry closes the final frame.
        for (int f = 0; f <= clip->getFrameCount(); ++f) out << " " << clip->getFrameItemStart(f);
        out << "\n";
        for (int f = 0; f < clip->getFrameCount(); ++f)
            if (const auto* refs = clip->getEvent(f))
                for (const QFXEventInfo& ref : *refs) {
                    // A loaded reference holds a pointer to its event, so the index is found by
                    // comparing addresses. If nothing matches, the event count is printed.
                    int index = 0;
                    while (index < stage.getEventCount() && stage.getEvent(index) != ref.event) ++index;
                    dumpRef(out, f, index, ref.exData);
                }
        for (int i = 0; i < clip->getTotalQuad(); ++i) dumpQuad(out, i, *clip->getQuad(i));
    }
    for (const std::string& name : stage.getMemFileNames()) {
        const QFXMemFile* file = stage.getMemFile(name);
        out << "file " << quoted(name) << " length " << file->getLen() << " crc "
            << digest(file->getData(), static_cast<std::size_t>(file->getLen())) << "\n";
    }
    engine::Texture2D* texture = stage.getTexture();
    if (texture)
        out << "texture " << texture->getPixelsWide() << "x" << texture->getPixelsHigh() << "\n";
    else
        out << "texture none\n";
    return out.str();
}

// Predicts the text of dumpStage for this package after it has been written and read back. Values
// are therefore rounded, dropped or replaced just as the file does it, and the wording of the
// lines must match dumpStage exactly.
std::string dumpPackage(const Package& package) {
    std::ostringstream out;
    const bool v2 = package.version >= 2;
    out << "version " << package.version << "\nframeRate " << package.frameRate << "\n";
    std::vector<QFXMovieEvent> events(package.events.size());
    for (std::size_t i = 0; i < package.events.size(); ++i) {
        const Event& e = package.events[i];
        qfxSetEventRecord(events[i], e.name, e.data.data(), static_cast<int>(e.data.size()));
        // Versions below 2 store no event size, and -1 stands for that in the dump.
        events[i].width = v2 ? e.width : -1;
        events[i].height = v2 ? e.height : -1;
        dumpEvent(out, static_cast<int>(i), events[i]);
    }
    // The reader keeps the last clip of a name, in name order.
    std::map<std::string, const Clip*> clips;
    for (const Clip& c : package.clips) clips[c.name] = &c;
    for (const auto& entry : clips) {
        const Clip& c = *entry.second;
        std::size_t total = 0;
        for (const auto& frame : c.frames) total += frame.size();
        out << "clip " << quoted(c.name) << " frames " << c.frames.size() << " quads " << total
            << "\n  itemStart 0";
        std::size_t start = 0;
        for (const auto& frame : c.frames) out << " " << (start += frame.size());
        out << "\n";
        // The frame is the outer loop because dumpStage goes frame by frame: references listed for
        // frames 3, 1, 3 come out as 1, 3, 3, and those of one frame keep their source order.
        for (std::size_t f = 0; f < c.frames.size(); ++f)
            for (const Ref& r : c.refs) {
                if (r.frame != static_cast<int>(f)) continue;
                qfxEventExData ex;
                // Older versions store no box, so ex keeps its initial values there.
                if (v2) {
                    std::copy(std::begin(r.box), std::end(r.box), ex.box);
                    qfxComputeEventPlacement(ex, events[static_cast<std::size_t>(r.event)].width,
                                             events[static_cast<std::size_t>(r.event)].height);
                }
                dumpRef(out, static_cast<int>(f), r.event, ex);
            }
        int index = 0;
        for (const auto& frame : c.frames)
            for (const Quad& q : frame) {
                qfxV3F_C4B2_T2F_Quad stored;
                qfxV3F_C4B2_T2F* v[4] = {&stored.tl, &stored.bl, &stored.tr, &stored.br};
                for (int i = 0; i < 4; ++i) {
                    v[i]->x = q.v[i].x, v[i]->y = q.v[i].y;
                    // Only version 0 writes z; for the others the depth given in the source is
                    // lost and 0 is expected.
                    v[i]->z = package.version == 0 ? q.v[i].z : 0;
                    std::memcpy(v[i]->mcolor, q.mcolor, 4);
                    std::memcpy(v[i]->acolor, q.acolor, 4);
                    // Goes through the same 16-bit rounding as the encoder: 0.3 becomes 19661,
                    // which reads back as 0.300008. Printing the source value would report a
                    // difference where there is none.
                    v[i]->u = package.version == 0 ? q.v[i].u : unitToU16(q.v[i].u) / 65535.0f;
                    v[i]->v = package.version == 0 ? q.v[i].v : unitToU16(q.v[i].v) / 65535.0f;
                }
                dumpQuad(out, index++, stored);
            }
    }
    std::map<std::string, const File*> files;
    // As with the clips, a later file of the same name replaces the earlier one, and the map puts
    // the names in order.
    for (const File& f : package.files) files[f.name] = &f;
    for (const auto& entry : files)
        out << "file " << quoted(entry.first) << " length " << entry.second->bytes.size() << " crc "
            << digest(entry.second->bytes.data(), entry.second->bytes.size()) << "\n";
    // A paired atlas lies beside the file, not in it.
    if (package.mode == TextureMode::Embedded || package.mode == TextureMode::Both ||
        package.mode == TextureMode::Zip)
        out << "texture " << package.atlas.width << "x" << package.atlas.height << "\n";
    else
        out << "texture none\n";
    return out.str();
}

// Loads a finished package through the game's own reader and dumps the result, so the text shows
// what the game would see and not what the packer intended.
bool dumpFile(const std::string& path, std::string& out, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!readBytes(path, bytes)) return fail(error, "cannot read " + path);
    QFXMovieClipStage* stage = nullptr;
    // The kind is recognised by the signature of a ZIP's first local header, the same one
    // encodeZip writes, so the file's extension plays no part.
    if (bytes.size() >= 4 && bytes[0] == 'P' && bytes[1] == 'K' && bytes[2] == 3 && bytes[3] == 4) {
        stage = QFXMovieClipStage::createWithZipFile(fs::absolute(path).string());
    } else {
        // The bytes are moved into the stream, so the vector must not be used after this.
        QFXStreamData stream(std::move(bytes));
        // A paired texture beside the file is not the reader's business here: its size comes from
        // the embedded one or none.
        stage =
            QFXMovieClipStage::createWithANIAndTexture(&stream, nullptr, true, fs::absolute(path).string());
    }
    if (!stage) return fail(error, path + " does not load (see the log)");
    // Holds on to the stage until the function returns, as dumpStage works on a plain reference.
    engine::Retained<QFXMovieClipStage> keep(stage);
    out = dumpStage(*stage);
    return true;
}

}  // namespace anipack
