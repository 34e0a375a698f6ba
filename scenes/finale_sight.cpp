/*
 * Tests with straight lines whether a finale's targets can be shot from its opening camera, and
 * keeps rows of props out of that view. FinaleSightFaults builds the view, turns the targets into
 * aim points, gathers the boxes that may hide them and reports the targets that are not in sight
 * for long enough. On the way it stores startView, sightDepth and sightReach in the level's sniper
 * entry. FixedSightBoxes reads startView and PropsNearFinale::LeaveOut reads all three, so the
 * check has to run before either of them is used.
 */
#include "scenes/finale_sight.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/entity.h"
#include "platform/input.h"
#include "platform/json_reader.h"
#include "platform/maths.h"
#include "platform/path.h"
#include "scenes/army_templates.h"
#include "scenes/finale_builders.h"
#include "scenes/finale_props.h"
#include "scenes/gun_templates.h"
#include "scenes/level_data.h"
#include "scenes/scenery_props.h"
#include "scenes/volley_templates.h"

namespace salvo {

namespace {

// A walking target is looked at every tenth of a second along its path, and at most this often
// along one trip there and back.
constexpr float kSampleSeconds = 0.1f;
// At a tenth of a second each, 3000 samples cover a trip of 300 s. On a longer trip the samples
// lie further apart in time, and Target::secondsPerSample grows to match.
constexpr int kMostSamples = 3000;
// Where a shot aims: the middle of the enemy's collider, and of the tank's (BuildFinaleEnemy,
// BuildTank).
constexpr float kEnemyAimHeight = 0.9f;
constexpr float kTankAimHeight = 0.8f;
// The most a prop's shapes reach from its foot, for each unit of its size (a tower 15 tall).
constexpr float kPropReachPerScale = 20.0f;

std::string Num(double v) {
    return JsonReader::Num(v);
}

// Rounds to the nearest tenth for messages: 9.46 becomes 94.6, then 95, then 9.5.
std::string Tenths(float v) {
    return Num(std::round(v * 10.0f) / 10.0f);
}

std::string Point(glm::vec3 p) {
    return "(" + Tenths(p.x) + ", " + Tenths(p.y) + ", " + Tenths(p.z) + ")";
}

const char* PropKindName(int kind) {
    // The kind is used directly as an index, so the names must keep the order of the prop kinds
    // and a new kind needs a name here.
    static const char* const kNames[] = {"tree",  "pine",  "palm",  "cactus", "rock",
                                         "fence", "house", "tower", "lamp",   "snowman"};
    return kNames[kind];
}

const char* FinaleName(FinaleKind kind) {
    switch (kind) {
        case FinaleKind::Sniper:
            return "sniper";
        case FinaleKind::Minigun:
            return "minigun";
        case FinaleKind::Commando:
            return "commando";
    }
    // Reached only by a value outside the cases above.
    return "sniper";
}

// The sniper collider's frame, which the finale's places are given in.
struct FinaleFrame {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    // Turns first and moves second, so p is measured along the frame's own axes. Swapping the two
    // would swing the frame's position round the world origin.
    glm::vec3 ToWorld(glm::vec3 p) const { return position + rotation * p; }
    glm::vec3 Up() const { return rotation * glm::vec3(0.0f, 1.0f, 0.0f); }
};

FinaleFrame FrameOf(const LevelData& level) {
    // Reads level.sniper without a test, so callers must first make sure the level has a finale,
    // as both callers here do.
    TrackPose pose = FinaleFloor(*level.track.road, level.sniper->place);
    return {pose.position, pose.rotation};
}

// A target the finale counts: where it aims from each sample of its path (one while it stands).
struct Target {
    std::string field;  // sniper.enemies[2]
    std::string what;   // enemy at (28, 6, 52)
    std::vector<glm::vec3> aims;
    // Multiplied by a count of samples to get time in sight. Walking replaces it with the real
    // spacing, which is seldom exactly a tenth.
    float secondsPerSample = kSampleSeconds;
    bool walks = false;
};

// The aim points along a walk there and back through `points` (world) at `speed`.
Target Walking(std::string field, std::string what, const std::vector<glm::vec3>& points, float speed,
               float aimHeight) {
    // The values follow the order of Target's fields, so reordering the struct means changing this
    // line and the lists in TargetsOf.
    Target t{std::move(field), std::move(what), {}, kSampleSeconds, true};
    std::shared_ptr<SplinePath> path = ThereAndBack(points);
    const float length = path->Length();
    // The length covers the way there and back. A length of 10 at speed 1.5 gives 10 / 0.15 =
    // 66.7, rounded up to 67 samples. The speed must be above zero, since it divides here and
    // below. A path of no length still gets one sample, so aims is not empty.
    int samples = std::clamp(static_cast<int>(std::ceil(length / (speed * kSampleSeconds))), 1, kMostSamples);
    // Rounding up or clamping changes the spacing, so it is worked out again from the count: 10 /
    // (67 * 1.5) is about 0.0995 s.
    t.secondsPerSample = length / (static_cast<float>(samples) * speed);
    for (int i = 0; i < samples; ++i) {
        // Stops one step short of the full length, because the end of the round trip is its start
        // and would be counted twice.
        PathFrame frame = path->FrameAt(length * static_cast<float>(i) / static_cast<float>(samples));
        t.aims.push_back(frame.position + frame.up * aimHeight);
    }
    // A trip cut down to one sample is judged as a standing target, by that sample alone.
    t.walks = samples > 1;
    return t;
}

std::vector<Target> TargetsOf(const LevelSniper& s, const FinaleFrame& frame) {
    std::vector<Target> targets;
    for (size_t i = 0; i < s.enemies.size(); ++i) {
        const LevelFinaleEnemy& e = s.enemies[i];
        std::string field = JsonReader::Index("sniper.enemies", i);
        std::string what = "enemy at " + Point(e.position);
        if (e.path.empty()) {
            // One aim point and the default for walks: this target has to be in sight from where
            // it stands.
            targets.push_back({field, what, {frame.ToWorld(e.position) + frame.Up() * kEnemyAimHeight}});
            continue;
        }
        // The walk begins at the enemy's own position, which its path does not need to repeat.
        // Sample 0 is therefore the place where the finale opens.
        std::vector<glm::vec3> walk{frame.ToWorld(e.position)};
        for (glm::vec3 p : e.path) walk.push_back(frame.ToWorld(p));
        targets.push_back(Walking(field, what, walk, e.speed, kEnemyAimHeight));
    }
    for (size_t i = 0; i < s.tanks.size(); ++i) {
        const LevelFinaleTank& t = s.tanks[i];
        std::vector<glm::vec3> path;
        for (glm::vec3 p : t.path) path.push_back(frame.ToWorld(p));
        // A tank has no position of its own. It starts at the first point of its path, so the path
        // must hold at least one point.
        targets.push_back(Walking(JsonReader::Index("sniper.tanks", i),
                                  "tank setting out from " + Point(t.path[0]), path, t.speed,
                                  kTankAimHeight));
    }
    if (s.commando)
        // The second wave runs to its places and stands there, upright in the world.
        for (size_t i = 0; i < s.commando->secondWave.size(); ++i) {
            glm::vec3 place = s.commando->secondWave[i];
            targets.push_back({JsonReader::Index("sniper.commando.secondWave", i),
                               "second-wave enemy at " + Point(place),
                               {frame.ToWorld(place) + glm::vec3(0.0f, kEnemyAimHeight, 0.0f)}});
        }
    return targets;
}

// How the rows of props that stand in the view are found: the view's frustum as far as the
// farthest target, and how far from the eye that frustum reaches.
float FrustumReach(const SightView& view, float depth) {
    const float tanY = Tan(glm::radians(view.fieldOfView) * 0.5f);
    const float tanX = tanY * kScreenWidth / kScreenHeight;
    // The distance to a far corner of the frustum, which is longer than its depth. With tanX 1 and
    // tanY 0.5, a depth of 20 reaches 20 * sqrt(2.25) = 30.
    return depth * std::sqrt(1.0f + tanX * tanX + tanY * tanY);
}

// The building parts of the finale, each named, in the world: cover while they stand.
std::vector<NamedSightBox> BuildingParts(const LevelSniper& s, const FinaleFrame& frame) {
    std::vector<NamedSightBox> parts;
    for (size_t b = 0; b < s.buildings.size(); ++b) {
        const LevelBuilding& building = s.buildings[b];
        const glm::quat yaw = EulerToQuat({0.0f, building.yaw, 0.0f});
        for (size_t k = 0; k < building.parts.size(); ++k) {
            const LevelBuildingPart& part = building.parts[k];
            // Still in the finale's frame: the part turns with its building before the building's
            // position is added. The message shows this place, in the coordinates of the level
            // file, while the box is put into the world.
            glm::vec3 at = building.position + yaw * part.position;
            SightBox box =
                SightBox::InFrame(glm::vec3(0.0f), part.size * 0.5f, frame.ToWorld(at), frame.rotation * yaw);
            std::string field =
                JsonReader::Index(JsonReader::Key(JsonReader::Index("sniper.buildings", b), "parts"), k);
            parts.push_back({box, field + " (a building part at " + Point(at) + ")"});
        }
    }
    return parts;
}

}  // namespace

std::vector<SightBox> PropSightBoxes(const LevelProp& prop, int seed, glm::vec3 position,
                                     glm::quat rotation) {
    // The look depends on the seed, so the boxes fit the drawn prop only if the caller passes the
    // seed it is drawn with.
    const PropLook look = LookOfProp(prop, seed);
    // The heading turns the prop about its own upright axis first, and the place's rotation then
    // leans the result with the road.
    const glm::quat turn = rotation * EulerToQuat({0.0f, look.heading, 0.0f});
    std::vector<SightBox> boxes;
    boxes.reserve(look.shapes.size());
    for (const PropShape& shape : look.shapes) {
        // A child shape has its own place and turn within the prop. Any other shape sits at the
        // prop's foot unturned, and its at and turn are not read.
        SightBox box = shape.child ? SightBox::OfMesh(shape.mesh, shape.size, shape.offset, shape.at,
                                                      EulerToQuat(shape.turn))
                                   : SightBox::OfMesh(shape.mesh, shape.size, shape.offset, glm::vec3(0.0f),
                                                      glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        boxes.push_back(box.Placed(position, turn));
    }
    return boxes;
}

std::vector<NamedSightBox> FixedSightBoxes(const LevelData& level, float reach) {
    std::vector<NamedSightBox> out;
    if (!level.sniper) return out;
    const LevelSniper& s = *level.sniper;
    const glm::vec3 eye = s.startView.eye;
    const SplinePath& road = *level.track.road;
    // Things farther than `reach` (and their own size) from the eye stand behind every target.
    auto add = [&](const SightBox& box, const std::string& what) {
        // Half the box's diagonal is taken off the distance, so a box that might reach in is kept.
        // With its centre 50 away and half sizes (3, 4, 0), it counts as 45 away.
        if (glm::length(box.centre - eye) - glm::length(box.half) <= reach) out.push_back({box, what});
    };
    auto along = [](const TrackPlace& p) { return Num(p.at) + " along the road"; };

    // Counts the props laid so far, a row adding all its places. A lone prop, a row of five and
    // another lone prop give the lone ones seeds 1 and 7.
    int seed = 0;
    for (size_t i = 0; i < level.scenery.props.size(); ++i) {
        const LevelProp& prop = level.scenery.props[i];
        const std::vector<float> places = PlacesAlong(prop);
        if (prop.every > 0.0f) {
            seed += static_cast<int>(places.size());
            continue;
        }
        ++seed;
        TrackPose pose = PoseAt(road, {places[0], prop.place.x});
        // Spares distant props the work of building their shapes. At scale 1.5 a prop may reach
        // 30, so one 60 away counts as 30 away. The seed has already been raised, so skipping here
        // does not shift the props that follow.
        if (glm::length(pose.position - eye) - kPropReachPerScale * prop.scale > reach) continue;
        std::string what = JsonReader::Index("scenery.props", i) + " (a " +
                           PropKindName(static_cast<int>(prop.kind)) + " at " + Num(prop.place.at) +
                           " along the road, " + Num(prop.place.x) + " to the side)";
        for (const SightBox& box : PropSightBoxes(prop, seed, pose.position, pose.rotation)) add(box, what);
    }
    for (size_t i = 0; i < level.gates.size(); ++i) {
        const LevelGate& gate = level.gates[i];
        TrackPose pose = PoseAt(road, gate.place);
        // A negative value brings its own minus, so the plus is added just above zero: 5 reads
        // "+5", -3 reads "-3".
        add(GateSightBox(gate.width).Placed(pose.position, pose.rotation),
            JsonReader::Index("gates", i) + " (a " + (gate.type == GateType::长度 ? "length" : "width") +
                " gate of " + (gate.value > 0 ? "+" : "") + std::to_string(gate.value) + " at " +
                along(gate.place) + ")");
    }
    for (size_t i = 0; i < level.boxes.size(); ++i) {
        TrackPose pose = PoseAt(road, level.boxes[i].place);
        add(CrateSightBox().Placed(pose.position, pose.rotation),
            JsonReader::Index("boxes", i) + " (a crate at " + along(level.boxes[i].place) + ")");
    }
    for (size_t i = 0; i < level.enemyGroups.size(); ++i) {
        const LevelEnemyGroup& group = level.enemyGroups[i];
        if (!group.tower) continue;
        TrackPose pose = PoseAt(road, group.place);
        add(TowerSightBox(group.tower->height).Placed(pose.position, pose.rotation),
            "the tower of " + JsonReader::Index("enemyGroups", i) + " (at " + along(group.place) + ")");
    }
    add(GroundSightBox(road), "the ground (the grass, at a height of " + Num(kGroundHeight) + ")");
    TrackPose finish = PoseAt(road, {level.finishAt, 0.0f});
    for (const SightBox& box : FinishArchSightBoxes(level.track.width))
        add(box.Placed(finish.position, finish.rotation), "finish (the arch of the finish line)");

    // The finale's own things: the rack the bullets jump into (on the collider, which leans with
    // the road), and the commando's sandbags.
    TrackPose collider = PoseAt(road, s.place);
    add(RackSightBox().Placed(collider.position, collider.rotation), "the bullet rack beside the road");
    FinaleFrame frame = FrameOf(level);
    if (s.commando) {
        // The offset is added in the finale's frame, before ToWorld, so it turns with the finale.
        glm::vec3 at = s.commando->cover + kCoverAhead;
        add(CoverSightBox().Placed(frame.ToWorld(at), frame.rotation),
            "the commando's sandbags at " + Point(at));
    }

    // The gun's road runs straight along +z from the finish line.
    if (level.gun) {
        const LevelGunHalf& gun = *level.gun;
        const glm::vec3 f = finish.position;
        const glm::quat upright(1.0f, 0.0f, 0.0f, 0.0f);
        // The track need not be centred on the finish line: from minX -4 to maxX 6 its middle lies
        // 1 to the side. Gates are placed from the finish point itself, pillars and end wall from
        // this middle.
        const float middle = f.x + (gun.track.minX + gun.track.maxX) * 0.5f;
        for (size_t i = 0; i < gun.gates.size(); ++i) {
            const LevelUpgradeGate& gate = gun.gates[i];
            float width = GateWidthBeside(gun.gates, gate, 5.0f, 1.0f, 1.6f);
            glm::vec3 at{f.x + gate.place.x, f.y, f.z + gate.place.at};
            add(UpgradeGateSightBox(width).Placed(at, upright),
                JsonReader::Index("gunRun.gates", i) + " (an upgrade gate at " + Num(gate.place.at) +
                    " past the finish line)");
        }
        const LevelPillars& run = gun.pillars;
        for (int i = 0; i < run.count; ++i) {
            // Pillars are evenly spaced from run.at: starting at 40 with spacing 10 they stand at
            // 40, 50 and 60, and messages number them from 1.
            float at = run.at + run.spacing * static_cast<float>(i);
            add(PillarSightBox(gun.track.width).Placed({middle, f.y, f.z + at}, upright),
                "gunRun.pillars (pillar " + std::to_string(i + 1) + ", at " + Num(at) +
                    " past the finish line)");
        }
        add(EndWallSightBox(gun.track.width).Placed({middle, f.y, f.z + run.EndAt()}, upright),
            "gunRun.pillars.endWall (at " + Num(run.EndAt()) + " past the finish line)");
    }
    return out;
}

std::vector<SightFault> FinaleSightFaults(LevelData& level) {
    std::vector<SightFault> faults;
    if (!level.sniper) return faults;
    LevelSniper& s = *level.sniper;
    const FinaleFrame frame = FrameOf(level);
    s.startView = SightView::Looking(frame.ToWorld(s.camera.position), frame.ToWorld(s.camera.lookAt),
                                     s.camera.fov, frame.Up());
    // Refers to the stored view, which has to be set by now: FixedSightBoxes below takes the eye
    // from the level, not from an argument.
    const SightView& view = s.startView;
    const std::vector<Target> targets = TargetsOf(s, frame);

    // How deep into the view the targets show, and how far from the eye they come.
    float depth = 0.0f, reach = 0.0f;
    for (const Target& t : targets)
        for (glm::vec3 aim : t.aims) {
            // Reach takes in every aim point, on the screen or not, while depth counts just those
            // that show on it.
            reach = std::max(reach, glm::length(aim - view.eye));
            glm::vec3 screen = view.ToScreen(aim);
            if (screen.z > 0.0f && screen.x >= 0.0f && screen.x <= kScreenWidth && screen.y >= 0.0f &&
                screen.y <= kScreenHeight)
                depth = std::max(depth, screen.z);
        }
    // A target's body reaches a little past its aim point.
    s.sightDepth = depth > 0.0f ? depth + 1.0f : 0.0f;
    s.sightReach = reach + 1.0f;

    // Only what may stand in the view nearer than the farthest target can hide one.
    std::vector<NamedSightBox> blockers;
    // Two sieves: FixedSightBoxes drops what is too far from the eye, then Misses drops what lies
    // outside the frustum. Fixed things go in ahead of building parts, and that order decides
    // which one is blamed below.
    for (NamedSightBox& b : FixedSightBoxes(level, FrustumReach(view, s.sightDepth)))
        if (!view.Misses(b.box, s.sightDepth)) blockers.push_back(std::move(b));
    for (NamedSightBox& b : BuildingParts(s, frame))
        if (!view.Misses(b.box, s.sightDepth)) blockers.push_back(std::move(b));

    for (const Target& t : targets) {
        // For each blocker, the number of samples it is blamed for.
        std::vector<int> hides(blockers.size(), 0);
        std::vector<bool> seen(t.aims.size(), false);
        for (size_t k = 0; k < t.aims.size(); ++k) {
            // A sample outside the play area counts as unseen but is blamed on no blocker.
            if (!InFinalePlayArea(view.ToScreen(t.aims[k]))) continue;
            int blocking = -1;
            // Stops at the first box that meets the line, so a sample hidden by several is charged
            // to the earliest in the list.
            for (size_t b = 0; b < blockers.size() && blocking < 0; ++b)
                if (SegmentMeets(blockers[b].box, view.eye, t.aims[k])) blocking = static_cast<int>(b);
            if (blocking >= 0)
                ++hides[static_cast<size_t>(blocking)];
            else
                seen[k] = true;
        }
        // In sight at the start is enough for any target, even if a walking one is hidden later.
        if (seen[0]) continue;
        // The longest stretch in sight along the trip there and back, which goes round again.
        size_t longest = 0, run = 0;
        for (size_t k = 0; k < 2 * seen.size() && longest < seen.size(); ++k) {
            // A hidden sample sets the run back to zero, so separate glimpses do not add up.
            run = seen[k % seen.size()] ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        const float seconds = static_cast<float>(longest) * t.secondsPerSample;
        // With samples of 0.0995 s, 21 in a row give 2.09 s and pass, while 20 give 1.99 s and
        // fail. The small tolerance keeps float rounding from failing a stretch of exactly 2 s.
        if (t.walks && seconds >= kFinaleSightSeconds - 1e-4f) continue;

        // Names the blocker that hid the most samples, the earlier one on a tie: counts of 3, 12
        // and 0 name the second. With no blockers the result is end(), which must be tested before
        // it is read.
        auto most = std::max_element(hides.begin(), hides.end());
        std::string why =
            most != hides.end() && *most > 0
                ? blockers[static_cast<size_t>(most - hides.begin())].what + " stands in the way"
                : "it stays outside the view (off the screen or under the HUD)";
        std::string reason = "the " + std::string(FinaleName(s.kind)) + " finale's " + t.what +
                             " cannot be seen from its camera";
        if (t.walks)
            reason += " at its start, nor for " + Num(kFinaleSightSeconds) + " s along its path (at most " +
                      Tenths(seconds) + " s)";
        faults.push_back({t.field, reason + ": " + why});
    }
    return faults;
}

void CheckFinaleSight(LevelData& level) {
    std::vector<SightFault> faults = FinaleSightFaults(level);
    // Reports just the first fault, in the order enemies, tanks, second wave. The view and
    // distances are already stored in the level when this throws.
    if (!faults.empty()) throw LevelDataError(level.file, faults[0].field, faults[0].reason);
}

// Keeps a reference, so the level must outlive this object. Its finale fields are read at each
// LeaveOut call, not here.
PropsNearFinale::PropsNearFinale(const LevelData& level) : _level(level) {}

bool PropsNearFinale::LeaveOut(const LevelProp& prop, int seed, glm::vec3 position, glm::quat rotation) {
    if (!_level.sniper) return false;
    const LevelSniper& s = *_level.sniper;
    // The larger of two distances: sightReach covers targets that walk off the opening screen,
    // FrustumReach the far corners of the view.
    const float near = std::max(s.sightReach, FrustumReach(s.startView, s.sightDepth));
    // Too far away to matter: the prop is built, but its boxes are not kept.
    if (glm::length(position - s.startView.eye) - kPropReachPerScale * prop.scale > near) return false;
    std::vector<SightBox> boxes = PropSightBoxes(prop, seed, position, rotation);
    // One shape in the view is enough to leave out the whole prop, and then none of its boxes are
    // kept.
    for (const SightBox& box : boxes)
        if (!s.startView.Misses(box, s.sightDepth)) return true;
    // Each call adds to kept, so asking twice about the same prop would store its boxes twice.
    kept.insert(kept.end(), boxes.begin(), boxes.end());
    return false;
}

}  // namespace salvo
