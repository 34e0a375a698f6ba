// Levels open apart: the first two rows of gates of no two levels read alike.
#include "scenes/level_openings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scenes/level_data.h"

namespace salvo {
namespace {

// A level of the given gates (type, value, at, x), named `file`.
LevelData Level(const std::string& file, std::vector<LevelGate> gates) {
    LevelData level;
    level.file = file;
    level.gates = std::move(gates);
    return level;
}

LevelGate Gate(GateType type, int value, float at, float x) {
    LevelGate gate;
    gate.type = type;
    gate.value = value;
    gate.place = {at, x};
    return gate;
}

constexpr GateType kLength = GateType::长度;
constexpr GateType kWidth = GateType::宽度;

TEST(LevelOpenings, ReadTheFirstTwoRowsByWhatEachGateDoesAndWhereItStands) {
    // Listed out of order: the rows are read along the road, each from left to right.
    LevelData level = Level("a.json", {Gate(kLength, -50, 50, 0), Gate(kWidth, 2, 24, 1.6f),
                                       Gate(kLength, 1, 24, -1.6f), Gate(kLength, 3, 80, 1.8f)});
    EXPECT_EQ(
        LevelOpening(level),
        "a length gain on the left and a width gain on the right; then a deadly length loss in the middle");
    EXPECT_EQ(LevelOpening(Level("b.json", {Gate(kWidth, -2, 30, 0.2f)})), "a width loss in the middle");
    EXPECT_EQ(LevelOpening(Level("c.json", {})), "");
}

TEST(LevelOpenings, NameEachLevelThatOpensAsAnEarlierOneDoes) {
    const std::vector<LevelData> set = {
        Level("level_04.json", {Gate(kLength, 2, 24, -1.8f), Gate(kLength, -50, 50, 0)}),
        // Other values of the same kinds, in the same lanes: the same opening to a player.
        Level("level_05.json", {Gate(kLength, 5, 24, -1.7f), Gate(kLength, -40, 48, 0.3f)}),
        // The gain on the other side: another opening.
        Level("level_06.json", {Gate(kLength, 2, 24, 1.8f), Gate(kLength, -50, 50, 0)}),
        // A file two scenes play is one level.
        Level("level_06.json", {Gate(kLength, 2, 24, 1.8f), Gate(kLength, -50, 50, 0)}),
        // Alike only in the first row.
        Level("level_07.json", {Gate(kLength, 2, 24, -1.8f), Gate(kLength, -50, 50, 1.8f)}),
    };
    std::vector<NamedOpening> levels;
    for (const LevelData& level : set) levels.push_back({level.file, LevelOpening(level)});
    EXPECT_EQ(SameOpenings(levels),
              std::vector<std::string>{
                  "level_05.json: gates: opens as level_04.json does (a length gain on the left; "
                  "then a deadly length loss in the middle): no two levels share their first two "
                  "rows of gates"});
}

}  // namespace
}  // namespace salvo
