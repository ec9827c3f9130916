#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/render/GL.h"
#include "pvp/codec/CodecBuffer.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/TempDir.h"
#include "tools/anipack/AniSource.h"
#include "ui/particles/PdFormat.h"

// Small ".pd" files and frame images for the sequence tests.
namespace seqfiles {

using Vertex = t_one_draw::Vertex;
using Rgba = std::array<std::uint8_t, 4>;

struct Quad {
    std::array<Vertex, 4> v;
};

// Corners in the file's space (y grows downwards): (x0, y0), (x1, y0), (x1, y1), (x0, y1), with the
// texture's corners in the same order.
inline Quad quad(float x0, float y0, float x1, float y1, Rgba c = {255, 255, 255, 255}) {
    Quad q;
    const float xs[4] = {x0, x1, x1, x0};
    const float ys[4] = {y0, y0, y1, y1};
    const float us[4] = {0, 1, 1, 0};
    const float vs[4] = {0, 0, 1, 1};
    for (int j = 0; j < 4; ++j) q.v[j] = Vertex{xs[j], ys[j], 0, c[0], c[1], c[2], c[3], us[j], vs[j]};
    return q;
}

struct Draw {
    int frame = 0;
    int src = GL_ONE;
    int dst = GL_ZERO;
    int texture = 0;
    std::vector<Quad> quads;
};

inline std::string pdFile(const std::vector<Draw>& draws) {
    std::vector<t_draw_key> headers;
    CodecOutputBuffer vertices;
    for (const Draw& d : draws) {
        headers.push_back({d.frame, d.src, d.dst, d.texture, static_cast<int>(d.quads.size())});
        for (const Quad& q : d.quads) pd::writeQuad(vertices, q.v.data());
    }
    return pd::writeFile(headers, vertices);
}

// One draw of one small quad on each of the frames.
inline std::string framesFile(const std::vector<int>& frames) {
    std::vector<Draw> draws;
    for (int f : frames) draws.push_back({f, GL_ONE, GL_ZERO, 0, {quad(0, 0, 2, 2)}});
    return pdFile(draws);
}

// A white 2 x 2 PNG for every index below `count`: prefix000.png, prefix001.png, ...
inline void writeImages(const testing_support::TempDir& dir, const std::string& prefix, int count,
                        Rgba colour = {255, 255, 255, 255}) {
    std::vector<std::uint8_t> rgba(16);
    for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = colour[i % 4];
    const auto png = testing_support::makePngRgba(2, 2, rgba);
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%03d.png", i);
        dir.write(prefix + name, std::string(png.begin(), png.end()));
    }
}

// A zip package of the entries, as bytes.
inline std::string zipOf(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::vector<anipack::File> files;
    for (const auto& [name, bytes] : entries) files.push_back({name, std::vector<uint8_t>(bytes.begin(), bytes.end())});
    const std::vector<uint8_t> zip = anipack::encodeZip(files);
    return std::string(zip.begin(), zip.end());
}

}  // namespace seqfiles
