/*
 * Loads particle effects from a short text format and plays them as textured quads drawn through
 * an IDevice. A Library reads the text, parse turns it into texture and emitter specs, and an
 * EffectFile keeps those specs and hands out emitters copied from them by name. The caller drives
 * an emitter with Place, which spawns, Advance, which ages and moves, and Render, which draws.
 * Rendering and drawing textures need a device given to Init first, while loading does not.
 * Emitters of a library share its vertex buffer and scratch memory, and a file lives until it and
 * its emitters have been released.
 */
#include "kits/particles/Pyro.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace PyroParticles {

namespace PyroGraphics {

int CVertexBuffer2Adaptor::CopyBufferSubData(const void* src, int offset, int length, unsigned /*flags*/) {
    // Comparing length with the room left avoids adding offset and length, a sum that could
    // overflow an int. An offset beyond the end makes the right side negative, so it is refused
    // even for a length of 0.
    if (!src || offset < 0 || length < 0 || length > buffer_->GetSize() - offset) return -1;
    auto* block = static_cast<unsigned char*>(buffer_->Lock());
    if (!block) return -1;
    std::memcpy(block + offset, src, static_cast<size_t>(length));
    return buffer_->Unlock();
}

int IDevice::CreateVertexBuffer2(IVertexBuffer2** out, int vertexCount, int vertexSize, unsigned format,
                                 unsigned flags) {
    if (!out) return -1;
    IVertexBuffer* legacy = nullptr;
    // A success code with a null buffer counts as a failure too, and *out is written only once
    // there is something to hand over.
    if (CreateVertexBuffer(&legacy, vertexCount, vertexSize, format, flags) != 0 || !legacy) return -1;
    *out = new CVertexBuffer2Adaptor(legacy);
    return 0;
}

int IDevice::RenderQuads2(IVertexBuffer2* buffer, int firstQuad, int quadCount, unsigned flags) {
    // Only buffers made by CreateVertexBuffer2's adaptor can be unwrapped for RenderQuads. The
    // cast gives null for another implementation and for a null buffer, and both end in -1.
    auto* adaptor = dynamic_cast<CVertexBuffer2Adaptor*>(buffer);
    if (!adaptor) return -1;
    return RenderQuads(adaptor->GetBuffer(), firstQuad, quadCount, flags);
}

}  // namespace PyroGraphics

