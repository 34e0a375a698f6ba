/*
 * Fills a gate of two doors once, on the first frame. A start gate gets "+" and "×"; any other
 * gate gets a random row of a table of pairings. In both cases a second draw decides which door
 * takes which operation. Door() then gathers that door's parts for the shared writers.
 */
#include "runner/operations_two_doors.h"

#include "platform/render.h"
#include "platform/ui.h"

namespace salvo {

SALVO_DEFINE_KIND(OperationsTwoDoors);

namespace {

// One side of a pairing: an operation with the range of its number, or a hidden door.
struct PairSide {
    type_operation type;
    int low, high;
    bool hidden = false;
};

constexpr PairSide kPlus{type_operation::increase, 1, 49};
constexpr PairSide kMinus{type_operation::decrease, 1, 49};
constexpr PairSide kTimes{type_operation::multi, 1, 4};
constexpr PairSide kDivide{type_operation::div, 1, 4};
// The type and range here are not read: generate_operation tests `hidden` first and leaves the
// draw to write_hidden_door.
constexpr PairSide kHidden{type_operation::random, 0, 0, true};

struct Pairing {
    PairSide first, second;
};
// A hidden side must stand second, since only `second.hidden` is tested. The draw of 0 to 6 in
// generate_operation must follow the table's size.
constexpr Pairing kPairings[7] = {
    {kPlus, kTimes}, {kPlus, kHidden}, {kTimes, kHidden}, {kMinus, kTimes},
    {kMinus, kPlus}, {kDivide, kPlus}, {kDivide, kTimes},
};

bool Harmful(type_operation type) {
    return type == type_operation::decrease || type == type_operation::div;
}

}  // namespace

// Any `which` other than 1 means the second door.
DoorParts OperationsTwoDoors::Door(int which) const {
    if (which == 1) return {text_1.Get(), collider1.Get(), sprite1.Get()};
    return {text_2.Get(), collider2.Get(), sprite2.Get()};
}

void OperationsTwoDoors::OnFirstFrame() {
    if (is_start_op)
        start_operation();
    else
        generate_operation();
}

void OperationsTwoDoors::start_operation() {
    // s = 1 swaps the sides: "+" goes on door 2 and "×" on door 1.
    int s = draw_between(0, 1);
    int n = draw_between(1, 24);
    DoorParts plus = Door(s == 1 ? 2 : 1);
    DoorParts times = Door(s == 1 ? 1 : 2);
    write_door(plus, type_operation::increase, n, clr2);
    write_door(times, type_operation::multi, draw_between(1, 4), clr2);
}

void OperationsTwoDoors::generate_operation() {
    const Pairing& pairing = kPairings[draw_between(0, 6)];
    int s = draw_between(0, 1);
    int n = draw_between(pairing.first.low, pairing.first.high);
    DoorParts first = Door(s == 1 ? 2 : 1);
    DoorParts second = Door(s == 1 ? 1 : 2);
    // With the row {kDivide, kPlus}, s = 1 and n = 3, door 2 reads "÷3" in clr1 and door 1 gets a
    // "+" in clr2.
    write_door(first, pairing.first.type, n, Harmful(pairing.first.type) ? clr1 : clr2);
    if (pairing.second.hidden) {
        random_generate(second.txt, second.op, second.sp);
    } else {
        int m = draw_between(pairing.second.low, pairing.second.high);
        write_door(second, pairing.second.type, m, Harmful(pairing.second.type) ? clr1 : clr2);
    }
}

void OperationsTwoDoors::random_generate(Label* txt, OperationType* op, MeshRenderer* sp) {
    write_hidden_door({txt, op, sp}, clr3);
}

}  // namespace salvo
