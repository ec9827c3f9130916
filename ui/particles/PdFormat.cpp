/*
 * Reads and writes recorded particle draws in one binary layout: a count, all headers, then all
 * vertices. For writing, writeQuad fills a vertex buffer quad by quad while the caller collects
 * headers, and writeFile joins the two, so quads must be appended in header order. readDraws walks
 * the same sequence and checks the headers before it allocates vertices. A change to the order or
 * form of a field has to be made on both sides.
 */
#include "ui/particles/PdFormat.h"

#include <cmath>
#include <cstdio>

#include "engine/base/Log.h"
#include "engine/render/GL.h"
#include "pvp/codec/CodecBuffer.h"

namespace pd {

namespace {

// Bits of the coordinate byte: u of vertex j at 7 - 2j, v at 6 - 2j.
int uBit(int j) {
    // Vertex 1 has u in bit 5 and v in bit 4. A quad with corners (0,0), (1,0), (1,1), (0,1)
    // therefore packs to binary 00101101, or 0x2D.
    return 7 - 2 * j;
}
int vBit(int j) {
    return 6 - 2 * j;
}

bool coordinateBit(float c) {
    if (c == 0.0f) return false;
    if (c == 1.0f) return true;
    engine::log(engine::LogLevel::Warning, "error");
    // Its integer part, as far as one bit holds it.
    if (!std::isfinite(c) || std::fabs(c) >= 2147483647.0f) return false;
    return (static_cast<int>(c) & 1) != 0;
}

struct Refusal {
    std::string reason;
};

// Bytes still unread, counted wide so that no check overflows.
long long remaining(const CodecInputBuffer& in) {
    return static_cast<long long>(in.capacity) - in.position;
}

}  // namespace

// Accepts the same nine values as kBlendFactors in QFPPCreator.cpp; a factor added only there
// would be recorded and then refused on reading.
bool isBlendFactor(int factor) {
    switch (factor) {
        case GL_ZERO:
        case GL_ONE:
        case GL_DST_COLOR:
        case GL_ONE_MINUS_DST_COLOR:
        case GL_SRC_ALPHA:
        case GL_ONE_MINUS_SRC_ALPHA:
        case GL_DST_ALPHA:
        case GL_ONE_MINUS_DST_ALPHA:
        case GL_SRC_ALPHA_SATURATE:
            return true;
        default:
            return false;
    }
}

bool readDraws(const char* bytes, std::size_t size, PdDraws& out, std::string& error) {
    if (bytes == nullptr || size == 0) {
        error = "no data";
        return false;
    }
    if (size > 0x7fffffffu) {
        error = "file too large";
        return false;
    }
    try {
        CodecInputBuffer in(bytes, static_cast<int>(size));
        const int count = in.readint(-1);
        if (count < 0) throw Refusal{"negative draw count " + std::to_string(count)};
        if (count == 0) throw Refusal{"no draws"};
        // Dividing the bytes left avoids multiplying a count taken from the file: with 12 bytes
        // left at most two headers fit, so a count of 3 is refused before the vector is sized.
        if (count > remaining(in) / kMinHeaderBytes)
            throw Refusal{"draw count " + std::to_string(count) + " exceeds the data"};

        std::vector<t_draw_key> headers(static_cast<std::size_t>(count));
        long long quads = 0;
        for (int i = 0; i < count; ++i) {
            t_draw_key& h = headers[static_cast<std::size_t>(i)];
            h.frame = in.readint(-1);
            h.blendSrc = in.readint(-1);
            h.blendDst = in.readint(-1);
            h.textureIndex = in.readint(-1);
            h.quadCount = in.readint(-1);
            const std::string which = "draw " + std::to_string(i) + ": ";
            if (h.frame < 0 || h.frame > kMaxFrame) throw Refusal{which + "frame " + std::to_string(h.frame)};
            if (!isBlendFactor(h.blendSrc) || !isBlendFactor(h.blendDst))
                throw Refusal{which + "blend " + std::to_string(h.blendSrc) + " " + std::to_string(h.blendDst)};
            if (h.textureIndex < 0 || h.textureIndex > kMaxTextureIndex)
                throw Refusal{which + "texture index " + std::to_string(h.textureIndex)};
            if (h.quadCount < 0 || h.quadCount > remaining(in) / kMinQuadBytes)
                throw Refusal{which + "quad count " + std::to_string(h.quadCount) + " exceeds the data"};
            quads += h.quadCount;
        }
        // Each quad count was checked alone, against bytes that still included later headers. Here
        // the sum is held against the vertex bytes: two draws of 3 quads need 150 bytes, though 80
        // would have let each one through.
        if (quads > remaining(in) / kMinQuadBytes)
            throw Refusal{std::to_string(quads) + " quads exceed the data"};

        PdDraws draws;
        draws.reserve(headers.size());
        for (const t_draw_key& h : headers) {
            auto draw = std::make_shared<t_one_draw>();
            // Assigns the header part alone; the vertices are filled below, and z stays 0 because
            // the file has none.
            static_cast<t_draw_key&>(*draw) = h;
            draw->vertices.resize(static_cast<std::size_t>(h.quadCount) * 4);
            unsigned bits = 0;
            for (std::size_t k = 0; k < draw->vertices.size(); ++k) {
                t_one_draw::Vertex& v = draw->vertices[k];
                v.x = in.readfloat(-1, 1.0f);
                v.y = in.readfloat(-1, 1.0f);
                v.r = static_cast<std::uint8_t>(in.readByte(-1));
                v.g = static_cast<std::uint8_t>(in.readByte(-1));
                v.b = static_cast<std::uint8_t>(in.readByte(-1));
                v.a = static_cast<std::uint8_t>(in.readByte(-1));
                const int j = static_cast<int>(k % 4);
                // Read once per quad, after the first vertex's colour, and kept for the three
                // vertices that follow.
                if (j == 0) bits = static_cast<std::uint8_t>(in.readByte(-1));
                v.u = static_cast<float>((bits >> uBit(j)) & 1u);
                v.v = static_cast<float>((bits >> vBit(j)) & 1u);
            }
            draws.push_back(std::move(draw));
        }
        out = std::move(draws);
        return true;
    } catch (const IOException&) {
        error = "truncated";
    } catch (const Refusal& refusal) {
        error = refusal.reason;
    }
    return false;
}

void writeQuad(CodecOutputBuffer& out, const t_one_draw::Vertex* quad) {
    // Packed ahead of the vertex loop: the byte goes out right after vertex 0 yet depends on all
    // four.
    unsigned bits = 0;
    for (int j = 0; j < 4; ++j) {
        if (coordinateBit(quad[j].u)) bits |= 1u << uBit(j);
        if (coordinateBit(quad[j].v)) bits |= 1u << vBit(j);
    }
    for (int j = 0; j < 4; ++j) {
        const t_one_draw::Vertex& v = quad[j];
        out.write(v.x, 1.0f);
        out.write(v.y, 1.0f);
        out.write(static_cast<char>(v.r));
        out.write(static_cast<char>(v.g));
        out.write(static_cast<char>(v.b));
        out.write(static_cast<char>(v.a));
        if (j == 0) out.write(static_cast<char>(bits));
    }
}

// The caller must ensure that the quadCounts add up to the quads in the vertex buffer, because
// readDraws splits the vertex bytes by those counts alone.
std::string writeFile(const std::vector<t_draw_key>& headers, const CodecOutputBuffer& vertices) {
    CodecOutputBuffer head;
    head.write(static_cast<int>(headers.size()));
    for (const t_draw_key& h : headers) {
        head.write(h.frame);
        head.write(h.blendSrc);
        head.write(h.blendDst);
        head.write(h.textureIndex);
        head.write(h.quadCount);
    }
    std::string file(head.data, static_cast<std::size_t>(head.position));
    file.append(vertices.data, static_cast<std::size_t>(vertices.position));
    return file;
}

std::string describe(const PdDraws& draws) {
    std::string text;
    char line[256];
    for (std::size_t i = 0; i < draws.size(); ++i) {
        const t_one_draw& d = *draws[i];
        std::snprintf(line, sizeof line, "draw %zu: frame %d blend 0x%x 0x%x texture %d quads %d", i, d.frame,
                      static_cast<unsigned>(d.blendSrc), static_cast<unsigned>(d.blendDst), d.textureIndex,
                      d.quadCount);
        text += line;
        if (!d.vertices.empty()) {
            const t_one_draw::Vertex& v = d.vertices[0];
            std::snprintf(line, sizeof line, " first (%g, %g) rgba %u %u %u %u uv %g %g", static_cast<double>(v.x),
                          static_cast<double>(v.y), v.r, v.g, v.b, v.a, static_cast<double>(v.u),
                          static_cast<double>(v.v));
            text += line;
        }
        text += '\n';
    }
    return text;
}

}  // namespace pd
