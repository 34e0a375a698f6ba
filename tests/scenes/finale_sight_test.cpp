// A finale's targets must be in sight from its camera: what the reading rejects, what the level
// builder leaves out of the view, and that the boxes the rule tests stand where the shapes are drawn.
#include "scenes/finale_sight.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/loop.h"
#include "platform/path.h"
#include "platform/render.h"
#include "scenes/army_templates.h"
#include "scenes/finale_builders.h"
#include "scenes/finale_props.h"
#include "scenes/gun_templates.h"
#include "scenes/level_data.h"
#include "scenes/scenery_props.h"
#include "scenes/volley_templates.h"

namespace salvo {
namespace {

using nlohmann::json;

// A straight road with a sniper finale at 100: the camera looks right and ahead, at one enemy that
// stands beside the road 24 further on.
json SightLevel() {
    return json::parse(R"({
        "army": {"w": 1, "l": 3, "moveSpeed": 8, "row": {"bullets": 4}},
        "track": {"points": [[0, 0, 0], [0, 0, 300]]},
        "finish": {"at": 280},
        "gunRun": {"track": {"length": 100}, "targetYear": 1700,
                   "pillars": {"at": 60, "count": 3, "valueDifference": 20, "endWall": {"health": 1000000}}},
        "scenery": {"props": [{"kind": "rock", "at": 10, "x": -9}]},
        "sniper": {"at": 100, "kind": "sniper", "targetKills": 1,
                   "camera": {"position": [0, 5, 0], "lookAt": [7, 1, 30]},
                   "enemies": [{"position": [8, 0, 24]}]}
    })");
}

struct SightCase {
    const char* name;
    std::function<void(json&)> change;
    const char* fault;  // the whole line; empty: the level is sound
};

void PrintTo(const SightCase& c, std::ostream* out) {
    *out << c.name;
}

class FinaleSightRule : public ::testing::TestWithParam<SightCase> {};

TEST_P(FinaleSightRule, RejectsATargetNoPlayerCanSee) {
    json level = SightLevel();
    GetParam().change(level);
    try {
        ParseLevelData(level.dump(), "level.json");
        EXPECT_STREQ(GetParam().fault, "") << "accepted";
    } catch (const LevelDataError& e) {
        EXPECT_STREQ(e.what(), GetParam().fault);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, FinaleSightRule,
    ::testing::Values(
        SightCase{"InTheOpen", [](json&) {}, ""},
        SightCase{
            "BehindAScenerytower",
            [](json& j) {
                j["scenery"]["props"].push_back(json::parse(R"({"kind": "tower", "at": 112, "x": 4.5})"));
            },
            "level.json: sniper.enemies[0]: the sniper finale's enemy at (8, 0, 24) cannot be seen from its "
            "camera: scenery.props[1] (a tower at 112 along the road, 4.5 to the side) stands in the way"},
        // A row of the same towers leaves out the ones in the view: the level needs no gap by hand.
        SightCase{"BehindARowOfTowers",
                  [](json& j) {
                      j["scenery"]["props"].push_back(
                          json::parse(R"({"kind": "tower", "at": 4, "x": 4.5, "every": 9, "to": 270})"));
                  },
                  ""},
        SightCase{
            "BehindAGate",
            [](json& j) {
                j["sniper"]["enemies"][0]["position"] = {1, 0, 26};
                j["gates"] = json::parse(R"([{"type": "length", "value": 2, "at": 118, "x": 0}])");
            },
            "level.json: sniper.enemies[0]: the sniper finale's enemy at (1, 0, 26) cannot be seen from its "
            "camera: gates[0] (a length gate of +2 at 118 along the road) stands in the way"},
        SightCase{
            "NeverLeavesItsCover",
            [](json& j) {
                j["sniper"]["buildings"] = json::parse(
                    R"([{"position": [6.7, 0, 20], "parts": [{"position": [0, 1.5, 0], "size": [3, 3, 1]}]}])");
            },
            "level.json: sniper.enemies[0]: the sniper finale's enemy at (8, 0, 24) cannot be seen from its "
            "camera: sniper.buildings[0].parts[0] (a building part at (6.7, 1.5, 20)) stands in the way"},
        // Out of cover for under a second of every trip: too short to aim at.
        SightCase{
            "PeeksOutOfItsCover",
            [](json& j) {
                j["sniper"]["enemies"][0]["path"] = {{10.5, 0, 24}};
                j["sniper"]["enemies"][0]["speed"] = 1.0;
                j["sniper"]["buildings"] = json::parse(
                    R"([{"position": [6.7, 0, 20], "parts": [{"position": [0, 1.5, 0], "size": [3, 3, 1]}]}])");
            },
            "level.json: sniper.enemies[0]: the sniper finale's enemy at (8, 0, 24) cannot be seen from its "
            "camera at its start, nor for 2 s along its path (at most 0.9 s): sniper.buildings[0].parts[0] "
            "(a building part at (6.7, 1.5, 20)) stands in the way"},
        SightCase{
            "WalksOutOfItsCover",
            [](json& j) {
                j["sniper"]["enemies"][0]["path"] = {{12, 0, 24}};
                j["sniper"]["enemies"][0]["speed"] = 1.0;
                j["sniper"]["buildings"] = json::parse(
                    R"([{"position": [6.7, 0, 20], "parts": [{"position": [0, 1.5, 0], "size": [3, 3, 1]}]}])");
            },
            ""},
        SightCase{
            "OutOfTheView",
            [](json& j) {
                j["sniper"]["enemies"][0]["position"] = {-12, 0, 10};
            },
            "level.json: sniper.enemies[0]: the sniper finale's enemy at (-12, 0, 10) cannot be seen from "
            "its camera: it stays outside the view (off the screen or under the HUD)"},
        // Where the road runs below the grass, the finale's floor does too.
        SightCase{
            "UnderTheGround",
            [](json& j) {
                j["track"]["points"] = json::parse("[[0, 0, 0], [0, 0, 40], [0, -3, 90], [0, -3, 300]]");
            },
            "level.json: sniper.enemies[0]: the sniper finale's enemy at (8, 0, 24) cannot be seen from its "
            "camera: the ground (the grass, at a height of -0.15) stands in the way"},
        SightCase{
            "ASecondWaveBehindACrate",
            [](json& j) {
                j["sniper"] = json::parse(R"({
                          "at": 100, "kind": "commando", "shotCapacity": 2,
                          "camera": {"position": [0, 3, 0], "lookAt": [0, 1, 30]},
                          "enemies": [{"position": [-2, 0, 24]}],
                          "commando": {"cover": [1, 0, -4], "firingPoint": [2, 0, -4], "spawn": [12, 0, 24],
                                       "secondWave": [[1, 0, 26]]}})");
                j["boxes"] = json::parse(R"([{"at": 116, "x": 0.8, "health": 5}])");
            },
            "level.json: sniper.commando.secondWave[0]: the commando finale's second-wave enemy at (1, 0, "
            "26) "
            "cannot be seen from its camera: boxes[0] (a crate at 116 along the road) stands in the way"}),
    [](const ::testing::TestParamInfo<SightCase>& param) { return std::string(param.param.name); });

class FinaleScenery : public ::testing::Test {
  protected:
    Engine engine;

