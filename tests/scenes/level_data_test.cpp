#include "scenes/level_data.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <ostream>

namespace salvo {
namespace {

using nlohmann::json;

// The smallest good level: a straight track of 100 units, an army, a finish line at 90.
json GoodLevel() {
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

struct BadLevel {
    const char* name;
    std::function<void(json&)> spoil;
    const char* message;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const BadLevel& level, std::ostream* out) {
    *out << level.name;
}

class BadLevels : public ::testing::TestWithParam<BadLevel> {};

TEST_P(BadLevels, AreRejectedWithFileFieldAndReason) {
    json level = GoodLevel();
    GetParam().spoil(level);
    try {
        ParseLevelData(level.dump(), "content/levels/level_02.json");
        FAIL() << "accepted";
    } catch (const LevelDataError& e) {
        EXPECT_STREQ(e.what(), GetParam().message);
    }
}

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
        BadLevel{"MissingArmy", [](json& j) { j.erase("army"); },
                 "content/levels/level_02.json: army: is missing"},
        BadLevel{"EmptyArmy", [](json& j) { j["army"]["l"] = 0; },
                 "content/levels/level_02.json: army.l: 0 is out of range (1 to 1000)"},
        BadLevel{"WidthBeyondTheRow", [](json& j) { j["army"]["w"] = 4; },
                 "content/levels/level_02.json: army.w: 4 bullets beyond the row's 1 shown do not fit its 4"},
        BadLevel{"OneTrackPoint",
                 [](json& j) {
                     j["track"]["points"] = json::array({json::array({0, 0, 0})});
                 },
                 "content/levels/level_02.json: track.points: needs at least 2 points, has 1"},
        BadLevel{"PointNotATriple",
                 [](json& j) {
                     j["track"]["points"][1] = json::array({0, 100});
                 },
                 "content/levels/level_02.json: track.points[1]: must be a point [x, y, z]"},
        BadLevel{"PointsTooClose",
                 [](json& j) {
                     j["track"]["points"][1] = json::array({0, 0, 0.2});
                 },
                 "content/levels/level_02.json: track.points[1]: is less than 0.5 from the point before it"},
        BadLevel{"MoneyOffTheRoad", [](json& j) { j["money"][0]["x"] = 5; },
                 "content/levels/level_02.json: money[0].x: 5 is out of range (-3.5 to 3.5)"},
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
                 "at, x)"},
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

TEST(LevelData, ReadsAGoodLevelAndNamesSyntaxErrorsByLine) {
    LevelData level = ParseLevelData(GoodLevel().dump(), "good.json");
    EXPECT_EQ(level.army.l, 3);
    ASSERT_EQ(level.gates.size(), 2u);
    EXPECT_EQ(level.gates[1].type, GateType::长度);
    EXPECT_EQ(level.gates[1].value, -1);
    ASSERT_TRUE(level.enemyGroups[0].tower);
    EXPECT_EQ(level.enemyGroups[0].enemies.size(), 2u);
    EXPECT_FLOAT_EQ(level.finishAt, 90.0f);
    ASSERT_TRUE(level.gun);
    EXPECT_EQ(level.gun->targetYear, 1700);
    EXPECT_EQ(level.gun->gates[1].type, ShooterGateElement::ShooterGateType::分裂);
    EXPECT_FLOAT_EQ(level.gun->track.minX, -4.85f);
    EXPECT_FLOAT_EQ(level.gun->pillars.EndAt(), 60.0f + 6 * 3.5f);
    EXPECT_EQ(level.gun->pillars.prizes.size(), 2u);

    try {
        ParseLevelData("{\n  \"army\": {\n    \"w\": 1,,\n", "broken.json");
        FAIL() << "accepted";
    } catch (const LevelDataError& e) {
        EXPECT_EQ(e.File(), "broken.json");
        EXPECT_EQ(e.Field(), "line 3, column 12");
        EXPECT_NE(e.Reason().find("not valid JSON"), std::string::npos);
    }
    EXPECT_THROW(LoadLevelData("/nonexistent/level.json"), LevelDataError);
}

TEST(LevelData, TheShippedLevelsLoad) {
    ASSERT_TRUE(HasLevelFile(2));
    LevelData level = LoadLevelData(LevelFilePath(2));
    EXPECT_EQ(level.file, LevelFilePath(2)) << "messages name the file where it is";
    EXPECT_GE(level.gates.size(), 6u);
    EXPECT_EQ(level.boxes.size(), 2u);
    EXPECT_EQ(level.enemyGroups.size(), 1u);
    ASSERT_TRUE(level.gun);
    EXPECT_GT(level.gun->targetYear, 1600);
}

// A level scene without a file plays the default level; a file without a gun half takes the
// default level's.
TEST(LevelData, ScenesWithoutTheirOwnFileOrGunHalfPlayTheDefaults) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / "salvo-default-level-test";
    fs::create_directories(dir / "levels");
    json withGun = GoodLevel();
    withGun["gunRun"]["targetYear"] = 1900;
    std::ofstream(dir / "levels" / "default.json") << withGun.dump();
    json armyOnly = GoodLevel();
    armyOnly.erase("gunRun");
    armyOnly["army"]["l"] = 5;
    std::ofstream(dir / "levels" / "level_04.json") << armyOnly.dump();
    setenv("SALVO_CONTENT_DIR", dir.c_str(), 1);

    LevelData missing = LoadLevelForScene(3);
    EXPECT_TRUE(missing.isDefault);
    EXPECT_EQ(missing.file, DefaultLevelFilePath());
    LevelData armyHalf = LoadLevelForScene(4);
    EXPECT_FALSE(armyHalf.isDefault);
    EXPECT_EQ(armyHalf.army.l, 5);
    ASSERT_TRUE(armyHalf.gun);
    EXPECT_EQ(armyHalf.gun->targetYear, 1900);

    fs::remove(dir / "levels" / "default.json");
    EXPECT_THROW(LoadLevelForScene(3), LevelDataError);
    unsetenv("SALVO_CONTENT_DIR");
    fs::remove_all(dir);
}

}  // namespace
}  // namespace salvo
