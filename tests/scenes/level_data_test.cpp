/*
 * Checks the reader of level files: what it accepts, and which file, field and reason it names
 * when it refuses. The rejection tables start from a good level held as a JSON tree, spoil it,
 * dump it to text and parse that text, so the edit alone explains the fault. Where a tree cannot
 * express the fault, the dumped text itself is edited. Other tests load real files through the
 * content folder, and one of them redirects that folder with an environment variable, which is
 * shared by the whole process and has to be cleared again.
 */
#include "scenes/level_data.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace salvo {
namespace {

using nlohmann::json;

// The smallest good level: a straight track of 100 units, an army, a finish line at 90.
json GoodLevel() {
    // Parsed afresh on each call, so a test may spoil its copy freely. The numbers are tied to the
    // expected messages below: the box at 50, the tower at 60, the finish at 90 and the speed of 8
    // all reappear there in sums. Change one of them and those distances, ranges and texts have to
    // be worked out again.
    return json::parse(R"({
        "army": {"w": 1, "l": 3, "moveSpeed": 8, "row": {"bullets": 4}},
        "track": {"points": [[0, 0, 0], [0, 0, 100]]},
        "gates": [{"type": "width", "value": 2, "at": 20, "x": -1.6},
                  {"type": "length", "value": -1, "at": 20, "x": 1.6}],
        "money": [{"at": 30}],
        "boxes": [{"at": 50, "health": 12}],
        "enemyGroups": [{"at": 60, "speed": 1.5, "tower": {"height": 4}, "enemies": [[0, 0], [0.8, 0]]}],
        "decorations": [{"kind": "Hump", "at": 40}],
        "finish": {"at": 90},
        "gunRun": {
            "track": {"length": 100},
            "targetYear": 1700,
            "gates": [{"type": "durability", "value": 20, "at": 20, "x": -2.5},
                      {"type": "split", "at": 20, "x": 2.5}],
            "money": [{"at": 30, "x": 1}],
            "pillars": {"at": 60, "count": 6, "valueDifference": 20, "prizes": ["money", "weapon"],
                        "endWall": {"health": 1000000}}
        }
    })");
}

// One way to spoil the good level, with the complaint it must cause.
struct BadLevel {
    // Also becomes the last part of the test's name, so it must be unique in the table and hold
    // only characters gtest allows there.
    const char* name;
    // Edits the whole level in place, before it is turned into text.
    std::function<void(json&)> spoil;
    // The complete text of what(): file, field path and reason. Any change of wording in the
    // reader shows up here.
    const char* message;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const BadLevel& level, std::ostream* out) {
    *out << level.name;
}

// Holds no state of its own; it only gives the parameterized tests their parameter.
class BadLevels : public ::testing::TestWithParam<BadLevel> {};

// A case passes only when a LevelDataError arrives with the right text. FAIL() returns from the
// test and does not throw, so the catch below cannot swallow it, and an exception of another type
// escapes to gtest and fails the case.
TEST_P(BadLevels, AreRejectedWithFileFieldAndReason) {
    json level = GoodLevel();
    GetParam().spoil(level);
    try {
        // The tree is dumped to text first, so the case goes through the same parser as a file's
        // contents. The path is the name that the messages must begin with.
        ParseLevelData(level.dump(), "content/levels/level_02.json");
        FAIL() << "accepted";
    } catch (const LevelDataError& e) {
        // Compares characters, not pointers, over the full length, so the index, the numbers and
        // the reason must all agree.
        EXPECT_STREQ(e.what(), GetParam().message);
    }
}

