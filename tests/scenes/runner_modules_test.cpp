// The runner's track files: the shipped ones load, and a bad one is named with its field.
#include "scenes/runner_modules.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

namespace salvo {
namespace {

TEST(RunnerModules, TheShippedTrackLoads) {
    RunnerTrackData track = LoadRunnerTrack();
    EXPECT_GE(track.modules.size(), 8u);
    std::set<std::string> names;
    for (const RunnerModule& m : track.modules) names.insert(m.name);
    // A set drops repeats, so equal sizes mean that no two modules share a name.
    EXPECT_EQ(names.size(), track.modules.size());
    // Stops the test when the start piece has no row, because the next line indexes rows[0][0].
    ASSERT_EQ(track.start.rows.size(), 1u);
    EXPECT_TRUE(track.start.rows[0][0].start);
}

// One rejected input. The text is parsed as a piece of the given kind, and the message is the
// whole expected what(), file name and field path included. The name ends the test's own name, so
// it must be unique in the table and hold no spaces or punctuation.
struct BadPiece {
    const char* name;
    const char* kind;
    const char* text;
    const char* message;
};

class RunnerModuleErrors : public ::testing::TestWithParam<BadPiece> {};

TEST_P(RunnerModuleErrors, NameTheFileTheFieldAndTheReason) {
    const BadPiece& c = GetParam();
    try {
        ParseRunnerPiece(c.text, "m.json", c.kind);
        // Reached only when the parser returns. FAIL records the failure and leaves the test,
        // while an exception of another type passes the handler below and GoogleTest reports it.
        FAIL() << "accepted";
    } catch (const RunnerDataError& e) {
        // The whole text must match, so rewording a parser message means changing its row in the
        // table. The std::string makes == compare characters, not pointers.
        EXPECT_EQ(std::string(e.what()), c.message);
    }
}

// Positions in the messages count from 1: the NotJson text is ten characters long and fails at
// column 10, and 1e999 starts at column 36. An x of -3 lies on the road (-15 to 15), but a door
// with a slide has the narrower range 0 to 15. The last row gives 2^64 - 1, which does not fit a
// signed 64-bit integer; the message must show it as 1.84467e+19, not as a wrapped negative
// number.
INSTANTIATE_TEST_SUITE_P(
    Runner, RunnerModuleErrors,
    ::testing::Values(
        BadPiece{"NotJson", "module", "{\"rows\": [",
                 "m.json: line 1, column 10: not valid JSON (syntax error while parsing value - unexpected "
                 "end of input; expected '[', '{', or a literal)"},
        BadPiece{"NoRows", "module", "{}", "m.json: rows: is missing"},
        BadPiece{"UnknownField", "module", "{\"rows\": [], \"speed\": 3}",
                 "m.json: speed: unknown field (expected one of: name, rows)"},
        BadPiece{"UnknownKind", "module", "{\"rows\": [[{\"kind\": \"barel\"}]]}",
                 "m.json: rows[0][0].kind: \"barel\" is not a kind of this piece (pair, door, barrel, wall, "
                 "enemy)"},
        BadPiece{"OffTheRoad", "module", "{\"rows\": [[{\"kind\": \"barrel\", \"x\": 22}]]}",
                 "m.json: rows[0][0].x: 22 is out of range (-15 to 15)"},
        BadPiece{"SlidingLeftOfItsTrack", "module",
                 "{\"rows\": [[{\"kind\": \"door\", \"x\": -3, \"slide\": 4}]]}",
                 "m.json: rows[0][0].x: -3 is out of range (0 to 15)"},
        BadPiece{"Overlap", "module",
                 "{\"rows\": [[{\"kind\": \"barrel\", \"x\": 0}, {\"kind\": \"barrel\", \"x\": 2}]]}",
                 "m.json: rows[0][1]: overlaps rows[0][0]"},
        BadPiece{"PairNotAlone", "module",
                 "{\"rows\": [[{\"kind\": \"pair\"}, {\"kind\": \"enemy\", \"x\": 3}]]}",
                 "m.json: rows[0][0]: a pair of doors fills its row alone"},
        BadPiece{"FieldOfAnotherKind", "module", "{\"rows\": [[{\"kind\": \"barrel\", \"coins\": 3}]]}",
                 "m.json: rows[0][0].coins: does not apply to a barrel"},
        BadPiece{"CoinsNotInteger", "module", "{\"rows\": [[{\"kind\": \"enemy\", \"coins\": 2.5}]]}",
                 "m.json: rows[0][0].coins: must be an integer, not a number"},
        BadPiece{"DevilInAModule", "module", "{\"rows\": [[{\"kind\": \"devil\"}]]}",
                 "m.json: rows[0][0].kind: \"devil\" is not a kind of this piece (pair, door, barrel, wall, "
                 "enemy)"},
        BadPiece{"DevilPieceWithoutDevil", "devil", "{\"items\": [{\"kind\": \"barrel\"}]}",
                 "m.json: items: must hold exactly one devil"},
        BadPiece{"StartWithoutStartGate", "start", "{\"items\": [{\"kind\": \"pair\"}]}",
                 "m.json: items: must hold the start gate: one pair with \"start\": true"},
        BadPiece{"StartGateInAModule", "module", "{\"rows\": [[{\"kind\": \"pair\", \"start\": true}]]}",
                 "m.json: rows[0][0].start: only the start piece holds the start gate"},
        BadPiece{"NumberPastADouble", "module", "{\"rows\": [[{\"kind\": \"barrel\", \"x\": 1e999}]]}",
                 "m.json: line 1, column 36: the number 1e999 is too large"},
        BadPiece{"KeyGivenTwice", "module", "{\"rows\": [[{\"kind\": \"barrel\", \"kind\": \"wall\"}]]}",
                 "m.json: rows[0][0].kind: is given twice"},
        BadPiece{"CoinsPastTheSignedRange", "module",
                 "{\"rows\": [[{\"kind\": \"enemy\", \"coins\": 18446744073709551615}]]}",
                 "m.json: rows[0][0].coins: 1.84467e+19 is out of range (0 to 8)"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(RunnerModules, TheExampleOfTheContentReadmeLoads) {
    std::ifstream in(RunnerContentDir() + "/../README.md");
    ASSERT_TRUE(in) << RunnerContentDir();
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The search for the example starts at this heading, so a JSON block earlier in the readme is
    // not taken for it.
    size_t section = text.find("## Pistol runner track");
    ASSERT_NE(section, std::string::npos);
    size_t start = text.find("```json\n", section);
    ASSERT_NE(start, std::string::npos);
    // Skips the opening fence: three backticks, "json" and the line break make 8 characters.
    start += 8;
    std::string example = text.substr(start, text.find("```", start) - start);
    RunnerModule module = ParseRunnerPiece(example, "README.md", "module");
    EXPECT_EQ(module.rows.size(), 4u);
}

// What a new player can meet in the first seconds of a run: pairs, and rows that leave a wide way
// round; not a line of barrels across the road or a door it cannot go round.
struct GentleCase {
    const char* name;
    // Just the array of rows; the test wraps it in an object with a "rows" field before parsing.
    const char* rows;
    int gentle;
};

class GentleRowsTable : public ::testing::TestWithParam<GentleCase> {};

TEST_P(GentleRowsTable, CountsTheGentleRowsAModuleOpensWith) {
    const GentleCase& c = GetParam();
    RunnerModule m = ParseRunnerPiece(std::string("{\"rows\": ") + c.rows + "}", "m.json", "module");
    // The count runs from the first row and ends at the first one that is not gentle: in
    // ADoorAcrossTheRoad the pair in the second row adds nothing, so the result is 0.
    EXPECT_EQ(GentleRows(m), c.gentle);
}

// A wall of width 8 about x 0 spans -4 to 4 and leaves 11 free on each side, which is gentle. In
// AWalledDoor the walls span -15 to -6 and 6 to 15 and the door -4 to 4, so the gaps are only 2
// wide. The two sliding doors differ only in the width given, and that alone turns 0 into 1.
INSTANTIATE_TEST_SUITE_P(
    Runner, GentleRowsTable,
    ::testing::Values(
        GentleCase{"APairAndEnemies",
                   R"([[{"kind": "pair"}], [{"kind": "enemy", "x": -8}, {"kind": "enemy"}]])", 2},
        GentleCase{"AWallInTheMiddle", R"([[{"kind": "wall", "x": 0, "width": 8}]])", 1},
        GentleCase{
            "ALineOfBarrels",
            R"([[{"kind": "pair"}], [{"kind": "barrel", "x": -11}, {"kind": "barrel"}, {"kind": "barrel", "x": 11}]])",
            1},
        GentleCase{
            "AWalledDoor",
            R"([[{"kind": "wall", "x": -10.5, "width": 9}, {"kind": "door", "width": 8}, {"kind": "wall", "x": 10.5, "width": 9}]])",
            0},
        GentleCase{"ADoorAcrossTheRoad", R"([[{"kind": "door", "width": 30}], [{"kind": "pair"}]])", 0},
        GentleCase{"ASlidingDoorLeavesTooLittle", R"([[{"kind": "door", "x": 3, "slide": 6}]])", 0},
        GentleCase{"ANarrowSlidingDoorLeavesEnough",
                   R"([[{"kind": "door", "x": 3, "slide": 6, "width": 8}]])", 1}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(RunnerModules, SomeShippedModulesOpenGently) {
    RunnerTrackData track = LoadRunnerTrack();
    int whole = 0;
    // The comparison adds 1 only when every row of the module is gentle; three gentle rows out of
    // four add nothing.
    for (const RunnerModule& m : track.modules) whole += GentleRows(m) == static_cast<int>(m.rows.size());
    // The first module of a new player's track is one of these, and the next follows without a repeat.
    EXPECT_GE(whole, 2);
}

// An empty list of rows is a valid piece, unlike a missing "rows" field, which the NoRows case
// above rejects.
TEST(RunnerModules, AnEmptyModuleIsAllowed) {
    EXPECT_TRUE(ParseRunnerPiece("{\"name\": \"pause\", \"rows\": []}", "m.json", "module").rows.empty());
}

}  // namespace
}  // namespace salvo
