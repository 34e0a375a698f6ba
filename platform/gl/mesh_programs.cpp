/*
 * Builds one program per mesh shader variant from shared source and switches between them with few
 * GL calls. Build comes first, then BeginFrame each frame, then Use before drawing. BeginFrame
 * only stores the values; Use uploads them when a variant is first needed, so a variant the frame
 * never uses costs no uploads.
 */
#include "platform/gl/mesh_programs.h"

#include <glm/gtc/type_ptr.hpp>
#include <string>

#include "platform/gl/shaders.h"

namespace salvo {

MeshShader MeshShaderFor(bool unlit, float shininess, bool disc) {
    // Disc wins over the other two: its program also defines SPECULAR, so a shiny disc keeps its
    // highlight, while an unlit mesh of shininess 32 gets Plain.
    if (disc) return MeshShader::Disc;
    return !unlit && shininess > 0.0f ? MeshShader::Shiny : MeshShader::Plain;
}

void MeshPrograms::Build() {
    // Both tables are indexed by MeshShader's values, so their order must follow the enum.
    static constexpr const char* kNames[kMeshShaders] = {"plain mesh", "shiny mesh", "disc mesh"};
    static constexpr const char* kDefines[kMeshShaders] = {"", "#define SPECULAR 1\n",
                                                           "#define SPECULAR 1\n#define DISC 1\n"};
    for (int i = 0; i < kMeshShaders; ++i) {
        // GLSL requires the version line before the defines.
        const std::string head = std::string(shaders::kVersion) + kDefines[i];
        const std::string vertex = head + shaders::kMeshVertex, fragment = head + shaders::kMeshFragment;
        Variant& v = _variants[static_cast<size_t>(i)];
        v.program = GlProgram(kNames[i], vertex.c_str(), fragment.c_str());
        v.viewProjection = v.program.Uniform("uViewProjection");
        v.unlit = v.program.Uniform("uUnlit");
        v.lightDirection = v.program.Uniform("uLightDirection");
        v.lightColor = v.program.Uniform("uLightColor");
        v.ambient = v.program.Uniform("uAmbient");
        v.camera = v.program.Uniform("uCameraPosition");
    }
    _current = -1;
}

void MeshPrograms::BeginFrame(const MeshFrame& frame) {
    _frame = frame;
    for (Variant& v : _variants) v.frameSet = false;
    _current = -1;
}

void MeshPrograms::Use(MeshShader shader, bool unlit) {
    const int index = static_cast<int>(shader);
    Variant& v = _variants[static_cast<size_t>(index)];
    // Binding precedes the uploads below because glUniform calls write to the current program.
    if (_current != index) {
        v.program.Use();
        _current = index;
    }
    if (!v.frameSet) {
        glUniformMatrix4fv(v.viewProjection, 1, GL_FALSE, glm::value_ptr(_frame.viewProjection));
        glUniform3fv(v.lightDirection, 1, glm::value_ptr(_frame.lightDirection));
        glUniform3fv(v.lightColor, 1, glm::value_ptr(_frame.lightColor));
        glUniform3fv(v.ambient, 1, glm::value_ptr(_frame.ambient));
        glUniform3fv(v.camera, 1, glm::value_ptr(_frame.cameraPosition));
        v.frameSet = true;
        v.unlitState = -1;
    }
    const int u = unlit ? 1 : 0;
    // Uniforms stay with their program, so the last value is remembered per variant and only a
    // change is sent.
    if (u != v.unlitState) glUniform1i(v.unlit, v.unlitState = u);
}

}  // namespace salvo