namespace {

using PyroGraphics::IDevice;

constexpr long kMaxFileBytes = 256 * 1024;
constexpr size_t kMaxLineBytes = 1024;
constexpr size_t kMaxEmitters = 32;
constexpr size_t kMaxTextures = 8;
constexpr int kMaxTextureSize = 256;
// Caps one emitter's particles and also sizes the shared vertex buffer, which holds 4096 * 4
// vertices of 24 bytes, 393216 bytes in all. Raising it enlarges both.
constexpr int kMaxLiveParticles = 4096;
constexpr int kMaxRenderQuads = 16384;
// Has to agree with kVertexFormat and with the offsets written in fillVertices: three position
// floats (12 bytes), four colour bytes and two texture floats (8 bytes) make 24.
constexpr int kVertexBytes = 24;
constexpr unsigned kVertexFormat =
    PyroGraphics::VF_POSITION | PyroGraphics::VF_DIFFUSE | PyroGraphics::VF_TEXCOORD;
constexpr float kPi = 3.14159265358979f;

enum class Shape { Disc, SoftDisc, Square, Ring };

struct TextureSpec {
    Shape shape = Shape::Square;
    int size = 1;
    unsigned char color[4] = {255, 255, 255, 255};
};

// Settings of one emitter. A key missing from the file leaves its default here, so an emitter with
// neither rate nor burst spawns nothing. Angles are in degrees and colours run from 0 to 255, kept
// as floats for blending over a particle's life.
struct EmitterSpec {
    std::string name;
    int texture = 0;
    int blendSrc = IDevice::BLEND_SRC_ALPHA;
    int blendDst = IDevice::BLEND_ONE_MINUS_SRC_ALPHA;
    float rate = 0;
    // Emission by rate stops once the time passed to Place reaches this; 0 means it never stops.
    float time = 0;
    int burst = 0;
    float lifeMin = 1, lifeMax = 1;
    float speedMin = 0, speedMax = 0;
    float direction = 270;
    float spread = 0;
    float gravityX = 0, gravityY = 0;
    float sizeBirth = 8, sizeDeath = 8;
    float colorBirth[4] = {255, 255, 255, 255};
    float colorDeath[4] = {255, 255, 255, 255};
    uint32_t seed = 1;
};

[[noreturn]] void fail(int line, const std::string& what) {
    throw CPyroException("line " + std::to_string(line) + ": " + what);
}

// Tokens of one line, split at blanks.
std::vector<std::string_view> tokens(std::string_view line) {
    // The pieces are views into the caller's text, not copies, so that text has to outlive them.
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    // The carriage return is dropped at the end only, so files with CRLF line ends parse like
    // those with plain newlines.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// Reads the values of a key line, each checked against its range.
class Values {
public:
    // Keeps a reference to the token list, which must outlive this object. Index 0 is the key
    // itself, so the values start at index 1.
    Values(const std::vector<std::string_view>& tokens, int line) : tokens_(tokens), line_(line) {}

    // Call this, or check the count some other way, before number or integer: those two index the
    // tokens without a bounds check.
    void expect(size_t count) const {
        if (tokens_.size() - 1 != count)
            fail(line_, "\"" + std::string(tokens_[0]) + "\" takes " + std::to_string(count) + " value(s)");
    }
    float number(size_t index, float low, float high) const {
        std::string_view text = tokens_[index];
        float value = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // The whole token must be used up, so "1.5x" is refused. from_chars accepts "inf" and
        // "nan", and a NaN would slip through the range test below because both comparisons are
        // false for it, hence isfinite.
        if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
            fail(line_, "\"" + std::string(text) + "\" is not a number");
        if (value < low || value > high)
            fail(line_,
                 "\"" + std::string(text) + "\" is out of range for \"" + std::string(tokens_[0]) + "\"");
        return value;
    }
    long long integer(size_t index, long long low, long long high) const {
        std::string_view text = tokens_[index];
        long long value = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // Parsing stops at the first character that is not a digit, so "1.5" leaves text over and
        // is refused rather than cut to 1.
        if (error != std::errc() || end != text.data() + text.size())
            fail(line_, "\"" + std::string(text) + "\" is not an integer");
        if (value < low || value > high)
            fail(line_,
                 "\"" + std::string(text) + "\" is out of range for \"" + std::string(tokens_[0]) + "\"");
        return value;
    }

private:
    const std::vector<std::string_view>& tokens_;
    int line_;
};

void parseTexture(const std::vector<std::string_view>& words, int line, TextureSpec& texture) {
    // Three words are the key, the shape and the size; seven add the four colour values. This
    // check stands in for Values::expect, which knows a single count only.
    if (words.size() != 3 && words.size() != 7)
        fail(line, "\"texture\" takes a shape, a size and an optional colour");
    Values values(words, line);
    if (words[1] == "disc") {
        texture.shape = Shape::Disc;
    } else if (words[1] == "softdisc") {
        texture.shape = Shape::SoftDisc;
    } else if (words[1] == "square") {
        texture.shape = Shape::Square;
    } else if (words[1] == "ring") {
        texture.shape = Shape::Ring;
    } else {
        fail(line, "unknown texture shape \"" + std::string(words[1]) + "\"");
    }
    texture.size = static_cast<int>(values.integer(2, 1, kMaxTextureSize));
    if (words.size() == 7) {
        for (int c = 0; c < 4; ++c)
            texture.color[c] = static_cast<unsigned char>(values.integer(3 + c, 0, 255));
    }
}

// Applies one key line to the open emitter. A key given twice simply overwrites its earlier
// values.
void parseEmitterKey(const std::vector<std::string_view>& words, int line, EmitterSpec& e) {
    const std::string_view key = words[0];
    Values v(words, line);
    if (key == "texture") {
        v.expect(1);
        // Checks only against the highest possible index. Whether that texture is defined is
        // settled at the end of parse, since its line may come later in the file.
        e.texture = static_cast<int>(v.integer(1, 0, static_cast<long long>(kMaxTextures) - 1));
    } else if (key == "blend") {
        v.expect(2);
        e.blendSrc = static_cast<int>(v.integer(1, 0, 8));
        e.blendDst = static_cast<int>(v.integer(2, 0, 8));
    } else if (key == "rate") {
        v.expect(1);
        e.rate = v.number(1, 0, 100000);
    } else if (key == "time") {
        v.expect(1);
        e.time = v.number(1, 0, 86400);
    } else if (key == "burst") {
        v.expect(1);
        e.burst = static_cast<int>(v.integer(1, 0, kMaxLiveParticles));
    } else if (key == "life") {
        v.expect(2);
        // The lower limit keeps a lifetime above zero, which fillVertices relies on when it
        // divides age by life.
        e.lifeMin = v.number(1, 0.001f, 3600);
        // The first value is the lower limit of the second, so "life 2 1" is reported as out of
        // range.
        e.lifeMax = v.number(2, e.lifeMin, 3600);
    } else if (key == "speed") {
        v.expect(2);
        e.speedMin = v.number(1, -100000, 100000);
        e.speedMax = v.number(2, -100000, 100000);
    } else if (key == "direction") {
        v.expect(1);
        e.direction = v.number(1, -36000, 36000);
    } else if (key == "spread") {
        v.expect(1);
        e.spread = v.number(1, 0, 36000);
    } else if (key == "gravity") {
        v.expect(2);
        e.gravityX = v.number(1, -1000000, 1000000);
        e.gravityY = v.number(2, -1000000, 1000000);
    } else if (key == "size") {
        v.expect(2);
        e.sizeBirth = v.number(1, 0, 4096);
        e.sizeDeath = v.number(2, 0, 4096);
    } else if (key == "color") {
        v.expect(8);
        // The birth colour comes first, as words 1 to 4, then the death colour, as words 5 to 8.
        for (int c = 0; c < 4; ++c) {
            e.colorBirth[c] = static_cast<float>(v.integer(1 + c, 0, 255));
            e.colorDeath[c] = static_cast<float>(v.integer(5 + c, 0, 255));
        }
    } else if (key == "seed") {
        v.expect(1);
        e.seed = static_cast<uint32_t>(v.integer(1, 0, 4294967295LL));
    } else {
        fail(line, "unknown emitter key \"" + std::string(key) + "\"");
    }
}

struct ParsedFile {
    std::vector<TextureSpec> textures;
    std::vector<EmitterSpec> emitters;
};

// Reads the text line by line with one piece of state, the emitter still open, which decides how a
// key is understood: "texture" inside an emitter picks an index, outside it defines a texture. Any
// error throws, so a caller gets a fully checked file or none.
ParsedFile parse(const std::string& text) {
    ParsedFile file;
    // Points into file.emitters, which may move its elements when it grows. That is sound because
    // a new emitter is refused while this is set, so it is null whenever the vector grows.
    EmitterSpec* open = nullptr;
    int openLine = 0;
    int line = 0;
    size_t position = 0;
    bool sawHeader = false;
    while (position < text.size()) {
        size_t end = text.find('\n', position);
        if (end == std::string::npos) end = text.size();
        std::string_view raw(text.data() + position, end - position);
        // Skips the newline. For "pyro 1\n" the end is 6 and the position becomes 7, the size of
        // the text, so a final newline does not start another line.
        position = end + 1;
        ++line;
        if (raw.size() > kMaxLineBytes)
            fail(line, "line longer than " + std::to_string(kMaxLineBytes) + " bytes");
        // Names are later compared as C strings, where a NUL inside a name would cut it short.
        if (raw.find('\0') != std::string_view::npos) fail(line, "NUL byte");
        std::string_view content = trim(raw);
        if (!sawHeader) {
            // Tested before blank lines and comments are skipped, so nothing may come ahead of the
            // header.
            if (content != "pyro 1") fail(line, "the first line must be \"pyro 1\"");
            sawHeader = true;
            continue;
        }
        if (content.empty() || content.front() == '#') continue;
        // The content is trimmed and not empty, so there is at least one word and words[0] exists.
        std::vector<std::string_view> words = tokens(content);
        if (words[0] == "emitter") {
            if (open) fail(line, "emitter \"" + open->name + "\" has no \"end\"");
            if (file.emitters.size() == kMaxEmitters)
                fail(line, "more than " + std::to_string(kMaxEmitters) + " emitters");
            // Takes everything after the 7 letters of "emitter" instead of the second word, so a
            // name may contain blanks.
            std::string_view name = trim(content.substr(7));
            if (name.empty()) fail(line, "an emitter needs a name");
            file.emitters.emplace_back();
            open = &file.emitters.back();
            open->name = std::string(name);
            openLine = line;
        } else if (words[0] == "end") {
            if (!open) fail(line, "\"end\" outside an emitter");
            if (words.size() != 1) fail(line, "\"end\" takes no value");
            open = nullptr;
        } else if (open) {
            parseEmitterKey(words, line, *open);
        } else if (words[0] == "texture") {
            if (file.textures.size() == kMaxTextures)
                fail(line, "more than " + std::to_string(kMaxTextures) + " textures");
            file.textures.emplace_back();
            parseTexture(words, line, file.textures.back());
        } else {
            fail(line, "unknown key \"" + std::string(words[0]) + "\" outside an emitter");
        }
    }
    if (!sawHeader) fail(1, "the first line must be \"pyro 1\"");
    // Reports the line where the emitter began, which helps more than the end of the file.
    if (open) fail(openLine, "emitter \"" + open->name + "\" has no \"end\"");
    // Done last so that an emitter may come before the texture it uses. The default index is 0, so
    // a file with emitters needs at least one texture.
    for (const EmitterSpec& e : file.emitters) {
        if (static_cast<size_t>(e.texture) >= file.textures.size())
            throw CPyroException("emitter \"" + e.name + "\": no texture " + std::to_string(e.texture));
    }
    return file;
}

// The pixels centred inside a half-width about the centre: [first, last), clamped to the row.
void span(float radius, float half, int n, int& first, int& last) {
    // Pixel i has its centre at i + 0.5. For a 4-pixel disc the radius is 2; in row 0 the
    // half-width is sqrt(4 - 2.25), about 1.32, so first is ceil(0.18) = 1 and last is floor(2.82)
    // + 1 = 3: pixels 1 and 2.
    first = std::max(0, static_cast<int>(std::ceil(radius - half - 0.5f)));
    last = std::min(n, static_cast<int>(std::floor(radius + half - 0.5f)) + 1);
}

// Row by row: each shape covers one run of a row (the ring two), so only the soft disc needs a
// root per pixel.
void drawTexture(const TextureSpec& texture, std::vector<unsigned char>& pixels) {
    const int n = texture.size;
    pixels.resize(static_cast<size_t>(n) * n * 4);
    const float radius = n * 0.5f;
    const float outer = radius * radius;
    // Compared with squared distances, so the factor is 0.6 squared.
    const float inner = outer * 0.36f;  // the ring's hole: 60 % of the radius
    const unsigned char* c = texture.color;
    uint32_t clear = 0, solid = 0;
    // Transparent pixels keep the colour and differ from solid ones in alpha alone, so a mix of
    // the two never shifts the hue. The soft disc depends on it as well, since it writes only the
    // alpha byte.
    const unsigned char clearBytes[4] = {c[0], c[1], c[2], 0};
    // Pixels are copied as whole words but never computed with, so the bytes stay in RGBA order on
    // any byte order.
    std::memcpy(&clear, clearBytes, 4);
    std::memcpy(&solid, c, 4);
    std::vector<uint32_t> row(static_cast<size_t>(n));
    for (int y = 0; y < n; ++y) {
        const float dy = y + 0.5f - radius;
        const float rest = outer - dy * dy;
        if (texture.shape == Shape::Square) {
            std::fill(row.begin(), row.end(), solid);
        } else {
            std::fill(row.begin(), row.end(), clear);
            int first = 0, last = 0;
            if (rest >= 0) span(radius, std::sqrt(rest), n, first, last);
            if (texture.shape == Shape::SoftDisc) {
                unsigned char* bytes = reinterpret_cast<unsigned char*>(row.data());
                for (int x = first; x < last; ++x) {
                    const float dx = x + 0.5f - radius;
                    // Falls in a straight line from 1 at the centre to 0 at the rim. In a 4-pixel
                    // texture, pixel (1, 1) lies 0.707 from the centre, which gives 0.646 and,
                    // from an alpha of 255, a stored value of 165.
                    const float coverage = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy) / radius);
                    bytes[x * 4 + 3] = static_cast<unsigned char>(c[3] * coverage + 0.5f);
                }
            } else {
                std::fill(row.begin() + first, row.begin() + std::max(first, last), solid);
                const float hole = inner - dy * dy;
                if (texture.shape == Shape::Ring && hole > 0) {
                    int from = 0, to = 0;
                    // This run also takes in a centre lying exactly on the hole's edge, so each
                    // pixel is tested again below with a strict comparison.
                    span(radius, std::sqrt(hole), n, from, to);
                    // The hole's edge pixels stay on the ring.
                    for (int x = from; x < to; ++x) {
                        const float dx = x + 0.5f - radius;
                        if (dx * dx + dy * dy < inner) row[static_cast<size_t>(x)] = clear;
                    }
                }
            }
        }
        std::memcpy(pixels.data() + static_cast<size_t>(y) * n * 4, row.data(), static_cast<size_t>(n) * 4);
    }
}

