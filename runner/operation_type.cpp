/*
 * Puts an operation and its number on a door: the label and panel for the player to see, the
 * OperationType for the runner to apply. Gates pass the three parts as a DoorParts, and each
 * writer skips a part that is null. A hidden door carries a real operation too.
 */
#include "runner/operation_type.h"

#include <string>

#include "platform/random.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "runner/texts.h"

namespace salvo {

SALVO_DEFINE_KIND(OperationType);

const char* operation_symbol(type_operation type) {
    switch (type) {
        case type_operation::increase:
            return "+";
        case type_operation::decrease:
            return "-";
        case type_operation::multi:
            return "×";
        case type_operation::div:
            return "÷";
        case type_operation::random:
            break;
    }
    return "";
}

int draw_between(int low, int high) {
    // RandomRange leaves out its upper bound for integers, hence the + 1: draw_between(0, 3) can
    // give 3.
    return RandomRange(low, high + 1);
}

void write_door(const DoorParts& door, type_operation type, int number, glm::vec4 colour) {
    if (door.txt) door.txt->SetText(std::string(operation_symbol(type)) + std::to_string(number));
    if (door.op) {
        door.op->type = type;
        door.op->number = number;
    }
    if (door.sp) door.sp->SetColor(colour);
}

void write_hidden_door(const DoorParts& door, glm::vec4 hidden_colour) {
    int k = draw_between(0, 3);
    type_operation type = static_cast<type_operation>(k);
    // k below 2 is increase or decrease, with 1 to 49; multi and div take 1 to 4, so k = 3 with a
    // draw of 2 is a division by 2.
    int number = k < 2 ? draw_between(1, 49) : draw_between(1, 4);
    if (door.txt) door.txt->SetText(runner_text::kHiddenDoor);
    if (door.op) {
        door.op->type = type;
        door.op->number = number;
    }
    if (door.sp) door.sp->SetColor(hidden_colour);
}

}  // namespace salvo
