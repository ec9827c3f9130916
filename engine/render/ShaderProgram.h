#pragma once

#include <string>
#include <unordered_map>

#include "engine/base/Object.h"
#include "engine/render/GL.h"
#include "engine/render/Matrix.h"

namespace engine {

// A linked GLSL ES 1.00 program. Attributes named "a_position", "a_color" and "a_texCoord" are
// bound to the standard indices 0, 1 and 2 before linking; other attributes are bound with
// bindAttribLocation before link(). Built-in uniforms, set by setUniformsForBuiltins():
//   "u_MVPMatrix" (mat4)    projection x model-view of the draw,
//   "u_texture"   (sampler) texture unit 0.
class ShaderProgram : public Object {
public:
    static constexpr const char* kAttributeNamePosition = "a_position";
    static constexpr const char* kAttributeNameColor = "a_color";
    static constexpr const char* kAttributeNameTexCoord = "a_texCoord";
    static constexpr const char* kUniformMVPMatrix = "u_MVPMatrix";
    static constexpr const char* kUniformSampler = "u_texture";

    ENGINE_CREATE_FUNC(ShaderProgram)
    // Compiles both stages and binds the standard attributes; link() finishes. Needs a context.
    static ShaderProgram* createWithSources(const char* vertexSource, const char* fragmentSource);

    ~ShaderProgram() override;
    bool init() { return true; }
    // False with the compile log in the engine log.
    bool initWithSources(const char* vertexSource, const char* fragmentSource);
    void bindAttribLocation(const char* name, GLuint index);
    // False with the link log in the engine log.
    bool link();
    void use();

    GLuint getProgram() const { return program_; }
    // -1 when the program has no such active uniform.
    GLint getUniformLocation(const char* name);

    void setUniform1f(GLint location, float x);
    void setUniform2f(GLint location, float x, float y);
    void setUniform3f(GLint location, float x, float y, float z);
    void setUniform4f(GLint location, float x, float y, float z, float w);
    void setUniformMatrix4(GLint location, const Mat4& matrix);
    void setUniformSampler(GLint location, int unit);

    // The model-view-projection matrix of the current stacks and the sampler on unit 0.
    void setUniformsForBuiltins();

private:
    GLuint compile(GLenum type, const char* source);

    GLuint program_ = 0;
    GLuint vertexShader_ = 0;
    GLuint fragmentShader_ = 0;
    GLint mvpLocation_ = -1;
    GLint samplerLocation_ = -1;
    std::unordered_map<std::string, GLint> uniforms_;
};

}  // namespace engine