// xorshift32: small, fast, the same everywhere.
class Generator {
public:
    // Zero must be replaced: shifts and exclusive-ors of zero stay zero, and the sequence would
    // never leave it.
    void seed(uint32_t value) { state_ = value ? value : 0x9E3779B9u; }
    float next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        // Keeps the top 24 bits, which a float holds exactly, and divides by 2 to the 24th, so the
        // result is at least 0 and below 1. From state 1 the shifts give 270369, then 1056 after
        // the last shift, or about 0.000063.
        return static_cast<float>(state_ >> 8) * (1.0f / 16777216.0f);
    }

private:
    uint32_t state_ = 1;
};

struct Particle {
    float x, y, vx, vy, age, life;
};

class Library;
class EffectFile;

// One running effect. It owns a copy of its spec and its particles, and holds a plain pointer to
// its file, which must stay alive as long as the emitter is used.
class Emitter final : public IPyroParticleEmitter {
public:
    Emitter(EffectFile* file, const EmitterSpec& spec) : file_(file), spec_(spec) { Reset(); }

    void Reset() override {
        particles_.clear();
        // Restarting the generator makes a reset emitter repeat the same particles when it is
        // given the same calls.
        generator_.seed(spec_.seed);
        burstDone_ = false;
        accumulated_ = 0;
    }
    void Render() override;
    void RenderWithCount(int /*count*/, int /*flag*/) override { Render(); }
    void Place(float time, float step, float x, float y, float z, bool emit) override {
        // The position is stored even when nothing is emitted, and before any spawn, because spawn
        // starts particles at x_ and y_. Particles already in flight do not follow it in x and y,
        // but z_ applies to all of them when drawn.
        x_ = x;
        y_ = y;
        z_ = z;
        if (!emit) return;
        // The burst comes once per Reset, at the first call that emits, and does not depend on the
        // step.
        if (!burstDone_) {
            burstDone_ = true;
            for (int i = 0; i < spec_.burst; ++i) spawn();
        }
        if (spec_.rate > 0 && step > 0 && (spec_.time <= 0 || time < spec_.time)) {
            // Carries the fraction over so that low rates still emit. At a rate of 50 and a step
            // of 0.016, the first call reaches 0.8 and spawns nothing; the second reaches 1.6,
            // spawns one and keeps 0.6.
            accumulated_ += spec_.rate * step;
            const float due = std::floor(accumulated_);
            accumulated_ -= due;
            for (int i = 0; i < static_cast<int>(due) && i < kMaxLiveParticles; ++i) spawn();
        }
    }
    void Advance(float /*time*/, float step) override {
        if (step <= 0) return;
        // Survivors are moved down over the dead in place. kept never passes the particle being
        // read, so nothing unread is overwritten, and the order of the particles stays the same.
        size_t kept = 0;
        for (Particle& p : particles_) {
            p.age += step;
            if (p.age >= p.life) continue;
            // Velocity changes before position, so the new speed already counts in this step: from
            // rest, a gravity of 100 and a step of 0.1 give a speed of 10 and a move of 1.
            p.vx += spec_.gravityX * step;
            p.vy += spec_.gravityY * step;
            p.x += p.vx * step;
            p.y += p.vy * step;
            particles_[kept++] = p;
        }
        particles_.resize(kept);
    }
    const char* GetName() const override { return spec_.name.c_str(); }
    bool HasParticles() const override { return !particles_.empty(); }
    void Release() override;

