#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/base/Color.h"
#include "engine/render/GLStateCache.h"

namespace engine {

class ShaderProgram;
class Texture2D;

struct V2F_C4B_T2F {
    float x = 0, y = 0;
    Color4B color;
    float u = 0, v = 0;
};

// Corners of a textured quad: bottom-left, bottom-right, top-left, top-right.
struct QuadV2F_C4B_T2F {
    V2F_C4B_T2F bl, br, tl, tr;
};

struct V2F_C4B {
    float x = 0, y = 0;
    Color4B color;
};

// Two triangles per quad; 16-bit indices cap one call at 16384 quads.
constexpr size_t kMaxQuadsPer16BitDraw = 65536 / 4;
// The indices of that many quads: for quad k, 4k, 4k+1, 4k+2, 4k+3, 4k+2, 4k+1 (two triangles
// whatever the corner order, as long as corners 1 and 2 lie on the diagonal).
const std::vector<GLushort>& quadIndices();

// Every GL draw the engine makes counts one, in the director's frame count and in a running
// total; renderers outside the engine add their own.
void addDrawCalls(long count);
long drawCallCount();
void resetDrawCallCount();

// Draws quads from client memory with the model-view-projection of the current stacks, in one
// call. Leaves no array or element-array buffer bound.
void drawTexturedQuads(ShaderProgram* program, Texture2D* texture, const BlendFunc& blend,
                       const QuadV2F_C4B_T2F* quads, size_t count);
// Filled triangles from client memory (position-colour program).
enum class PrimitiveMode { Triangles, TriangleFan, TriangleStrip };
void drawColoredVertices(ShaderProgram* program, const BlendFunc& blend, const V2F_C4B* vertices,
                         size_t count, PrimitiveMode mode);

}  // namespace engine
