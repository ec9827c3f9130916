/*
 * Keeps shader programs by key and builds the two built-in ones on demand from the GLSL sources
 * below. Lookups go to the map first, so a program added under a built-in key is handed out in
 * place of the built-in one. After a purge, the next request for a built-in key compiles and links
 * it again, while programs added by callers have to be added again.
 */
#include "engine/render/ShaderCache.h"

#include "engine/base/Log.h"
#include "engine/render/GLContext.h"

namespace engine {

namespace {
// The attribute names must match those ShaderProgram binds before linking. The renderer supplies
// only x and y for a_position; GL fills in z = 0 and w = 1, which the matrix product needs.
const char* const kPositionTextureColorVertex = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_MVPMatrix;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

const char* const kPositionTextureColorFragment = R"(
precision mediump float;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = v_color * texture2D(u_texture, v_texCoord);
}
)";

const char* const kPositionColorVertex = R"(
attribute vec4 a_position;
attribute vec4 a_color;
uniform mat4 u_MVPMatrix;
varying lowp vec4 v_color;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_color = a_color;
}
)";

const char* const kPositionColorFragment = R"(
precision mediump float;
varying lowp vec4 v_color;
void main() {
    gl_FragColor = v_color;
}
)";
}  // namespace

const char* ShaderCache::positionTextureColorVertexSource() {
    return kPositionTextureColorVertex;
}
const char* ShaderCache::positionTextureColorFragmentSource() {
    return kPositionTextureColorFragment;
}
const char* ShaderCache::positionColorVertexSource() {
    return kPositionColorVertex;
}
const char* ShaderCache::positionColorFragmentSource() {
    return kPositionColorFragment;
}

ShaderCache& ShaderCache::getInstance() {
    static ShaderCache cache;
    return cache;
}

ShaderProgram* ShaderCache::findProgram(const std::string& key) const {
    auto found = programs_.find(key);
    return found != programs_.end() ? found->second.get() : nullptr;
}

ShaderProgram* ShaderCache::programForKey(const std::string& key) {
    auto found = programs_.find(key);
    if (found != programs_.end()) return found->second.get();
    const char* vertex = nullptr;
    const char* fragment = nullptr;
    if (key == kPositionTextureColor) {
        vertex = kPositionTextureColorVertex;
        fragment = kPositionTextureColorFragment;
    } else if (key == kPositionColor) {
        vertex = kPositionColorVertex;
        fragment = kPositionColorFragment;
    } else {
        logLine(LogLevel::Error, "shader cache: no program \"" + key + "\"");
        return nullptr;
    }
    // Without a context nothing is stored or logged, so the same key can succeed later.
    if (!hasContext()) return nullptr;
    ShaderProgram* program = ShaderProgram::createWithSources(vertex, fragment);
    // A program that fails is not stored either, so each further request compiles it and logs the
    // failure again.
    if (!program || !program->link()) {
        logLine(LogLevel::Error, "shader cache: built-in program \"" + key + "\" cannot be made");
        return nullptr;
    }
    programs_[key] = program;
    return program;
}

void ShaderCache::addProgram(ShaderProgram* program, const std::string& key) {
    // A null program removes the key instead of storing an empty entry, which lookups would return
    // as found.
    if (program)
        programs_[key] = program;
    else
        programs_.erase(key);
}

void ShaderCache::purge() {
    programs_.clear();
}

}  // namespace engine
