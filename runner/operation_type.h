// One door of an arithmetic gate: the operation it applies to the runner's count.
#pragma once

#include <glm/glm.hpp>
#include <string>

#include "platform/entity.h"

namespace salvo {

class Label;
class MeshRenderer;

enum class type_operation { increase = 0, decrease = 1, multi = 2, div = 3, random = 4 };

// The symbol a door shows for an operation: "+", "-", "×" or "÷" ("" for random).
const char* operation_symbol(type_operation type);

// The door's collider entity (tagged "opera") carries it; the runner reads and clears it.
class OperationType : public Component {
  public:
    SALVO_KIND(OperationType, Component);
    type_operation type = type_operation::increase;
    // The operand, 1 to 49.
    int number = 1;
    // The door still counts: set on the first frame, cleared when the runner passes this door
    // or its partner.
    bool active = false;
    // The other door of a pair; empty for a single door.
    Ref<OperationType> other_collider;

    void OnFirstFrame() override { active = true; }
};

// A door's label, its OperationType and its panel, as the gates write them.
struct DoorParts {
    Label* txt = nullptr;
    OperationType* op = nullptr;
    MeshRenderer* sp = nullptr;
};

// Writes a shown door: the label reads symbol and number, the door carries them, the panel takes
// the colour.
void write_door(const DoorParts& door, type_operation type, int number, glm::vec4 colour);

// Writes a hidden door: one of the four operations drawn at random, the label "?", the panel
// `hidden_colour`.
void write_hidden_door(const DoorParts& door, glm::vec4 hidden_colour);

// A uniform draw from `low` to `high`, both included.
int draw_between(int low, int high);

}  // namespace salvo