// Each entry changes as little as it can, so that the fault it means to show is the one reported.
// Some sit just past a limit: WidthBeyondTheRow asks for 4 bullets on top of the 1 shown, which
// makes 5 in a row of 4. The lambda at the end turns the name of each case into its test name.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, BadLevels,
    ::testing::Values(
        BadLevel{"GateValueNotAnInteger", [](json& j) { j["gates"][1]["value"] = "three"; },
                 "content/levels/level_02.json: gates[1].value: must be an integer, not a string"},
        BadLevel{
            "GateValueWithAFraction", [](json& j) { j["gates"][0]["value"] = 2.5; },
            "content/levels/level_02.json: gates[0].value: must be an integer, not a number with a fraction"},
        BadLevel{
            "GateTypeUnknown", [](json& j) { j["gates"][0]["type"] = "speed"; },
            "content/levels/level_02.json: gates[0].type: must be \"width\" or \"length\", not \"speed\""},
        BadLevel{"GatesOverlap", [](json& j) { j["gates"][1]["x"] = -1.2; },
                 "content/levels/level_02.json: gates[1]: overlaps gates[0]"},
        // The gates are checked against the ones near them along the road, and named by their
        // place in the file, not along the road.
        BadLevel{"GateOverlapsTheFirstOfTwoEarlierOnes",
                 [](json& j) {
                     // Gate 3 at 20 lies 0.4 from gate 1 at 20.4 and 0.3 from gate 2 at 19.7. The
                     // message must name gate 1, the earlier in the file, although gate 2 is
                     // nearer. Gate 0 at 50 is far from them all, so file order and road order
                     // differ.
                     j["gates"] = json::parse(R"([{"type": "width", "value": 2, "at": 50, "x": 0},
                                                  {"type": "width", "value": 2, "at": 20.4, "x": 0},
                                                  {"type": "width", "value": 2, "at": 19.7, "x": 0},
                                                  {"type": "width", "value": 2, "at": 20, "x": 0.5}])");
                 },
                 "content/levels/level_02.json: gates[3]: overlaps gates[1]"},
        BadLevel{
            "DeadlyGateBehindTheLaterOfTwoCrates",
            [](json& j) {
                // A loss of 25 makes the gate deadly. At 62 it has the crate at 58 only 4 before
                // it, well within 3 s at 8 units a second, which is 24. The tower at 60 is nearer
                // still, yet the crate is the one the message names.
                j["gates"][1] = {{"type", "length"}, {"value", -25}, {"at", 62}, {"x", 1.6}};
                // Listed out of road order on purpose of the case: 58 comes before 50 in the list.
                // The crate nearest the gate must be named, with its index in the file, and the
                // one at 30 is 32 away and out of range.
                j["boxes"] = json::parse(R"([{"at": 30, "health": 3}, {"at": 58, "health": 3},
                                                  {"at": 50, "health": 3}])");
            },
            "content/levels/level_02.json: gates[1]: a deadly gate hidden by boxes[1] 4 before it, in its "
            "lane: it must be seen 3 s (24) ahead"},
        BadLevel{"MissingArmy", [](json& j) { j.erase("army"); },
                 "content/levels/level_02.json: army: is missing"},
        BadLevel{"EmptyArmy", [](json& j) { j["army"]["l"] = 0; },
                 "content/levels/level_02.json: army.l: 0 is out of range (1 to 1000)"},
        BadLevel{"WidthBeyondTheRow", [](json& j) { j["army"]["w"] = 4; },
                 "content/levels/level_02.json: army.w: 4 bullets beyond the row's 1 shown do not fit its 4"},
        BadLevel{"OneTrackPoint",
                 [](json& j) {
                     // A single point gives no stretch of road, so the count is refused before
                     // anything is placed along it.
                     j["track"]["points"] = json::array({json::array({0, 0, 0})});
                 },
                 "content/levels/level_02.json: track.points: needs at least 2 points, has 1"},
        BadLevel{"PointNotATriple",
                 [](json& j) {
                     // Two numbers where a point needs three; the index in the message is that of
                     // the point, not of a coordinate.
                     j["track"]["points"][1] = json::array({0, 100});
                 },
                 "content/levels/level_02.json: track.points[1]: must be a point [x, y, z]"},
        BadLevel{"PointsTooClose",
                 [](json& j) {
                     // The road shrinks to 0.2 as well, which would put the finish at 90 out of
                     // range. The expected message shows that the spacing of the points is judged
                     // before the things placed on the road.
                     j["track"]["points"][1] = json::array({0, 0, 0.2});
                 },
                 "content/levels/level_02.json: track.points[1]: is less than 0.5 from the point before it"},
        BadLevel{"MoneyOffTheRoad", [](json& j) { j["money"][0]["x"] = 5; },
                 "content/levels/level_02.json: money[0].x: 5 is out of range (-3.5 to 3.5)"},
        BadLevel{"GateOffTheRoad", [](json& j) { j["gates"][1]["x"] = -4; },
                 "content/levels/level_02.json: gates[1].x: -4 is out of range (-3.5 to 3.5)"},
        BadLevel{"BoxBeyondTheFinish", [](json& j) { j["boxes"][0]["at"] = 95; },
                 "content/levels/level_02.json: boxes[0].at: 95 is at or beyond the finish line at 90"},
        BadLevel{"PastTheTrack", [](json& j) { j["finish"]["at"] = 140; },
                 "content/levels/level_02.json: finish.at: 140 is out of range (0 to 100)"},
        BadLevel{"BoxWithoutHealth", [](json& j) { j["boxes"][0]["health"] = 0; },
                 "content/levels/level_02.json: boxes[0].health: 0 is out of range (1 to 100000)"},
        BadLevel{"GroupWithoutEnemies", [](json& j) { j["enemyGroups"][0]["enemies"] = json::array(); },
                 "content/levels/level_02.json: enemyGroups[0].enemies: needs at least one enemy"},
        BadLevel{"UnknownDecoration", [](json& j) { j["decorations"][0]["kind"] = "Cube"; },
                 "content/levels/level_02.json: decorations[0].kind: must be \"Hump\" or \"Half Sphere\", "
                 "not \"Cube\""},
        BadLevel{"MisspelledField", [](json& j) { j["gates"][0]["vaule"] = 2; },
                 "content/levels/level_02.json: gates[0].vaule: unknown field (expected one of: type, value, "
                 "at, x, width)"},
        // A deadly gate (a length loss of 20 or more) must be seen 3 s ahead: at 8 units a second,
        // nothing that hides it stands in its lane within 24 before it.
        BadLevel{
            "DeadlyGateBehindACrate",
            [](json& j) {
                // The crate at 50 is 62 - 50 = 12 before the gate, inside the 24 that must be
                // clear. Assigning the whole object drops the old gate's fields, so nothing of it
                // is left to cause another fault.
                j["gates"][1] = {{"type", "length"}, {"value", -25}, {"at", 62}, {"x", 1.6}};
            },
            "content/levels/level_02.json: gates[1]: a deadly gate hidden by boxes[0] 12 before it, in its "
            "lane: it must be seen 3 s (24) ahead"},
        BadLevel{
            "DeadlyGateBehindATower",
            [](json& j) {
                // A loss of exactly 20 already counts as deadly. The tower at 60 is 75 - 60 = 15
                // before the gate, while the crate at 50 is 25 before it, just outside the 24, so
                // only the tower can be blamed.
                j["gates"][1] = {{"type", "length"}, {"value", -20}, {"at", 75}, {"x", -1.6}};
            },
            "content/levels/level_02.json: gates[1]: a deadly gate hidden by the tower of enemyGroups[0] 15 "
            "before it, in its lane: it must be seen 3 s (24) ahead"},
        BadLevel{
            "CratesInTheRedOfTheDeadlyGates",
            [](json& j) {
                // Makes the gate at 20 deadly. The first crate stands at 50, beyond it, so the
                // rule about hidden gates stays quiet and the colour rule is the one that speaks.
                j["gates"][1]["value"] = -40;
                j["gates"][1]["type"] = "length";
                // The good level has no scenery; indexing a missing key on a JSON tree creates the
                // object, so no separate setup is needed.
                j["scenery"]["crates"] = "#E83C36";
            },
            "content/levels/level_02.json: scenery.crates: is too close to the red of the deadly gates; a "
            "crate must not look like one"},
        BadLevel{"GatesOfARowOverlapListedOutOfOrder",
                 [](json& j) {
                     // Two rows are interleaved in the list. At 70 the gates have no width given
                     // and take 3 each, so 1.5 + 1.5 fits in the 3.2 between their middles. Near
                     // 20 they are 3.4 wide, and 1.7 + 1.7 = 3.4 is more than 3.2. A difference of
                     // 0.2 along the road still leaves them beside each other.
                     j["gates"] = json::parse(R"([{"type": "width", "value": 2, "at": 70, "x": -1.6},
                                                  {"type": "width", "value": 2, "at": 20, "x": -1.6, "width": 3.4},
                                                  {"type": "width", "value": 2, "at": 70, "x": 1.6},
                                                  {"type": "width", "value": 2, "at": 20.2, "x": 1.6, "width": 3.4}])");
                 },
                 "content/levels/level_02.json: gates[3]: overlaps gates[1] beside it (3.4 and 3.4 wide)"},
        BadLevel{"GatesOfARowOverlapByTheirWidths",
                 [](json& j) {
                     // The middles stay at -1.6 and 1.6, which is 3.2 apart, while the two half
                     // widths now add up to 3.4. Only the widths cause the overlap.
                     j["gates"][0]["width"] = 3.4;
                     j["gates"][1]["width"] = 3.4;
                 },
                 "content/levels/level_02.json: gates[1]: overlaps gates[0] beside it (3.4 and 3.4 wide)"},
        BadLevel{
            "PropOnTheRoad",
            [](json& j) { j["scenery"]["props"] = json::parse(R"([{"kind": "tree", "at": 10, "x": 2}])"); },
            "content/levels/level_02.json: scenery.props[0].x: stands on the road: a prop stands at least 4 "
            "from its middle"},
        BadLevel{
            "PropRowWithoutItsEnd",
            [](json& j) {
                // Gives the step between the props but not where the row ends, so the row could
                // not be laid out.
                j["scenery"]["props"] = json::parse(R"([{"kind": "rock", "at": 10, "x": 6, "every": 5}])");
            },
            "content/levels/level_02.json: scenery.props[0]: a row of props needs both \"every\" and \"to\""},
        BadLevel{
            "PropKindUnknown",
            [](json& j) { j["scenery"]["props"] = json::parse(R"([{"kind": "statue", "at": 10, "x": 6}])"); },
            "content/levels/level_02.json: scenery.props[0].kind: must be \"tree\", \"pine\", \"palm\", "
            "\"cactus\", \"rock\", \"fence\", \"house\", \"tower\", \"lamp\" or \"snowman\", not "
            "\"statue\""},
        BadLevel{"ListNotAList", [](json& j) { j["pickups"] = json::object(); },
                 "content/levels/level_02.json: pickups: must be an array, not an object"},
        BadLevel{"UpgradeGateTypeUnknown", [](json& j) { j["gunRun"]["gates"][0]["type"] = "speed"; },
                 "content/levels/level_02.json: gunRun.gates[0].type: must be \"fireRate\", \"range\", "
                 "\"durability\", \"damage\" or \"split\", not \"speed\""},
        BadLevel{
            "UpgradeGateAmongThePillars", [](json& j) { j["gunRun"]["gates"][1]["at"] = 61; },
            "content/levels/level_02.json: gunRun.gates[1].at: 61 is at or beyond the first pillar at 60"},
        BadLevel{"UpgradeGatesOverlap", [](json& j) { j["gunRun"]["gates"][1]["x"] = -1; },
                 "content/levels/level_02.json: gunRun.gates[1]: overlaps gunRun.gates[0]"},
        BadLevel{"GunMoneyOutOfTheGunsReach", [](json& j) { j["gunRun"]["money"][0]["x"] = 5; },
                 "content/levels/level_02.json: gunRun.money[0].x: 5 is out of range (-4.85 to 4.85)"},
        BadLevel{"EndWallThatCouldBreak", [](json& j) { j["gunRun"]["pillars"]["endWall"]["health"] = 500; },
                 "content/levels/level_02.json: gunRun.pillars.endWall.health: 500 could be broken: the end "
                 "wall needs at least 1000000"},
        BadLevel{"NoEndWall", [](json& j) { j["gunRun"]["pillars"].erase("endWall"); },
                 "content/levels/level_02.json: gunRun.pillars.endWall: is missing"},
        BadLevel{"EndWallBeyondTheGunsTrack", [](json& j) { j["gunRun"]["pillars"]["count"] = 20; },
                 "content/levels/level_02.json: gunRun.pillars: the end wall at 130 stands beyond the gun's "
                 "track of 100"},
        BadLevel{"PrizeUnknown", [](json& j) { j["gunRun"]["pillars"]["prizes"][1] = "gold"; },
                 "content/levels/level_02.json: gunRun.pillars.prizes[1]: must be \"money\", \"weapon\" or "
                 "\"rescue\", not \"gold\""},
        BadLevel{"NoTargetYear", [](json& j) { j["gunRun"].erase("targetYear"); },
                 "content/levels/level_02.json: gunRun.targetYear: is missing"}),
    [](const ::testing::TestParamInfo<BadLevel>& param) { return std::string(param.param.name); });

