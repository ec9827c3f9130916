#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CodecOutputBuffer;

// The header of one recorded draw, as a ".pd" file stores it and the pre-renderer collects it.
struct t_draw_key {
    int frame = 0;         // at 60 frames per second
    int blendSrc = 0;      // GL blend factors
    int blendDst = 0;
    int textureIndex = 0;  // frame image "%03d"
    int quadCount = 0;
};

// One recorded draw with its vertices, four per quad in the layer's vertex layout.
struct t_one_draw : t_draw_key {
    struct Vertex {
        float x = 0, y = 0, z = 0;
        std::uint8_t r = 0, g = 0, b = 0, a = 0;
        float u = 0, v = 0;
    };
    std::vector<Vertex> vertices;
};
static_assert(sizeof(t_one_draw::Vertex) == 24, "the layer uploads vertices as they lie in memory");

using PdDraws = std::vector<std::shared_ptr<t_one_draw>>;

// The ".pd" sequence format. Every byte passes the PvP codec's substitution maps:
//   varint draw count D; D headers of five varints (frame, blend source, blend destination,
//   texture index, quad count); then, draw by draw, four vertices per quad: varint x, varint y
//   (whole units), bytes r, g, b, a, and after the colour of a quad's first vertex one byte of
//   texture-coordinate bits (u0 v0 u1 v1 u2 v2 u3 v3 from bit 7 down).
namespace pd {

// Beyond these a file is refused: image names have three digits, and ten minutes at 60 frames per
// second is longer than any effect, so a hostile file cannot keep a sequence alive for years.
constexpr int kMaxTextureIndex = 999;
constexpr int kMaxFrame = 36000;
// Least bytes of a draw header and of a quad (one byte a varint, four vertices of six bytes plus
// the coordinate byte): counts are checked against the bytes left before anything is allocated.
constexpr int kMinHeaderBytes = 5;
constexpr int kMinQuadBytes = 25;

// One of the nine GL factors a draw may name.
bool isBlendFactor(int factor);

// Parses a whole file into `out`. False, with the reason in `error` and `out` untouched, for a
// truncated file, a file without draws, or any count, frame, index or factor out of bounds.
bool readDraws(const char* bytes, std::size_t size, PdDraws& out, std::string& error);

// Appends one quad's four vertices in the file's form. Coordinates other than 0 and 1 are logged
// and enter as their integer part.
void writeQuad(CodecOutputBuffer& out, const t_one_draw::Vertex* quad);

// A whole file: the count and headers, then the vertex bytes as `writeQuad` produced them.
std::string writeFile(const std::vector<t_draw_key>& headers, const CodecOutputBuffer& vertices);

// One line per draw (frame, blend, texture, quads) and its first vertex: the tool's dump.
std::string describe(const PdDraws& draws);

}  // namespace pd
