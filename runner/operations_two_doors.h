// A pair of doors side by side: the start gate offers "+" against "×"; any other pair draws one of
// seven pairings, never two harmful doors and never two hidden ones.
#pragma once

#include <glm/glm.hpp>

#include "platform/entity.h"
#include "runner/operation_type.h"

namespace salvo {

class Label;
class MeshRenderer;

class OperationsTwoDoors : public Component {
  public:
    SALVO_KIND(OperationsTwoDoors, Component);
    Ref<Label> text_1, text_2;
    Ref<OperationType> collider1, collider2;
    Ref<MeshRenderer> sprite1, sprite2;
    glm::vec4 clr1{0.92f, 0.27f, 0.25f, 0.75f};
    glm::vec4 clr2{0.20f, 0.55f, 0.98f, 0.75f};
    glm::vec4 clr3{0.62f, 0.36f, 0.92f, 0.75f};
    bool is_start_op = false;

    void OnFirstFrame() override;

  private:
    void start_operation();
    void generate_operation();
    void random_generate(Label* txt, OperationType* op, MeshRenderer* sp);
    DoorParts Door(int which) const;
};

}  // namespace salvo
