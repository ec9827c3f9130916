/*
 * Remembers the GL bindings, blend factors and enabled vertex attributes last set through these
 * functions, and skips calls that would change nothing. All functions share one State object
 * without a lock. The record holds only while changes go through here; after direct GL calls,
 * invalidate() must run before the cache is relied on again.
 */
#include "engine/render/GLStateCache.h"

namespace engine::glstate {

namespace {
constexpr int kTextureUnits = 8;
// ~0u stands for "not known": the next call always reaches GL.
constexpr GLuint kUnknown = ~0u;

// Zero is a real value for names and masks ("nothing bound", "none enabled"), so unknown needs its
// own marker: kUnknown, or attribsKnown for the mask.
struct State {
    GLuint program = kUnknown;
    GLuint activeUnit = kUnknown;
    GLuint textures[kTextureUnits] = {kUnknown, kUnknown, kUnknown, kUnknown,
                                      kUnknown, kUnknown, kUnknown, kUnknown};
    GLenum blendSrc = kUnknown;
    GLenum blendDst = kUnknown;
    uint32_t attribs = 0;
    bool attribsKnown = false;
    GLuint arrayBuffer = kUnknown;
    GLuint elementBuffer = kUnknown;
};

State& state() {
    static State s;
    return s;
}
}  // namespace

void useProgram(GLuint program) {
    if (state().program == program) return;
    state().program = program;
    glUseProgram(program);
}

void deleteProgram(GLuint program) {
    if (state().program == program) state().program = kUnknown;
    glDeleteProgram(program);
}

void bindTexture2D(GLuint texture) {
    bindTexture2DN(0, texture);
}

// Units from 8 up are ignored. A repeated binding returns before glActiveTexture, so the active
// unit changes only when a texture is really bound.
void bindTexture2DN(GLuint unit, GLuint texture) {
    State& s = state();
    if (unit >= kTextureUnits) return;
    if (s.textures[unit] == texture) return;
    s.textures[unit] = texture;
    if (s.activeUnit != unit) {
        s.activeUnit = unit;
        glActiveTexture(GL_TEXTURE0 + unit);
    }
    glBindTexture(GL_TEXTURE_2D, texture);
}

// GL may hand a deleted name out again. If 7 stayed recorded, binding a new texture 7 would be
// skipped.
void deleteTexture(GLuint texture) {
    for (GLuint& bound : state().textures)
        if (bound == texture) bound = kUnknown;
    glDeleteTextures(1, &texture);
}

void blendFunc(GLenum src, GLenum dst) {
    State& s = state();
    if (s.blendSrc == src && s.blendDst == dst) return;
    s.blendSrc = src;
    s.blendDst = dst;
    if (src == GL_ONE && dst == GL_ZERO) {
        glDisable(GL_BLEND);
        return;
    }
    glEnable(GL_BLEND);
    // With source alpha 0.5 over a transparent target, a factor of SRC_ALPHA would store 0.25; ONE
    // stores 0.5.
    GLenum srcAlpha = src == GL_SRC_ALPHA ? GL_ONE : src;
    glBlendFuncSeparate(src, dst, srcAlpha, dst);
}

void enableVertexAttribs(uint32_t flags) {
    State& s = state();
    for (GLuint i = 0; i <= kVertexAttribColor2; ++i) {
        uint32_t bit = 1u << i;
        bool want = (flags & bit) != 0;
        // With 0, 1 and 2 enabled and only 0 wanted, just 1 and 2 are switched off. While the
        // state is unknown, each index is set explicitly.
        if (s.attribsKnown && want == ((s.attribs & bit) != 0)) continue;
        if (want)
            glEnableVertexAttribArray(i);
        else
            glDisableVertexAttribArray(i);
    }
    s.attribs = flags;
    s.attribsKnown = true;
}

void bindArrayBuffer(GLuint buffer) {
    if (state().arrayBuffer == buffer) return;
    state().arrayBuffer = buffer;
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
}

void bindElementArrayBuffer(GLuint buffer) {
    if (state().elementBuffer == buffer) return;
    state().elementBuffer = buffer;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
}

void deleteBuffer(GLuint buffer) {
    if (state().arrayBuffer == buffer) state().arrayBuffer = kUnknown;
    if (state().elementBuffer == buffer) state().elementBuffer = kUnknown;
    glDeleteBuffers(1, &buffer);
}

// Asks GL rather than the cache, so the answer holds even after outside code has bound a buffer.
GLuint boundArrayBuffer() {
    GLint bound = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    return static_cast<GLuint>(bound);
}

GLuint boundElementArrayBuffer() {
    GLint bound = 0;
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &bound);
    return static_cast<GLuint>(bound);
}

void invalidate() {
    state() = State();
}

}  // namespace engine::glstate