    // Writes the live particles' quads (4 vertices of kVertexBytes each).
    void fillVertices(std::vector<unsigned char>& out) const;

    const EmitterSpec& spec() const { return spec_; }
    ~Emitter() override = default;

private:
    void spawn() {
        // Draws happen in the same order whether or not the particle fits, so a cap never shifts
        // the sequence of later particles.
        const float angle = (spec_.direction + spec_.spread * (generator_.next() * 2 - 1)) * (kPi / 180.0f);
        const float speed = spec_.speedMin + (spec_.speedMax - spec_.speedMin) * generator_.next();
        const float life = spec_.lifeMin + (spec_.lifeMax - spec_.lifeMin) * generator_.next();
        if (particles_.size() >= static_cast<size_t>(kMaxLiveParticles)) return;
        particles_.push_back(Particle{x_, y_, std::cos(angle) * speed, std::sin(angle) * speed, 0, life});
    }

    EffectFile* file_;
    EmitterSpec spec_;
    std::vector<Particle> particles_;
    Generator generator_;
    bool burstDone_ = false;
    float accumulated_ = 0;
    float x_ = 0, y_ = 0, z_ = 0;
};

class Library final : public IPyroParticleLibrary {
public:
    IPyroFile* LoadPyroFile(IPyroFileIO* reader) override;
    void Init(IDevice* device, unsigned /*flags*/) override { device_ = device; }
    void Done() override {
        // Clearing the pointer lets a later Init and Render make a fresh buffer, and lets the
        // destructor call Done again without a second delete.
        delete vertexBuffer_;
        vertexBuffer_ = nullptr;
        device_ = nullptr;
    }
    int GetMaxRenderQuads() const override { return kMaxRenderQuads; }

