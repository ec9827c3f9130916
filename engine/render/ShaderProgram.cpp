/*
 * Compiles and links GLSL programs and sets their uniforms. The calls go in order: initWithSources
 * compiles both stages and binds the standard attributes, bindAttribLocation may add others, link
 * finishes the program, and only then do uniform locations exist. Uniform setters call use()
 * first, because glUniform writes to whichever program is current. A zero GL name means that
 * nothing is held, and the destructor and link() rely on this.
 */
#include "engine/render/ShaderProgram.h"

#include <vector>

#include "engine/base/Log.h"
#include "engine/render/GLContext.h"
#include "engine/render/GLStateCache.h"

namespace engine {

namespace {
std::string infoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    if (isProgram)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0) return std::string();
    // The extra zeroed byte keeps the text terminated whatever the driver writes within length.
    std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
    if (isProgram)
        glGetProgramInfoLog(object, length, nullptr, text.data());
    else
        glGetShaderInfoLog(object, length, nullptr, text.data());
    return std::string(text.data());
}
}  // namespace

ShaderProgram* ShaderProgram::createWithSources(const char* vertexSource, const char* fragmentSource) {
    return createObjectWith<ShaderProgram>(&ShaderProgram::initWithSources, vertexSource, fragmentSource);
}

ShaderProgram::~ShaderProgram() {
    // GL calls need a context, so without one the names are simply dropped.
    if (!hasContext()) return;
    if (vertexShader_) glDeleteShader(vertexShader_);
    if (fragmentShader_) glDeleteShader(fragmentShader_);
    if (program_) glstate::deleteProgram(program_);
}

GLuint ShaderProgram::compile(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    // Returns 0 after a failure, the same value the members use for no shader, so initWithSources
    // can test both stages alike.
    if (!ok) {
        logLine(LogLevel::Error, std::string("shader: ") +
                                     (type == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                                     " stage does not compile: " + infoLog(shader, false));
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

bool ShaderProgram::initWithSources(const char* vertexSource, const char* fragmentSource) {
    if (!hasContext()) {
        log(LogLevel::Error, "shader: no GL context");
        return false;
    }
    vertexShader_ = compile(GL_VERTEX_SHADER, vertexSource);
    fragmentShader_ = compile(GL_FRAGMENT_SHADER, fragmentSource);
    // Both stages are compiled before this test, so one run logs the errors of both. If just one
    // failed, the other's name stays in its member for the destructor to delete.
    if (!vertexShader_ || !fragmentShader_) return false;
    program_ = glCreateProgram();
    glAttachShader(program_, vertexShader_);
    glAttachShader(program_, fragmentShader_);
    // A binding takes effect at the next link, so these must come before link(). The indices are
    // the ones the renderers pass to glVertexAttribPointer.
    bindAttribLocation(kAttributeNamePosition, kVertexAttribPosition);
    bindAttribLocation(kAttributeNameColor, kVertexAttribColor);
    bindAttribLocation(kAttributeNameTexCoord, kVertexAttribTexCoords);
    return true;
}

void ShaderProgram::bindAttribLocation(const char* name, GLuint index) {
    if (program_) glBindAttribLocation(program_, index, name);
}

bool ShaderProgram::link() {
    if (!program_) return false;
    glLinkProgram(program_);
    GLint ok = GL_FALSE;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    // The stages are no longer needed once linked (or refused).
    glDeleteShader(vertexShader_);
    glDeleteShader(fragmentShader_);
    // Zeroed so that the destructor does not delete these names a second time.
    vertexShader_ = fragmentShader_ = 0;
    if (!ok) {
        logLine(LogLevel::Error, "shader: program does not link: " + infoLog(program_, true));
        glstate::deleteProgram(program_);
        program_ = 0;
        return false;
    }
    // Locations are fixed by a successful link. A uniform the program does not use gives -1, which
    // setUniformsForBuiltins skips.
    mvpLocation_ = glGetUniformLocation(program_, kUniformMVPMatrix);
    samplerLocation_ = glGetUniformLocation(program_, kUniformSampler);
    return true;
}

void ShaderProgram::use() {
    glstate::useProgram(program_);
}

// Each answer is cached, -1 included, so ask only after link(): a name looked up earlier would
// keep its -1.
GLint ShaderProgram::getUniformLocation(const char* name) {
    auto found = uniforms_.find(name);
    if (found != uniforms_.end()) return found->second;
    GLint location = program_ ? glGetUniformLocation(program_, name) : -1;
    uniforms_.emplace(name, location);
    return location;
}

// Setters act on the program in use, so they make it current first.
void ShaderProgram::setUniform1f(GLint location, float x) {
    use();
    glUniform1f(location, x);
}

void ShaderProgram::setUniform2f(GLint location, float x, float y) {
    use();
    glUniform2f(location, x, y);
}

void ShaderProgram::setUniform3f(GLint location, float x, float y, float z) {
    use();
    glUniform3f(location, x, y, z);
}

void ShaderProgram::setUniform4f(GLint location, float x, float y, float z, float w) {
    use();
    glUniform4f(location, x, y, z, w);
}

void ShaderProgram::setUniformMatrix4(GLint location, const Mat4& matrix) {
    use();
    // GL_FALSE sends the matrix untransposed, so its values must be in column-major order; OpenGL
    // ES 2.0 accepts no other setting here.
    glUniformMatrix4fv(location, 1, GL_FALSE, matrix.m);
}

void ShaderProgram::setUniformSampler(GLint location, int unit) {
    use();
    glUniform1i(location, unit);
}

// The matrix is read from the stacks at this moment, so they must be final before the draw. The
// position-colour program has no sampler, so its second step is skipped.
void ShaderProgram::setUniformsForBuiltins() {
    use();
    if (mvpLocation_ >= 0)
        glUniformMatrix4fv(mvpLocation_, 1, GL_FALSE, MatrixStack::modelViewProjection().m);
    if (samplerLocation_ >= 0) glUniform1i(samplerLocation_, 0);
}

}  // namespace engine