// Reads the good level back through the structs, then checks the two faults that have no field
// path: broken syntax and a file that cannot be opened.
TEST(LevelData, ReadsAGoodLevelAndNamesSyntaxErrorsByLine) {
    LevelData level = ParseLevelData(GoodLevel().dump(), "good.json");
    EXPECT_EQ(level.army.l, 3);
    // Stops the test on a wrong size, because gates[1] is indexed below and would otherwise read
    // past the end of the vector.
    ASSERT_EQ(level.gates.size(), 2u);
    // The text "length" in the file maps to this enum value.
    EXPECT_EQ(level.gates[1].type, GateType::长度);
    EXPECT_EQ(level.gates[1].value, -1);
    // The tower is optional; only the group's "tower" object in the file brings it.
    ASSERT_TRUE(level.enemyGroups[0].tower);
    EXPECT_EQ(level.enemyGroups[0].enemies.size(), 2u);
    EXPECT_FLOAT_EQ(level.finishAt, 90.0f);
    ASSERT_TRUE(level.gun);
    EXPECT_EQ(level.gun->targetYear, 1700);
    EXPECT_EQ(level.gun->gates[1].type, ShooterGateElement::ShooterGateType::分裂);
    // The good level gives the gun's track only a length, so this bound comes from the reader. It
    // is the same 4.85 that limits gunRun.money[0].x in the table above.
    EXPECT_FLOAT_EQ(level.gun->track.minX, -4.85f);
    // Pillar rows stand 3.5 apart from 60 on, so six of them put the end wall at 81, inside the
    // track of 100. With 20 the sum is 60 + 70 = 130, the figure in the EndWallBeyondTheGunsTrack
    // case.
    EXPECT_FLOAT_EQ(level.gun->pillars.EndAt(), 60.0f + 6 * 3.5f);
    EXPECT_EQ(level.gun->pillars.prizes.size(), 2u);

    try {
        // The second comma on the third line is the fault. Four spaces, the quoted key, the colon,
        // a space and the 1 fill columns 1 to 10, the first comma is column 11 and the second is
        // column 12.
        ParseLevelData("{\n  \"army\": {\n    \"w\": 1,,\n", "broken.json");
        FAIL() << "accepted";
    } catch (const LevelDataError& e) {
        EXPECT_EQ(e.File(), "broken.json");
        // Broken syntax has no field to point at, so the position in the text takes its place.
        EXPECT_EQ(e.Field(), "line 3, column 12");
        EXPECT_NE(e.Reason().find("not valid JSON"), std::string::npos);
    }
    // A file that cannot be opened is reported with the same exception type as bad contents, so a
    // caller needs one catch for both.
    EXPECT_THROW(LoadLevelData("/nonexistent/level.json"), LevelDataError);
}