    IDevice* device() const {
        if (!device_) throw CPyroException("the library has no device");
        return device_;
    }
    // Made on first use, since it needs the device. A refusal stores nothing, so the next call
    // tries again.
    PyroGraphics::IVertexBuffer2* vertexBuffer() {
        if (!vertexBuffer_) {
            PyroGraphics::IVertexBuffer2* created = nullptr;
            if (device()->CreateVertexBuffer2(&created, kMaxLiveParticles * 4, kVertexBytes, kVertexFormat,
                                              0) != 0 ||
                !created)
                throw CPyroException("the device refused the vertex buffer");
            vertexBuffer_ = created;
        }
        return vertexBuffer_;
    }
    // Shared by the emitters to avoid an allocation per draw; the contents last only until the
    // next emitter fills it.
    std::vector<unsigned char>& scratch() { return scratch_; }
    // Texture pixels are drawn here just before the device copies them.
    std::vector<unsigned char>& textureScratch() { return textureScratch_; }

    ~Library() override { Done(); }

private:
    IDevice* device_ = nullptr;
    PyroGraphics::IVertexBuffer2* vertexBuffer_ = nullptr;
    std::vector<unsigned char> scratch_;
    std::vector<unsigned char> textureScratch_;
};

class EffectFile final : public IPyroFile {
public:
    EffectFile(Library* library, ParsedFile parsed)
        : library_(library), textureSpecs_(std::move(parsed.textures)) {
        // The prototypes serve as the list of emitters and as the source for CreateEmitter. They
        // are owned by the file and not counted in holders_; counting them would keep the file
        // alive for ever.
        for (const EmitterSpec& spec : parsed.emitters) prototypes_.emplace_back(new Emitter(this, spec));
    }

