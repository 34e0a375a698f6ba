/*
 * Turns the first two rows of a level's gates into a phrase and compares those phrases between
 * levels. Gates are sorted along the road, grouped into rows and worded by kind, sign and lane.
 * Two levels clash only when their phrases match exactly, so the wording decides what counts as
 * different.
 */
#include "scenes/level_openings.h"

#include <algorithm>
#include <set>

#include "scenes/level_data.h"

namespace salvo {

namespace {

// Gates this close along the road stand in one row (as the reading narrows them).
constexpr float kRowSpan = 0.5f;
// A gate this far from the middle stands in the left or the right lane.
constexpr float kSideLane = 0.75f;

std::string GateReading(const LevelGate& gate) {
    const bool length = gate.type == GateType::长度;
    // The deadly case is tested first because it is also negative: a length of -20 is deadly, -19
    // a plain loss. Zero reads as a gain.
    std::string what = length && gate.value <= kDeadlyLengthLoss ? "a deadly length loss"
                       : gate.value < 0 ? std::string("a ") + (length ? "length" : "width") + " loss"
                                        : std::string("a ") + (length ? "length" : "width") + " gain";
    const char* lane = gate.place.x < -kSideLane  ? " on the left"
                       : gate.place.x > kSideLane ? " on the right"
                                                  : " in the middle";
    return what + lane;
}

}  // namespace

std::string LevelOpening(const LevelData& level) {
    std::vector<const LevelGate*> gates;
    for (const LevelGate& gate : level.gates) gates.push_back(&gate);
    std::stable_sort(gates.begin(), gates.end(), [](const LevelGate* a, const LevelGate* b) {
        return a->place.at != b->place.at ? a->place.at < b->place.at : a->place.x < b->place.x;
    });
    std::string opening;
    size_t i = 0;
    // A row is measured from its first gate, not between neighbours: gates at 10, 10.4 and 10.6
    // give one row of two, then another.
    for (int row = 0; row < 2 && i < gates.size(); ++row) {
        // The row's gates from left to right.
        size_t end = i;
        while (end < gates.size() && gates[end]->place.at - gates[i]->place.at < kRowSpan) ++end;
        // Sorting by distance can leave a row out of order: x 1.5 at 10 comes before x -1.5 at
        // 10.2.
        std::stable_sort(gates.begin() + static_cast<long>(i), gates.begin() + static_cast<long>(end),
                         [](const LevelGate* a, const LevelGate* b) { return a->place.x < b->place.x; });
        opening += row == 0 ? "" : "; then ";
        for (size_t k = i; k < end; ++k) opening += (k == i ? "" : " and ") + GateReading(*gates[k]);
        i = end;
    }
    return opening;
}

std::vector<std::string> SameOpenings(const std::vector<NamedOpening>& levels) {
    std::vector<std::string> faults;
    std::set<std::string> files;
    std::vector<const NamedOpening*> earlier;
    for (const NamedOpening& level : levels) {
        // A repeated file is skipped so it can't clash with itself; levels without gates never
        // clash.
        if (!files.insert(level.file).second || level.opening.empty()) continue;
        for (const NamedOpening* other : earlier)
            if (other->opening == level.opening) {
                faults.push_back(level.file + ": gates: opens as " + other->file + " does (" + level.opening +
                                 "): no two levels share their first two rows of gates");
                // One fault per level, naming the earliest match.
                break;
            }
        earlier.push_back(&level);
    }
    return faults;
}

}  // namespace salvo
