// The mesh shader in its variants. Every mesh and sprite is drawn by one of them, chosen by what
// its batch needs:
//   plain  the diffuse light and the ambient (or the colour alone, unlit);
//   shiny  and the specular highlight, for meshes with a shininess;
//   disc   and the disc a round sprite cuts from its quad, which may discard.
// A branch a mesh never takes still costs a software renderer its instructions at every pixel,
// and a shader that may discard loses the early depth test: a mesh drawn by the plain variant
// costs it about half what the full shader does.
#pragma once

#include <GLES3/gl3.h>

#include <array>
#include <glm/glm.hpp>

#include "platform/gl/program.h"

namespace salvo {

enum class MeshShader { Plain, Shiny, Disc };
inline constexpr int kMeshShaders = 3;

// The variant that draws an instance: `shininess` and `disc` as its material and shape give them.
MeshShader MeshShaderFor(bool unlit, float shininess, bool disc);

// What every variant reads, the same for the whole frame.
struct MeshFrame {
    glm::mat4 viewProjection{1.0f};
    glm::vec3 lightDirection{0.0f, -1.0f, 0.0f};  // the way the light travels, unit length
    glm::vec3 lightColor{1.0f};                   // colour times intensity
    glm::vec3 ambient{0.0f};
    glm::vec3 cameraPosition{0.0f};
};

class MeshPrograms {
  public:
    // Compiles and links every variant; throws std::runtime_error naming the one that fails.
    void Build();
    // The frame's uniforms, given to each variant when it is first used in the frame.
    void BeginFrame(const MeshFrame& frame);
    // Makes the variant current, with the frame's uniforms and `unlit`.
    void Use(MeshShader shader, bool unlit);
    // Another program was made current: the next Use binds again.
    void Forget() { _current = -1; }

  private:
    struct Variant {
        GlProgram program;
        GLint viewProjection = -1, unlit = -1, lightDirection = -1, lightColor = -1, ambient = -1,
              camera = -1;
        bool frameSet = false;
        int unlitState = -1;
    };
    std::array<Variant, kMeshShaders> _variants;
    MeshFrame _frame;
    int _current = -1;
};

}  // namespace salvo