    // Builds the whole set or none: old textures go first, and a failure part way removes those
    // already made before the exception goes on.
    void CreateTextures() override {
        DestroyTextures();
        IDevice* device = library_->device();
        std::vector<unsigned char>& pixels = library_->textureScratch();
        try {
            for (size_t i = 0; i < textureSpecs_.size(); ++i) {
                const TextureSpec& spec = textureSpecs_[i];
                drawTexture(spec, pixels);
                PyroGraphics::CBitmap* bitmap = nullptr;
                if (device->CreateBitmap(&bitmap, pixels.data(), spec.size, spec.size,
                                         PyroGraphics::BITMAP_RGBA) != 0 ||
                    !bitmap)
                    throw CPyroException("texture " + std::to_string(i) + ": the device refused its bitmap");
                // The bitmap is freed at the end of each pass, also when the device refuses the
                // texture.
                std::unique_ptr<PyroGraphics::CBitmap> owned(bitmap);
                PyroGraphics::ITexture* texture = nullptr;
                if (device->CreateTexture(&texture, bitmap, 0) != 0 || !texture)
                    throw CPyroException("texture " + std::to_string(i) + ": the device refused it");
                textures_.push_back(texture);
            }
        } catch (...) {
            DestroyTextures();
            throw;
        }
    }
    void DestroyTextures() override {
        for (PyroGraphics::ITexture* texture : textures_) delete texture;
        textures_.clear();
    }
    IPyroParticleEmitter* CreateEmitter(const char* name) override {
        if (!name) return nullptr;
        for (const auto& prototype : prototypes_) {
            // The first match wins. parse accepts repeated names, so a later emitter of the same
            // name can be reached only by index through GetEmitter.
            if (std::strcmp(prototype->GetName(), name) == 0) {
                ++holders_;
                return new Emitter(this, prototype->spec());
            }
        }
        return nullptr;
    }
    int GetNumEmitters() const override { return static_cast<int>(prototypes_.size()); }
    // The pointer still belongs to the file and must not be used after the file has gone.
    const IPyroParticleEmitter* GetEmitter(int index) const override {
        if (index < 0 || static_cast<size_t>(index) >= prototypes_.size()) return nullptr;
        return prototypes_[static_cast<size_t>(index)].get();
    }
    void RestoreTextures() override {
        // A differing count means the textures were never made or have been destroyed, so there is
        // nothing to restore and they are drawn anew.
        if (textures_.size() != textureSpecs_.size()) {
            CreateTextures();
            return;
        }
        for (PyroGraphics::ITexture* texture : textures_) texture->Restore();
    }
    void Release() override {
        // A repeated call while emitters still hold the file must not take away a reference that
        // belongs to one of them.
        if (released_) return;
        released_ = true;
        drop();
    }