// A deadly gate is fair where it can be seen in time: outside the crate's lane, or further past it
// than the army runs in 3 s.
TEST(LevelData, DeadlyGatesClearOfWhatHidesThemAreFair) {
    // The gate at 62 is only 12 past the crate at 50 but stands to the side at 3. The gate at 75
    // stands in the middle of the road but is 25 past the crate, one more than the 24 the army
    // runs in 3 s.
    for (auto [at, x] : {std::pair{62.0, 3.0}, std::pair{75.0, 0.0}}) {
        SCOPED_TRACE(at);
        json level = GoodLevel();
        // The tower at 60 would be 15 before the gate at 75, inside the 24, and would spoil that
        // case.
        level["enemyGroups"][0].erase("tower");
        // At x 3 a width of 1.2 spans 2.4 to 3.6, which keeps the gate out of the crate's lane; a
        // gate without a width would be 3 wide and reach in to 1.5.
        level["gates"][1] = {{"type", "length"}, {"value", -30}, {"at", at}, {"x", x}, {"width", 1.2}};
        EXPECT_NO_THROW(ParseLevelData(level.dump(), "fair.json"));
    }
}

// The level fields of the content README's example, scenery and all, pass the strict reader.
TEST(LevelData, TheExampleOfTheContentReadmeLoads) {
    // Reads the document itself, so an example that drifts away from what the reader accepts fails
    // here.
    std::ifstream in(ContentDir() + "/README.md");
    ASSERT_TRUE(in) << ContentDir();
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The heading is found first, so that a JSON block earlier in the document is not taken for
    // the example.
    size_t section = text.find("### Example");
    ASSERT_NE(section, std::string::npos);
    size_t start = text.find("```json\n", section);
    ASSERT_NE(start, std::string::npos);
    // Skips the opening fence: three backquotes, four letters and the line break make 8
    // characters.
    start += 8;
    // The second argument of substr is a length, not an end, hence the subtraction of start.
    LevelData level = ParseLevelData(text.substr(start, text.find("```", start) - start), "README.md");
    EXPECT_EQ(level.scenery.theme, "desert");
    // Guards the index into props below, as the next size check does for gates.
    ASSERT_EQ(level.scenery.props.size(), 3u);
    EXPECT_EQ(level.scenery.props[0].kind, LevelProp::Kind::Cactus);
    EXPECT_FLOAT_EQ(level.scenery.props[0].every, 12.0f);
    ASSERT_EQ(level.gates.size(), 5u);
    EXPECT_FLOAT_EQ(level.gates[2].width, 2.2f) << "a row of three at the widths it gives";
    EXPECT_FLOAT_EQ(level.gates[0].width, 3.0f) << "a gate without a width takes its half of the road";
}

