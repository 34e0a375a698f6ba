// A linked GLSL ES 3.00 program and its uniform look-ups.
#pragma once

#include <GLES3/gl3.h>

#include <string>

namespace salvo {

class GlProgram {
  public:
    GlProgram() = default;
    // Compiles and links; throws std::runtime_error with the shader's name and the driver's log.
    GlProgram(const std::string& name, const char* vertexSource, const char* fragmentSource);
    ~GlProgram();
    GlProgram(GlProgram&& other) noexcept;
    GlProgram& operator=(GlProgram&& other) noexcept;
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    GLuint Id() const { return _id; }
    void Use() const { glUseProgram(_id); }
    // -1 (which GL ignores) for a uniform the compiler dropped.
    GLint Uniform(const char* name) const { return glGetUniformLocation(_id, name); }

  private:
    GLuint _id = 0;
};

}  // namespace salvo