    Library* library() const { return library_; }
    PyroGraphics::ITexture* texture(int index) const {
        // A negative index turns into a huge unsigned value and so gives null as well, as does any
        // index before CreateTextures has run.
        return static_cast<size_t>(index) < textures_.size() ? textures_[static_cast<size_t>(index)]
                                                             : nullptr;
    }
    // The file goes once it has been released and its last emitter has gone.
    void drop() {
        // With two emitters out, holders_ is 3: releasing the file leaves 2, and the second
        // emitter to go brings it to 0. The object may be gone on return, so callers must not
        // touch it afterwards.
        if (--holders_ == 0) delete this;
    }

private:
    // Private, so that code outside the class cannot delete a file that emitters still point to.
    ~EffectFile() override { DestroyTextures(); }

    Library* library_;
    std::vector<TextureSpec> textureSpecs_;
    std::vector<PyroGraphics::ITexture*> textures_;
    std::vector<std::unique_ptr<Emitter>> prototypes_;
    int holders_ = 1;  // the file's own reference, given back by Release, plus one per emitter
    bool released_ = false;
};

void Emitter::Release() {
    // Saved first because file_ is gone after the delete, and drop comes last because it may
    // destroy the file.
    EffectFile* file = file_;
    delete this;
    file->drop();
}