// Loads the real content files. Gate count and target year are only bounded from below, so those
// may grow, while the numbers of boxes and enemy groups in level 2 are fixed and have to be
// updated with the file.
TEST(LevelData, TheShippedLevelsLoad) {
    ASSERT_TRUE(HasLevelFile(2));
    LevelData level = LoadLevelData(LevelFilePath(2));
    EXPECT_EQ(level.file, LevelFilePath(2)) << "messages name the file where it is";
    EXPECT_GE(level.gates.size(), 6u);
    EXPECT_EQ(level.boxes.size(), 2u);
    EXPECT_EQ(level.enemyGroups.size(), 1u);
    ASSERT_TRUE(level.gun);
    EXPECT_GT(level.gun->targetYear, 1600);
    // The levels of the shooting finales, one of each kind.
    const FinaleKind kinds[] = {FinaleKind::Sniper, FinaleKind::Minigun, FinaleKind::Commando};
    // Levels 3, 4 and 5 pair with kinds[0] to kinds[2], so level 4 must be the Minigun one. The
    // order of the array is the order of the files.
    for (int index = 3; index <= 5; ++index) {
        SCOPED_TRACE(index);
        LevelData finale = LoadLevelData(LevelFilePath(index));
        ASSERT_TRUE(finale.sniper);
        EXPECT_EQ(finale.sniper->kind, kinds[index - 3]);
        // The finale must start before the finish line, or the army would end its run without
        // reaching it.
        EXPECT_LT(finale.sniper->place.at, finale.finishAt);
    }
}

// A level scene without a file plays the default level; a file without a gun half takes the
// default level's.
TEST(LevelData, ScenesWithoutTheirOwnFileOrGunHalfPlayTheDefaults) {
    namespace fs = std::filesystem;
    // The process id in the name keeps test runs that go on at the same time out of each other's
    // folder.
    fs::path dir = fs::temp_directory_path() / ("salvo-default-level-test-" + std::to_string(::getpid()));
    fs::create_directories(dir / "levels");
    json withGun = GoodLevel();
    // Differs from the 1700 of the good level, so that finding 1900 later proves the gun half was
    // read from default.json.
    withGun["gunRun"]["targetYear"] = 1900;
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before a loader opens the file.
    std::ofstream(dir / "levels" / "default.json") << withGun.dump();
    json armyOnly = GoodLevel();
    armyOnly.erase("gunRun");
    // Differs from the 3 in default.json, which tells the army half of level_04.json from that of
    // the default level.
    armyOnly["army"]["l"] = 5;
    std::ofstream(dir / "levels" / "level_04.json") << armyOnly.dump();
    // Has to be set before the loads below. The folder must be looked up after this point: a path
    // remembered from an earlier test in the same process would make them read the wrong files.
    setenv("SALVO_CONTENT_DIR", dir.c_str(), 1);

    // The folder has no level_03.json, so scene 3 falls back to default.json, and file must say so
    // to keep later messages truthful.
    LevelData missing = LoadLevelForScene(3);
    EXPECT_TRUE(missing.isDefault);
    EXPECT_EQ(missing.file, DefaultLevelFilePath());
    LevelData armyHalf = LoadLevelForScene(4);
    // Borrowing the gun half does not make it the default level; the flag tells only whether the
    // scene had a file of its own.
    EXPECT_FALSE(armyHalf.isDefault);
    EXPECT_EQ(armyHalf.army.l, 5);
    ASSERT_TRUE(armyHalf.gun);
    EXPECT_EQ(armyHalf.gun->targetYear, 1900);

    // Takes away the last resort: scene 3 now has neither its own file nor a default, and the load
    // must throw instead of returning an empty level.
    fs::remove(dir / "levels" / "default.json");
    EXPECT_THROW(LoadLevelForScene(3), LevelDataError);
    // The variable belongs to the whole process, so it is dropped before another test asks for the
    // content folder.
    unsetenv("SALVO_CONTENT_DIR");
    fs::remove_all(dir);
}