    // Builds `build` in the scene and returns the entities it made at the scene's root.
    template <class Build>
    std::vector<Entity*> Make(Build build) {
        Engine::BuildScope scope(engine);
        build(engine.ActiveScene());
        return engine.ActiveScene().Roots();
    }
};

// The rows leave out every prop that would stand in the finale's view nearer than its target, and
// keep the others; the ones kept near the finale are known to its sight.
TEST_F(FinaleScenery, RowsLeaveTheFinalesViewClear) {
    json j = SightLevel();
    j["scenery"]["props"] = json::parse(R"([{"kind": "tower", "at": 4, "x": 4.5, "every": 9, "to": 270}])");
    LevelData level = ParseLevelData(j.dump(), "level.json");
    PropsNearFinale finale(level);
    Entity* scenery = nullptr;
    for (Entity* root :
         Make([&](Scene& s) { BuildSceneryProps(s, level.scenery, *level.track.road, &finale); }))
        if (root->Name() == "Scenery") scenery = root;
    ASSERT_NE(scenery, nullptr);
    std::vector<float> standing;
    for (Entity* tower : scenery->Children()) standing.push_back(tower->Position().z);
    auto stands = [&](float z) {
        return std::any_of(standing.begin(), standing.end(),
                           [z](float s) { return std::abs(s - z) < 0.01f; });
    };
    EXPECT_TRUE(stands(94.0f)) << "behind the camera";
    EXPECT_TRUE(stands(103.0f)) << "beside the camera, out of its view";
    EXPECT_FALSE(stands(112.0f)) << "between the camera and the enemy";
    EXPECT_FALSE(stands(121.0f)) << "beside the enemy, in the view";
    EXPECT_TRUE(stands(202.0f)) << "far behind the enemy";
    EXPECT_EQ(standing.size(), 30u - 2u);
    // The tower behind the camera is near enough to be in a turned view's way.
    EXPECT_FALSE(finale.kept.empty());
}

// Where the road climbs, the finale's scene keeps the road's heading but stands level: a tilted one
// would bury its far side in the hill.
TEST(FinaleFloor, StandsLevelWithTheRoadsHeading) {
    SplinePath road({{0, 0, 0}, {0, 0, 40}, {20, 10, 100}, {40, 10, 160}});
    const TrackPose pose = PoseAt(road, {70.0f, 0.0f}), floor = FinaleFloor(road, {70.0f, 0.0f});
    EXPECT_EQ(floor.position, pose.position);
    EXPECT_NEAR(glm::length(floor.rotation * glm::vec3(0, 1, 0) - glm::vec3(0, 1, 0)), 0.0f, 1e-5f);
    const glm::vec3 ahead = pose.rotation * glm::vec3(0, 0, 1), level = floor.rotation * glm::vec3(0, 0, 1);
    EXPECT_GT(ahead.y, 0.05f) << "the road climbs here";
    EXPECT_NEAR(glm::dot(glm::normalize(glm::vec2(ahead.x, ahead.z)), glm::vec2(level.x, level.z)), 1.0f,
                1e-5f);
}

// The boxes of a thing, given in its own frame, hold every shape drawn for it, and are little
// larger than what is drawn.
void ExpectBoxesHoldTheShapes(Entity& thing, const std::vector<SightBox>& boxes, float slack) {
    const glm::mat4 toThing = glm::inverse(thing.LocalToWorld());
    glm::vec3 lo(1e9f), hi(-1e9f), boxLo(1e9f), boxHi(-1e9f);
    for (MeshRenderer* mesh : thing.GetComponentsInChildren<MeshRenderer>(false)) {
        const glm::vec3 half =
            mesh->mesh == MeshKind::Capsule ? glm::vec3(0.5f, 1.0f, 0.5f) : glm::vec3(0.5f);
        const glm::mat4 model =
            toThing * glm::scale(glm::translate(mesh->GetEntity().LocalToWorld(), mesh->offset), mesh->size);
        for (int i = 0; i < 8; ++i) {
            glm::vec3 corner((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y,
                             (i & 4) ? half.z : -half.z);
            glm::vec3 p = glm::vec3(model * glm::vec4(corner, 1.0f));
            lo = glm::min(lo, p), hi = glm::max(hi, p);
            bool inside = false;
            for (const SightBox& box : boxes) {
                glm::vec3 local = glm::inverse(box.rotation) * (p - box.centre);
                inside = inside || glm::all(glm::lessThanEqual(glm::abs(local), box.half + 1e-3f));
            }
            EXPECT_TRUE(inside) << thing.Name() << ": a corner of " << mesh->GetEntity().Name() << " at "
                                << p.x << ", " << p.y << ", " << p.z << " is outside its sight boxes";
        }
    }
    for (const SightBox& box : boxes)
        for (int i = 0; i < 8; ++i) {
            glm::vec3 corner((i & 1) ? box.half.x : -box.half.x, (i & 2) ? box.half.y : -box.half.y,
                             (i & 4) ? box.half.z : -box.half.z);
            glm::vec3 p = box.centre + box.rotation * corner;
            boxLo = glm::min(boxLo, p), boxHi = glm::max(boxHi, p);
        }
    EXPECT_TRUE(glm::all(glm::lessThanEqual(lo - boxLo, glm::vec3(slack))) &&
                glm::all(glm::lessThanEqual(boxHi - hi, glm::vec3(slack))))
        << thing.Name() << ": the boxes are larger than what is drawn";
}

TEST_F(FinaleScenery, TheSightBoxesHoldWhatIsDrawn) {
    Engine::BuildScope scope(engine);
    Scene& s = engine.ActiveScene();
    LevelGate gate;
    ExpectBoxesHoldTheShapes(BuildGate(s, gate, 2.6f), {GateSightBox(2.6f)}, 0.1f);
    // The checks on the road are flat: only the arch stands in a view.
    ExpectBoxesHoldTheShapes(*BuildFinishLine(s, 7.0f).Find("Arch"), FinishArchSightBoxes(7.0f), 0.1f);
    ExpectBoxesHoldTheShapes(BuildShootableBox(s, 10), {CrateSightBox()}, 0.1f);
    LevelEnemyGroup group;
    group.tower = LevelTower{5.0f};
    Entity& post = BuildEnemyPost(s, group);
    ExpectBoxesHoldTheShapes(*post.Find("EnemiesGroup/Tower"), {TowerSightBox(5.0f)}, 0.1f);
    LevelUpgradeGate upgrade;
    ExpectBoxesHoldTheShapes(BuildUpgradeGate(s, upgrade, 4.9f), {UpgradeGateSightBox(4.9f)}, 0.15f);
    ExpectBoxesHoldTheShapes(BuildPillar(s, PillarElement::PillarType::Money, 11.0f, 0),
                             {PillarSightBox(11.0f)}, 0.1f);
    ExpectBoxesHoldTheShapes(BuildEndWall(s, 11.0f, 1000000), {EndWallSightBox(11.0f)}, 0.1f);
    ExpectBoxesHoldTheShapes(BuildCover(s, nullptr), {CoverSightBox()}, 0.05f);
}

// A prop's boxes are its shapes' own, one each, wherever and however it stands.
TEST_F(FinaleScenery, APropsBoxesAreItsShapes) {
    Engine::BuildScope scope(engine);
    Scene& s = engine.ActiveScene();
    const glm::vec3 at{3.0f, 1.0f, -7.0f};
    const glm::quat turn = EulerToQuat({0.0f, 35.0f, 0.0f});
    for (int kind = 0; kind <= static_cast<int>(LevelProp::Kind::Snowman); ++kind) {
        LevelProp prop;
        prop.kind = static_cast<LevelProp::Kind>(kind);
        prop.scale = 1.3f;
        Entity& e = BuildProp(s, prop, 7);
        e.SetLocalPosition(at);
        e.SetLocalRotation(turn * e.LocalRotation());
        std::vector<SightBox> boxes = PropSightBoxes(prop, 7, at, turn);
        std::vector<MeshRenderer*> meshes = e.GetComponentsInChildren<MeshRenderer>(false);
        ASSERT_EQ(boxes.size(), meshes.size()) << e.Name();
        ExpectBoxesHoldTheShapes(
            e,
            [&] {
                // In the prop's own frame, as the check above takes them.
                std::vector<SightBox> local;
                const glm::quat back = glm::inverse(e.Rotation());
                for (const SightBox& b : boxes)
                    local.push_back({back * (b.centre - e.Position()), back * b.rotation, b.half});
                return local;
            }(),
            1e-3f);
    }
}

}  // namespace
}  // namespace salvo
