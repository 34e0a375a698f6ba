/*
 * Turns a vertex and a fragment source into one linked GL program that its object alone owns. Both
 * stages are compiled, then attached and linked, and a failure at any step frees what was made so
 * far and throws with the driver's log. An id of 0 means nothing is owned, which is how moved-from
 * objects stay harmless.
 */
#include "platform/gl/program.h"

#include <stdexcept>
#include <utility>
#include <vector>

namespace salvo {
namespace {

std::string InfoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    if (isProgram)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // The reported length counts the terminating NUL; with no log, one zero byte still yields an
    // empty string.
    std::vector<char> text(static_cast<size_t>(length > 0 ? length : 1), '\0');
    if (isProgram)
        glGetProgramInfoLog(object, length, nullptr, text.data());
    else
        glGetShaderInfoLog(object, length, nullptr, text.data());
    return text.data();
}

GLuint Compile(const std::string& name, GLenum stage, const char* source) {
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // The log must be read before the shader is deleted.
        std::string log = InfoLog(shader, false);
        glDeleteShader(shader);
        throw std::runtime_error("salvo: the " + name +
                                 (stage == GL_VERTEX_SHADER ? " vertex" : " fragment") +
                                 " shader does not compile: " + log);
    }
    return shader;
}

}  // namespace

GlProgram::GlProgram(const std::string& name, const char* vertexSource, const char* fragmentSource) {
    GLuint vs = Compile(name, GL_VERTEX_SHADER, vertexSource);
    GLuint fs = 0;
    // No destructor runs for a half-built object, so the vertex shader is freed here.
    try {
        fs = Compile(name, GL_FRAGMENT_SHADER, fragmentSource);
    } catch (...) {
        glDeleteShader(vs);
        throw;
    }
    _id = glCreateProgram();
    glAttachShader(_id, vs);
    glAttachShader(_id, fs);
    glLinkProgram(_id);
    // Attached shaders are only flagged for deletion; GL frees them along with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(_id, GL_LINK_STATUS, &ok);
    if (!ok) {
        std::string log = InfoLog(_id, true);
        glDeleteProgram(_id);
        _id = 0;
        throw std::runtime_error("salvo: the " + name + " shaders do not link: " + log);
    }
}

GlProgram::~GlProgram() {
    if (_id) glDeleteProgram(_id);
}

GlProgram::GlProgram(GlProgram&& other) noexcept : _id(std::exchange(other._id, 0)) {}

GlProgram& GlProgram::operator=(GlProgram&& other) noexcept {
    // Self-assignment would otherwise delete the program and keep its dead id.
    if (this != &other) {
        if (_id) glDeleteProgram(_id);
        _id = std::exchange(other._id, 0);
    }
    return *this;
}

}  // namespace salvo