// Text a tree cannot hold (numbers past a double, a key twice) and sizes past the limits: each
// is named with the file, where and why.
TEST(LevelData, FaultsOfTheTextAndItsSizeAreNamed) {
    // Replaces a list with n copies of one item. The copies all stand on one spot, which is a
    // fault too, so the expected messages also hold the reader to counting a list before comparing
    // its items.
    auto withList = [](const char* key, size_t n, const json& item) {
        json level = GoodLevel();
        level[key] = json::array();
        for (size_t i = 0; i < n; ++i) level[key].push_back(item);
        return level.dump();
    };
    // The same for the enemies of the first group, which sit one level deeper; 201 of them is one
    // past the limit.
    auto withEnemies = [](size_t n) {
        json level = GoodLevel();
        level["enemyGroups"][0]["enemies"] = json::array();
        for (size_t i = 0; i < n; ++i) level["enemyGroups"][0]["enemies"].push_back({0, 0});
        return level.dump();
    };
    auto withTrack = [](size_t n) {
        json level = GoodLevel();
        level["track"]["points"] = json::array();
        // Points one unit apart keep the other rules satisfied: 10001 of them make a road of
        // 10000, under the 20000 allowed, and the gaps exceed 0.5. Only the count can be at fault.
        for (size_t i = 0; i < n; ++i) level["track"]["points"].push_back({0, 0, i});
        return level.dump();
    };
    // Edits the first match in the dumped text. The patterns rely on dump() writing no spaces and
    // on the library sorting keys, which puts "army" first in the level.
    auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        size_t at = text.find(from);
        // ASSERT cannot be used in a lambda that returns a value. A missing pattern is reported
        // here and the text comes back unchanged.
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    const std::string good = GoodLevel().dump();
    // A text to parse, with the place and the reason the error must carry.
    struct Case {
        const char* name;
        std::string text;
        const char* field;  // exact, or the start of "line L, column C"
        // A std::string and not a plain pointer, because the reason of the oversized file is put
        // together from the size of the good text.
        std::string reason;
    };
    // Counts sit one past their limits. 1e999 and -5e308 lie beyond the largest double, about
    // 1.8e308, and are caught by position in the text. The integer of 30 digits fits a double, so
    // it gets through to the range check of its field and is printed as 1.23457e+29. The oversized
    // file only has spaces added after the level, 5 MB of them, which JSON allows, so nothing but
    // its size is wrong.
    const Case cases[] = {
        {"number past a double", replaced(good, "\"moveSpeed\":8", "\"moveSpeed\":1e999"), "line 1, column",
         "the number 1e999 is too large"},
        {"another one", replaced(good, "\"health\":12", "\"health\":-5e308"), "line 1, column",
         "the number -5e308 is too large"},
        {"the five bytes", "1e999", "line 1, column", "the number 1e999 is too large"},
        {"an integer past 64 bits",
         replaced(good, "\"health\":12", "\"health\":123456789012345678901234567890"), "boxes[0].health",
         "1.23457e+29 is out of range (1 to 100000)"},
        {"key given twice", replaced(good, "{\"at\":30}", "{\"at\":30,\"at\":31}"), "money[0].at",
         "is given twice"},
        {"top-level key twice", replaced(good, "{\"army\"", "{\"finish\":{\"at\":90},\"army\""), "finish",
         "is given twice"},
        {"too many money pickups", withList("money", 2001, {{"at", 30}}), "money",
         "has 2001 items, more than the 2000 it may hold"},
        {"too many boxes", withList("boxes", 2001, {{"at", 50}, {"health", 1}}), "boxes",
         "has 2001 items, more than the 2000 it may hold"},
        {"too many enemies in a group", withEnemies(201), "enemyGroups[0].enemies",
         "has 201 items, more than the 200 it may hold"},
        {"too many track points", withTrack(10001), "track.points", "has more than 10000 items"},
        {"a road too long", replaced(good, "[0,0,100]", "[0,0,100],[0,0,30000]"), "track.points",
         "the road is 30000 long, more than the 20000 a level may hold"},
        {"nested too deep",
         replaced(good, "{\"army\"",
                  "{\"name\":" + std::string(40, '[') + std::string(40, ']') + ",\"army\""),
         "name[0][0][0]", "lists and objects are nested more than 32 deep"},
        {"a file too big", good + std::string(5u << 20, ' '), "",
         "is " + std::to_string(good.size() + (5u << 20)) +
             " bytes, more than the 4194304 bytes (4 MB) it may hold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ParseLevelData(c.text, "content/levels/level_02.json");
            // ADD_FAILURE records the fault and goes on, so one wrongly accepted text does not
            // hide the cases after it.
            ADD_FAILURE() << "accepted";
        } catch (const LevelDataError& e) {
            EXPECT_EQ(e.File(), "content/levels/level_02.json");
            // Searching backwards from position 0 can only match at the start, so this tests for a
            // prefix. It lets a case leave out the column or the rest of a deeply nested path.
            EXPECT_EQ(e.Field().rfind(c.field, 0), 0u) << e.what();
            EXPECT_EQ(e.Reason(), c.reason) << e.what();
        }
    }
}

