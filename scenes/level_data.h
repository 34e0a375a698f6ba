// A level scene's content as data: the army, the track and what stands along it, read from
// content/levels/level_NN.json (NN = the scene's build index). The format is described in
// content/README.md.
//
// LoadLevelData rejects a malformed or inconsistent file with a LevelDataError whose message names
// the file, the field and the reason:
//   content/levels/level_02.json: gates[3].value: must be an integer
#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "army/gate_element.h"
#include "finales/sight_lines.h"
#include "gun/pillar_element.h"
#include "gun/shooter_gate_element.h"
#include "platform/json_reader.h"
#include "platform/loop.h"
#include "platform/path.h"

namespace salvo {

// A fault of a level file: the file, the field (or the line and column) and the reason.
class LevelDataError : public JsonError {
  public:
    using JsonError::JsonError;
};

// A place along the track: `at` units of distance from the start, `x` units to the side (positive
// to the right as the player sees it).
struct TrackPlace {
    float at = 0.0f;
    float x = 0.0f;
};

struct LevelRowTemplate {
    int bullets = 10;       // bullets in a row's list
    int shown = 1;          // how many of them the template shows (from the front)
    float spacing = 0.34f;  // between neighbouring bullets
    float followSpeed = 14.0f;
    float stoppingDist = 0.62f;
};

struct LevelArmy {
    int w = 0;
    int l = 1;
    float moveSpeed = 8.0f;
    float xSpeed = 20.0f;
    float minX = -2.3f;
    float maxX = 2.3f;
    LevelRowTemplate row;
};

struct LevelTrack {
    std::vector<glm::vec3> points;
    float width = 7.0f;
    // The curve through the points, measured once by the reading (which checks it) for the
    // scene that is built on it.
    std::shared_ptr<const SplinePath> road;
};

// How wide a gate stands when the file does not say: the half of the road it shares with another.
inline constexpr float kGateDefaultWidth = 3.0f;

struct LevelGate {
    TrackPlace place;
    GateType type = GateType::宽度;
    int value = 0;
    // Across the road: the file's `width`; without one, the default, narrowed where another gate of
    // its row stands closer, so that each keeps to its own part of the road.
    float width = kGateDefaultWidth;
    bool widthGiven = false;
};

// A length loss this large empties any army that takes it: the deadly trap of a level.
inline constexpr int kDeadlyLengthLoss = -20;
// A deadly gate must be readable this long ahead at the army's speed: nothing that hides it stands
// in its lane within that distance before it.
inline constexpr float kDeadlyGateSightSeconds = 3.0f;

// Something standing beside the road, drawn in code: a single one at its place, or a row of them
// from `at` to `to`, one every `every` units.
struct LevelProp {
    enum class Kind { Tree, Pine, Palm, Cactus, Rock, Fence, House, Tower, Lamp, Snowman };
    Kind kind = Kind::Tree;
    TrackPlace place;  // x beyond the road's edge
    float every = 0.0f;
    float to = 0.0f;
    float scale = 1.0f;
    std::optional<glm::vec4> color;  // the prop's main colour; each kind has its own by default
};

// What the level looks like: the road's colours, the crates' and the props beside it.
struct LevelScenery {
    std::string theme;  // the place a player would name: "desert", "snow", "night", ...
    glm::vec4 road{0.93f, 0.91f, 0.86f, 1.0f};
    glm::vec4 edges{0.55f, 0.72f, 0.95f, 1.0f};  // the road's edge lines
    glm::vec4 verge{0.80f, 0.78f, 0.70f, 1.0f};  // the strip beside the road
    glm::vec4 grass{0.62f, 0.84f, 0.58f, 1.0f};  // the ground
    glm::vec4 crates{0.78f, 0.56f, 0.31f, 1.0f};
    std::vector<LevelProp> props;
};

struct LevelBox {
    TrackPlace place;
    int health = 1;
};

struct LevelTower {
    float height = 4.0f;
};

struct LevelEnemyGroup {
    TrackPlace place;
    float speed = 1.5f;
    std::optional<LevelTower> tower;
    // Each enemy's place in the group's frame: x to the side, y forward.
    std::vector<glm::vec2> enemies;
};

struct LevelDecoration {
    TrackPlace place;
    std::string kind;  // "Hump" or "Half Sphere"
};

// The gun's half: a straight track that starts at the finish line and runs along the world's +z
// axis. Places on it are `at` units past the finish line and `x` units from its middle.
struct LevelGunTrack {
    float length = 160.0f;
    float width = 11.0f;
    float minX = -4.85f;
    float maxX = 4.85f;
};

struct LevelGun {
    float moveSpeed = 10.0f;
    float xSpeed = 30.0f;
    float bulletSpeed = 30.0f;
    bool rotatable = false;
};

struct LevelUpgradeGate {
    TrackPlace place;
    ShooterGateElement::ShooterGateType type = ShooterGateElement::ShooterGateType::射速;
    int value = 0;
};

// A run of `count` pillars, `spacing` apart from `at`, their health in steps of `valueDifference`
// every three; then the end wall, which no run can break.
struct LevelPillars {
    float at = 120.0f;
    int count = 9;
    float spacing = 3.5f;
    int valueDifference = 20;
    // Each pillar's prize in order, repeated along the run.
    std::vector<PillarElement::PillarType> prizes{PillarElement::PillarType::Money};
    int endWallHealth = 1000000;
    // Where the end wall stands.
    float EndAt() const { return at + spacing * static_cast<float>(count); }
};

struct LevelGunHalf {
    LevelGunTrack track;
    int targetYear = 1700;
    float slidingVal = 0.0f;
    LevelGun gun;
    std::vector<LevelUpgradeGate> gates;
    std::vector<TrackPlace> money;
    LevelPillars pillars;
};

// The least health an end wall may have: ten per bullet, so a hundred thousand hits.
inline constexpr int kEndWallMinHealth = 1000000;

// The shooting finale at a sniper collider. Places of the finale's scene are in the collider's
// frame: x to the right as the player sees it, y up, z further along the track.
enum class FinaleKind { Sniper, Minigun, Commando };

struct LevelFinaleCamera {
    glm::vec3 position{0.0f, 4.0f, 0.0f};
    glm::vec3 lookAt{0.0f, 2.0f, 30.0f};
    float fov = 60.0f;
    float zoomFov = 20.0f;    // the scoped shooters' view when zoomed in
    float zoomSpeed = 80.0f;  // degrees per second
    // The sniper's drag gain, or the minigun's pointer gain (degrees per axis unit).
    std::optional<float> rotationSpeed;
};

struct LevelFinaleEnemy {
    glm::vec3 position{0.0f};
    std::vector<glm::vec3> path;  // walked to and back, from `position`; empty: stands still
    float speed = 1.5f;
};

struct LevelFinaleTank {
    std::vector<glm::vec3> path;  // driven to and back
    float speed = 3.0f;
    bool rider = true;  // an enemy stands on it
};

struct LevelBuildingPart {
    glm::vec3 position{0.0f};  // in the building's frame
    glm::vec3 size{1.0f};
};

struct LevelBuilding {
    glm::vec3 position{0.0f};
    float yaw = 0.0f;
    std::vector<LevelBuildingPart> parts;
};

struct LevelCommando {
    glm::vec3 cover{0.0f};
    glm::vec3 firingPoint{0.0f};
    glm::vec3 spawn{0.0f};
    std::vector<glm::vec3> secondWave;
};

struct LevelSniper {
    TrackPlace place;
    FinaleKind kind = FinaleKind::Sniper;
    int targetKills = 1;   // sniper and minigun
    int shotCapacity = 1;  // commando
    LevelFinaleCamera camera;
    std::vector<LevelFinaleEnemy> enemies;
    std::vector<LevelFinaleTank> tanks;
    std::vector<LevelBuilding> buildings;
    std::optional<LevelCommando> commando;
    // Worked out by the reading (CheckFinaleSight): the camera's view as the finale opens, how far
    // along it rows of props stay clear (the farthest depth a target shows at), and how far from
    // the eye any target comes.
    SightView startView;
    float sightDepth = 0.0f;
    float sightReach = 0.0f;
};

struct LevelData {
    std::string file;  // as named in error messages
    std::string name;
    std::optional<glm::vec4> skyTop, skyBottom;
    LevelScenery scenery;
    LevelArmy army;
    LevelTrack track;
    std::vector<LevelGate> gates;
    std::vector<TrackPlace> money;
    std::vector<TrackPlace> pickups;
    std::vector<LevelBox> boxes;
    std::vector<LevelEnemyGroup> enemyGroups;
    std::vector<LevelDecoration> decorations;
    std::optional<LevelSniper> sniper;
    float finishAt = 0.0f;
    // The gun's half; a file without one plays the default level's.
    std::optional<LevelGunHalf> gun;
    // Read from the default level because the scene has no file of its own.
    bool isDefault = false;
};

// The game's content folder: $SALVO_CONTENT_DIR, or the one the build was made from.
std::string ContentDir();
// The file of a level scene: <content>/levels/level_NN.json.
std::string LevelFilePath(int buildIndex);
bool HasLevelFile(int buildIndex);
// The level played by a level scene without a file of its own: <content>/levels/default.json.
std::string DefaultLevelFilePath();
// The level of a scene: its own file, or else the default level (marked isDefault). A file without
// a gun half takes the default level's. Throws LevelDataError.
LevelData LoadLevelForScene(int buildIndex);

// The level a content check has just read for a scene, kept in the engine for the build of that
// scene that follows, so a load reads and measures its level once.
class CheckedLevel : public Subsystem {
  public:
    SALVO_KIND(CheckedLevel, Subsystem);
    void Keep(int buildIndex, LevelData level);
    // The level kept for the scene (once), or nothing when none was.
    std::optional<LevelData> Take(int buildIndex);

  private:
    int _buildIndex = -1;
    std::optional<LevelData> _level;
};
// The scene's level: the one its check kept in the engine, or else read now (LoadLevelForScene).
LevelData LevelForBuild(Engine& engine, int buildIndex);

// Reads and checks a level file; `displayName` is the name used in messages (the path when empty).
LevelData LoadLevelData(const std::string& path, const std::string& displayName = "");
// Parses and checks level text.
LevelData ParseLevelData(const std::string& text, const std::string& displayName);

}  // namespace salvo
