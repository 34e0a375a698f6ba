// How a level opens: its first two rows of gates as a player reads them. Levels must open apart,
// or the set plays the same first seconds over and over.
#pragma once

#include <string>
#include <vector>

namespace salvo {

struct LevelData;

// The first two rows of gates (gates less than half a unit apart along the road stand in one row),
// each gate told by what it does and where it stands: "a length gain on the left; then a deadly
// length loss in the middle". Values of the same kind read alike: +3 and +5 are both a gain. Empty
// for a level without gates.
std::string LevelOpening(const LevelData& level);

// A level's file and its opening.
struct NamedOpening {
    std::string file;
    std::string opening;  // LevelOpening
};

// One line for each level that opens as an earlier one of `levels` does (each file once):
// "content/levels/level_05.json: gates: opens as content/levels/level_04.json does (...)".
std::vector<std::string> SameOpenings(const std::vector<NamedOpening>& levels);

}  // namespace salvo