// Things that read as a level but cannot be played: a road that folds onto itself, enemies that
// stand off it, things heaped on one spot.
TEST(LevelData, LevelsThatCannotBePlayedAreRejected) {
    // Swaps in another road and keeps everything placed on it. The roads passed in are all longer
    // than 90, so the finish line and what comes before it still fit.
    auto track = [](std::vector<std::array<float, 3>> points) {
        json level = GoodLevel();
        level["track"]["points"] = json::array();
        for (auto p : points) level["track"]["points"].push_back({p[0], p[1], p[2]});
        return level;
    };
    // The group stands at 60 with x 1, and an enemy's own offset is added to that. An x of 3 gives
    // 4, off the road's 3.5; 2.5 gives exactly 3.5 and is allowed; a y of 45 gives 105, past the
    // end at 100. Offsets of 0.1 each way are about 0.14 from the first enemy, under the 0.3
    // required.
    auto enemy = [](float x, float y) {
        json level = GoodLevel();
        level["enemyGroups"][0]["x"] = 1.0;
        level["enemyGroups"][0]["enemies"] = json::array({{0, 0}, {x, y}});
        return level;
    };
    auto heaped = [](const char* key, const json& item) {
        json level = GoodLevel();
        json spaced = item, same = item;
        // Exactly 0.5 from the first item, which is still far enough. The third item is a copy of
        // the first, so the error must pair entries 2 and 0 though they are not neighbours in the
        // list.
        spaced["at"] = item["at"].get<float>() + 0.5f;
        level[key] = json::array({item, spaced, same});
        return level;
    };
    // Eleven groups of 200 keep within the limit of each group but make 2200 in all. The first ten
    // reach 2000 exactly, which is allowed, so the eleventh, enemyGroups[10], is the one to be
    // named.
    auto manyEnemies = [] {
        json level = GoodLevel();
        json group = level["enemyGroups"][0];
        group["enemies"] = json::array();
        // Fills 20 rows of 10, from -2.25 to 2.25 across and 0 to 9.5 along, half a unit apart.
        // That is on the road and over the 0.3 spacing.
        for (int i = 0; i < 200; ++i) group["enemies"].push_back({(i % 10) * 0.5 - 2.25, (i / 10) * 0.5});
        level["enemyGroups"] = json::array();
        for (int g = 0; g < 11; ++g) {
            // Groups start at 20, 22 and so on up to 40, so the last row stands at 49.5, well
            // before the finish at 90.
            group["at"] = 20 + g * 2;
            level["enemyGroups"].push_back(group);
        }
        return level;
    };
    // Unlike the table before, this one also holds levels that must load, so each rule is tried on
    // both sides of its limit.
    struct Case {
        const char* name;
        json level;
        const char* field;
        const char* reason;  // "" for a level that loads
    };
    // The road reaches 3.5 to each side, so legs 4 apart run into each other while legs 20 apart
    // leave room. The road back over its start ends at (1, 0, 2), a little over 2 from where it
    // began.
    const Case cases[] = {
        {"a hairpin whose legs are 4 apart",
         track({{0, 0, 0}, {0, 0, 60}, {2, 0, 62}, {4, 0, 60}, {4, 0, 0}}), "track.points",
         "the road comes back within"},
        {"a road back over its start", track({{0, 0, 0}, {0, 0, 60}, {30, 0, 60}, {30, 0, 20}, {1, 0, 2}}),
         "track.points", "the road comes back within"},
        {"a wide bend is a bend", track({{0, 0, 0}, {0, 0, 60}, {10, 0, 70}, {20, 0, 60}, {20, 0, 0}}), "",
         ""},
        {"a bridge over the road", track({{0, 0, 0}, {0, 0, 50}, {30, 5, 80}, {0, 10, 100}, {-30, 10, 30}}),
         "", ""},
        {"an enemy beside the road", enemy(3.0f, 0.0f), "enemyGroups[0].enemies[1]",
         "stands 4 from the middle of the road, off it (3.5 each way)"},
        {"an enemy past the road's end", enemy(0.0f, 45.0f), "enemyGroups[0].enemies[1]",
         "stands at 105 along the road, off its ends (0 to 100)"},
        {"enemies at the road's edge", enemy(2.5f, 0.0f), "", ""},
        {"two enemies on one spot", enemy(0.1f, 0.1f), "enemyGroups[0].enemies[1]",
         "is less than 0.3 from enemyGroups[0].enemies[0]; things of one kind stand apart"},
        {"money heaped on one spot", heaped("money", {{"at", 30}}), "money[2]",
         "is less than 0.5 from money[0]; things of one kind stand apart"},
        {"boxes heaped on one spot", heaped("boxes", {{"at", 50}, {"health", 1}}), "boxes[2]",
         "is less than 0.5 from boxes[0]; things of one kind stand apart"},
        {"too many enemies in all", manyEnemies(), "enemyGroups[10]",
         "brings the enemies to more than the 2000 a level may hold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ParseLevelData(c.level.dump(), "level.json");
            // Getting here means the level loaded, which is right only for the cases that give no
            // reason.
            EXPECT_STREQ(c.reason, "") << "accepted";
        } catch (const LevelDataError& e) {
            // The field is compared whole here, since these faults have a definite place in the
            // tree.
            EXPECT_EQ(e.Field(), c.field) << e.what();
            // Only the beginning has to match, so a case may stop short of the figures that
            // follow, as the road cases do after "within".
            EXPECT_EQ(e.Reason().rfind(c.reason, 0), 0u) << e.what();
            EXPECT_STRNE(c.reason, "") << e.what();
        }
    }
}

// The two ways a path can fail to be a file must read differently, so that whoever sees the
// message knows which it was.
TEST(LevelData, AFolderOrAMissingFileIsNotALevel) {
    const std::string folder = ::testing::TempDir();
    for (auto [path, reason] : {std::pair{folder, "not a file (it is a folder)"},
                                std::pair{folder + "/absent.json", "cannot be read (no such file)"}}) {
        try {
            // The second argument is the name used in messages; the expected text starts with it
            // and not with the path that was opened.
            LoadLevelData(path, "level.json");
            ADD_FAILURE() << "accepted " << path;
        } catch (const LevelDataError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("level.json: ") + reason);
        }
    }
}

// A level with a scoped finale: two enemies, a tank and a building part.
json SniperLevel() {
    // Three kills are asked for, and two enemies and one tank supply exactly three, so asking for
    // one more is already a fault. The finale at 70 lies before the finish at 90.
    json j = GoodLevel();
    j["sniper"] = json::parse(R"({
        "at": 70, "kind": "sniper", "targetKills": 3,
        "camera": {"position": [0, 5, 0], "lookAt": [0, 2, 40], "zoomFov": 20},
        "enemies": [{"position": [-4, 0, 30]}, {"position": [4, 0, 34], "path": [[8, 0, 34]]}],
        "tanks": [{"path": [[-10, 0, 28], [10, 0, 28]], "speed": 2}],
        "buildings": [{"position": [12, 0, 40], "parts": [{"position": [0, 1, 0], "size": [3, 2, 3]}]}]
    })");
    return j;
}

