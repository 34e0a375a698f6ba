/*
 * Runs a gate made of a single door. The first frame draws one of five cases and writes the door
 * through write_door or write_hidden_door; nothing here redraws it later. After that, frames only
 * move the door, and only while `animated` is set.
 */
#include "runner/operations_one_door.h"

#include "platform/loop.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace salvo {

SALVO_DEFINE_KIND(OperationsOneDoor);

void OperationsOneDoor::OnFirstFrame() {
    direction = {1.0f, 0.0f, 0.0f};
    generate_operation();
}

void OperationsOneDoor::generate_operation() {
    DoorParts door{text.Get(), collider.Get(), sprite1.Get()};
    switch (draw_between(0, 4)) {
        case 0:
            write_door(door, type_operation::increase, draw_between(1, 49), clr2);
            break;
        case 1:
            write_door(door, type_operation::decrease, draw_between(1, 49), clr1);
            break;
        case 2:
            write_door(door, type_operation::multi, draw_between(1, 4), clr2);
            break;
        case 3:
            write_door(door, type_operation::div, draw_between(1, 4), clr1);
            break;
        default:
            random_generate(door.txt, door.op, door.sp);
            break;
    }
}

void OperationsOneDoor::random_generate(Label* txt, OperationType* op, MeshRenderer* sp) {
    write_hidden_door({txt, op, sp}, clr3);
}

void OperationsOneDoor::OnFrame() {
    if (!animated) return;
    Entity& e = GetEntity();
    float step = speed * GetEngine().GetTime().deltaTime;
    // `direction` is in the door's own frame, while the limits below test world x.
    e.SetPosition(e.Position() + e.Rotation() * (direction * step));
    float x = e.Position().x;
    // Past a limit the direction is set outright, not negated: a door still beyond 15 after its
    // next step keeps heading back instead of turning again.
    if (x >= 15.0f)
        direction = {-1.0f, 0.0f, 0.0f};
    else if (x <= 0.0f)
        direction = {1.0f, 0.0f, 0.0f};
}

}  // namespace salvo
