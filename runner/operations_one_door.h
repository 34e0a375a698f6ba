// A single-door gate: draws its operation on the first frame and may slide from side to side.
#pragma once

#include <glm/glm.hpp>

#include "platform/entity.h"
#include "runner/operation_type.h"

namespace salvo {

class Label;
class MeshRenderer;

class OperationsOneDoor : public Component {
  public:
    SALVO_KIND(OperationsOneDoor, Component);
    Ref<Label> text;
    Ref<OperationType> collider;
    // The door slides sideways between world x = 0 and x = 15.
    bool animated = false;
    float speed = 5.0f;
    Ref<MeshRenderer> sprite1;
    // Panel colours: clr1 for "-" and "÷", clr2 for "+" and "×", clr3 for a hidden door.
    glm::vec4 clr1{0.92f, 0.27f, 0.25f, 0.75f};
    glm::vec4 clr2{0.20f, 0.55f, 0.98f, 0.75f};
    glm::vec4 clr3{0.62f, 0.36f, 0.92f, 0.75f};

    void OnFirstFrame() override;
    void OnFrame() override;
    glm::vec3 Direction() const { return direction; }

  private:
    void generate_operation();
    void random_generate(Label* txt, OperationType* op, MeshRenderer* sp);
    glm::vec3 direction{1.0f, 0.0f, 0.0f};
};

}  // namespace salvo