// A finale for the commando: two enemies at the start and two in the second wave, which together
// just cover the shotCapacity of 4.
json CommandoLevel() {
    json j = GoodLevel();
    j["sniper"] = json::parse(R"({
        "at": 70, "kind": "commando", "shotCapacity": 4,
        "camera": {"position": [1, 3, -3], "lookAt": [0, 1, 20]},
        "enemies": [{"position": [-3, 0, 18]}, {"position": [3, 0, 20]}],
        "commando": {"cover": [0, 0, 2], "firingPoint": [2, 0, 2], "spawn": [12, 0, 20],
                     "secondWave": [[-1, 0, 19], [1, 0, 21]]}
    })");
    return j;
}

// Loads both base levels unspoiled. Without this, a case in the table below could fail for a fault
// of the base level instead of its own.
TEST(LevelData, ReadsTheShootingFinales) {
    LevelData sniper = ParseLevelData(SniperLevel().dump(), "sniper.json");
    ASSERT_TRUE(sniper.sniper);
    EXPECT_EQ(sniper.sniper->kind, FinaleKind::Sniper);
    EXPECT_EQ(sniper.sniper->targetKills, 3);
    EXPECT_FLOAT_EQ(sniper.sniper->camera.zoomFov, 20.0f);
    EXPECT_EQ(sniper.sniper->enemies[1].path.size(), 1u);
    // The tank in the file says nothing about a rider, so this checks the value the reader fills
    // in.
    EXPECT_TRUE(sniper.sniper->tanks[0].rider);
    LevelData commando = ParseLevelData(CommandoLevel().dump(), "commando.json");
    // Every kind of finale is held in the member named sniper; the commando's own part is a
    // further optional inside it. Both are checked before they are followed.
    ASSERT_TRUE(commando.sniper && commando.sniper->commando);
    EXPECT_EQ(commando.sniper->shotCapacity, 4);
    EXPECT_EQ(commando.sniper->commando->secondWave.size(), 2u);
}

// Like BadLevel, but with a choice between two base levels.
struct BadFinale {
    const char* name;
    // True spoils CommandoLevel(), false spoils SniperLevel().
    bool commando;
    // Receives only the "sniper" object, not the whole level, so its keys are written without that
    // prefix.
    std::function<void(json&)> spoil;
    const char* message;
};

// gtest finds this through the namespace of its argument, so it has to stay in the same namespace
// as BadFinale.
void PrintTo(const BadFinale& f, std::ostream* out) {
    *out << f.name;
}

class BadFinales : public ::testing::TestWithParam<BadFinale> {};

TEST_P(BadFinales, AreRejectedWithFileFieldAndReason) {
    json level = GetParam().commando ? CommandoLevel() : SniperLevel();
    // Indexing gives a reference into level, so the edit is in the text dumped below.
    GetParam().spoil(level["sniper"]);
    try {
        ParseLevelData(level.dump(), "content/levels/level_03.json");
        FAIL() << "accepted";
    } catch (const LevelDataError& e) {
        EXPECT_STREQ(e.what(), GetParam().message);
    }
}

// The two second-wave cases show the order of the rules. With a shotCapacity of 6 the wave is due
// at 3 kills, which the first 2 enemies can never bring. With 5 that rule is met, and the total of
// 2 + 2 = 4 enemies is what falls short. ZoomWiderThanTheView gives no fov, so 70 is held against
// the 60 that the reader supplies.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, BadFinales,
    ::testing::Values(
        BadFinale{
            "UnknownKind", false, [](json& s) { s["kind"] = "archer"; },
            "content/levels/level_03.json: sniper.kind: must be \"sniper\", \"minigun\" or \"commando\", "
            "not \"archer\""},
        BadFinale{"BeyondTheFinish", false, [](json& s) { s["at"] = 95; },
                  "content/levels/level_03.json: sniper.at: 95 is at or beyond the finish line at 90"},
        BadFinale{
            "MoreKillsThanTargets", false, [](json& s) { s["targetKills"] = 4; },
            "content/levels/level_03.json: sniper.targetKills: 4 kills, but only 3 enemies and tanks stand "
            "there"},
        BadFinale{"ZoomWiderThanTheView", false, [](json& s) { s["camera"]["zoomFov"] = 70; },
                  "content/levels/level_03.json: sniper.camera.zoomFov: 70 must be below the fov of 60"},
        BadFinale{"ScopedWithShotCapacity", false, [](json& s) { s["shotCapacity"] = 2; },
                  "content/levels/level_03.json: sniper.shotCapacity: belongs to a commando finale; this one "
                  "counts "
                  "targetKills"},
        BadFinale{
            "CommandoWithoutItsCorner", true, [](json& s) { s.erase("commando"); },
            "content/levels/level_03.json: sniper.commando: is missing (the commando's cover, firing point, "
            "spawn point and second wave)"},
        BadFinale{
            "TooFewForTheSecondWave", true, [](json& s) { s["shotCapacity"] = 6; },
            "content/levels/level_03.json: sniper.enemies: 2 enemies cannot bring the second wave, which "
            "comes at 3 kills"},
        BadFinale{"TooFewInBothWaves", true, [](json& s) { s["shotCapacity"] = 5; },
                  "content/levels/level_03.json: sniper.shotCapacity: 5 kills, but only 4 enemies come"},
        BadFinale{"CommandoTank", true,
                  [](json& s) { s["tanks"] = json::parse(R"([{"path": [[0,0,0],[1,0,0]]}])"); },
                  "content/levels/level_03.json: sniper.tanks: the commando cannot shoot tanks"}),
    [](const ::testing::TestParamInfo<BadFinale>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace salvo