void Emitter::fillVertices(std::vector<unsigned char>& out) const {
    out.resize(particles_.size() * 4 * kVertexBytes);
    unsigned char* v = out.data();
    auto put = [&v, this](float x, float y, const unsigned char rgba[4], float u, float t) {
        std::memcpy(v, &x, 4);
        std::memcpy(v + 4, &y, 4);
        std::memcpy(v + 8, &z_, 4);
        std::memcpy(v + 12, rgba, 4);
        std::memcpy(v + 16, &u, 4);
        std::memcpy(v + 20, &t, 4);
        v += kVertexBytes;
    };
    for (const Particle& p : particles_) {
        // Runs from 0 up to but not including 1, because Advance removes a particle once its age
        // reaches its life.
        const float f = p.age / p.life;
        // Half the side, as the quad is built around the centre: size 8 at birth and 0 at death
        // gives a side of 6 and a half of 3 at a quarter of the life.
        const float half = (spec_.sizeBirth + (spec_.sizeDeath - spec_.sizeBirth) * f) * 0.5f;
        unsigned char rgba[4];
        for (int c = 0; c < 4; ++c) {
            const float value = spec_.colorBirth[c] + (spec_.colorDeath[c] - spec_.colorBirth[c]) * f;
            // Adding 0.5 rounds to the nearest value, and the clamp keeps it within a byte.
            // Halfway from 255 to 0, 127.5 becomes 128.
            rgba[c] = static_cast<unsigned char>(std::clamp(value + 0.5f, 0.0f, 255.0f));
        }
        // Corners in turn around the quad (y downwards): top-left, top-right, bottom-right, bottom-left.
        put(p.x - half, p.y - half, rgba, 0, 0);
        put(p.x + half, p.y - half, rgba, 1, 0);
        put(p.x + half, p.y + half, rgba, 1, 1);
        put(p.x - half, p.y + half, rgba, 0, 1);
    }
}

void Emitter::Render() {
    if (particles_.empty()) return;
    Library* library = file_->library();
    IDevice* device = library->device();
    PyroGraphics::IVertexBuffer2* buffer = library->vertexBuffer();
    std::vector<unsigned char>& vertices = library->scratch();
    fillVertices(vertices);
    device->SetRenderState(IDevice::RENDER_STATE_BLEND, 1);
    device->SetBlendFunc(static_cast<IDevice::EBlend>(spec_.blendSrc),
                         static_cast<IDevice::EBlend>(spec_.blendDst));
    device->SetTexture(0, file_->texture(spec_.texture));
    const int quads = static_cast<int>(particles_.size());
    // A run must fit both the device call and the shared vertex buffer, which holds
    // kMaxLiveParticles quads. With the present limits that is 4096, so one pass draws a full
    // emitter.
    const int perRun = std::min(library->GetMaxRenderQuads(), kMaxLiveParticles);
    for (int first = 0; first < quads; first += perRun) {
        const int count = std::min(perRun, quads - first);
        // Each run is copied to the start of the buffer, replacing the run before it, which is why
        // the draw below begins at quad 0.
        if (buffer->CopyBufferSubData(vertices.data() + static_cast<size_t>(first) * 4 * kVertexBytes, 0,
                                      count * 4 * kVertexBytes, 0) != 0)
            throw CPyroException("the device refused the vertices of emitter \"" + spec_.name + "\"");
        device->RenderQuads2(buffer, 0, count, 0);
    }
}

IPyroFile* Library::LoadPyroFile(IPyroFileIO* reader) {
    if (!reader) throw CPyroException("no reader");
    std::string text;
    char chunk[4096];
    for (;;) {
        const long got = reader->Read(chunk, sizeof chunk);
        if (got <= 0) break;
        if (got > static_cast<long>(sizeof chunk))
            throw CPyroException("the reader gave more than it was asked");
        // Checked before appending, so the text never grows past the limit, however much the
        // reader has to give.
        if (static_cast<long>(text.size()) + got > kMaxFileBytes)
            throw CPyroException("file larger than " + std::to_string(kMaxFileBytes) + " bytes");
        text.append(chunk, static_cast<size_t>(got));
    }
    return new EffectFile(this, parse(text));
}

}  // namespace

IPyroParticleLibrary* CreateParticleLibrary(unsigned version, unsigned /*flags*/) {
    if (version != PYRO_SDK_VERSION)
        throw CPyroException("unsupported library version " + std::to_string(version));
    return new Library();
}

void DestroyParticleLibrary(IPyroParticleLibrary* library) {
    // The cast is unchecked, so the pointer must come from CreateParticleLibrary; null is fine.
    // Files and emitters keep a plain pointer to the library, so release them first.
    delete static_cast<Library*>(library);
}

}  // namespace PyroParticles
