#pragma once

#include <cstdint>

#include "engine/render/GL.h"

namespace engine {

// Standard vertex-attribute indices; the kit's shaders bind theirs to the same numbers.
enum VertexAttrib : GLuint {
    kVertexAttribPosition = 0,
    kVertexAttribColor = 1,
    kVertexAttribTexCoords = 2,
    // A second vertex colour (renderers outside the engine); engine draws never use it.
    kVertexAttribColor2 = 3,
};
enum VertexAttribFlags : uint32_t {
    kVertexAttribFlagNone = 0,
    kVertexAttribFlagPosition = 1u << kVertexAttribPosition,
    kVertexAttribFlagColor = 1u << kVertexAttribColor,
    kVertexAttribFlagTexCoords = 1u << kVertexAttribTexCoords,
    kVertexAttribFlagColor2 = 1u << kVertexAttribColor2,
    kVertexAttribFlagPosColorTex =
        kVertexAttribFlagPosition | kVertexAttribFlagColor | kVertexAttribFlagTexCoords,
};

struct BlendFunc {
    GLenum src = GL_SRC_ALPHA;
    GLenum dst = GL_ONE_MINUS_SRC_ALPHA;
    bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    bool operator!=(const BlendFunc& o) const { return !(*this == o); }
};
// Straight (not premultiplied) textures and plain colours.
constexpr BlendFunc kBlendStraightAlpha{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
// Premultiplied textures (render-texture results).
constexpr BlendFunc kBlendPremultiplied{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
constexpr BlendFunc kBlendDisable{GL_ONE, GL_ZERO};

// What the engine last set in GL, so that draws skip redundant calls. Code that calls GL by
// itself (the kit's renderers) calls invalidate() afterwards.
namespace glstate {

void useProgram(GLuint program);
// Forgets a deleted program so that a new one with the same name is bound again.
void deleteProgram(GLuint program);

void bindTexture2D(GLuint texture);
void bindTexture2DN(GLuint unit, GLuint texture);
void deleteTexture(GLuint texture);

// (SRC_ALPHA, ONE_MINUS_SRC_ALPHA) blends alpha with (ONE, ONE_MINUS_SRC_ALPHA), so that
// drawing into a transparent render texture leaves a correctly premultiplied result; (ONE, ZERO)
// switches blending off.
void blendFunc(GLenum src, GLenum dst);
inline void blendFunc(const BlendFunc& f) {
    blendFunc(f.src, f.dst);
}

// Enables exactly the attributes in `flags` (bits of VertexAttribFlags, indices 0 to 3), so every
// draw switches off what an earlier one left on.
void enableVertexAttribs(uint32_t flags);

void bindArrayBuffer(GLuint buffer);
void bindElementArrayBuffer(GLuint buffer);
void deleteBuffer(GLuint buffer);
GLuint boundArrayBuffer();
GLuint boundElementArrayBuffer();

// Draws that use client-side arrays call this: no buffer may be bound for them.
inline void unbindBuffers() {
    bindArrayBuffer(0);
    bindElementArrayBuffer(0);
}

// Forgets everything: the next call of each kind goes to GL.
void invalidate();

}  // namespace glstate

}  // namespace engine
