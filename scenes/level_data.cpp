/*
 * Turns the JSON text of a level into a filled LevelData, with the faults of reading and parsing
 * thrown as LevelDataError naming file, field and reason. LevelForBuild is the way in for a scene:
 * it takes a level already parsed and held by CheckedLevel, or has LoadLevelForScene read one from
 * disk. ParseLevel reads the track first, because its length and width bound the places that
 * follow, then the lists, then runs the checks that need whole lists. A level without a gun half
 * borrows that of the default level.
 */
#include "scenes/level_data.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unordered_map>

#include "platform/json_reader.h"
#include "platform/path.h"
#include "platform/ui.h"
#include "scenes/finale_sight.h"
#include "scenes/level_checks.h"
#include "scenes/level_reader.h"

namespace salvo {

SALVO_DEFINE_KIND(CheckedLevel);

using nlohmann::json;

// The environment variable wins over the directory fixed at build time, and the relative "content"
// is the last resort. The environment is read on each call, so nothing is cached between two
// paths.
std::string ContentDir() {
    // An empty variable counts as unset; taken as it is, it would make the paths start at
    // "/levels".
    if (const char* dir = std::getenv("SALVO_CONTENT_DIR"); dir && *dir) return dir;
#ifdef SALVO_CONTENT_DIR
    return SALVO_CONTENT_DIR;
#else
    return "content";
#endif
}

namespace {

using level_file::Bounds;
using level_file::CheckApart;
using level_file::CheckDeadlyGatesReadable;
using level_file::CheckTrackKeepsApart;
using level_file::GatesRead;
using level_file::NarrowGatesOfARow;
using level_file::Place;
using level_file::Reader;
using level_file::ReadScenery;
using level_file::ReadSniper;

std::string Num(double v) {
    return JsonReader::Num(v);
}

// What a level may hold: enough for any level a person builds, and small enough that a broken
// or hostile file loads in a moment. Every list not named here takes JsonReader's default.
constexpr JsonLimits kLevelLimits{4u << 20, 32, 10000};
constexpr size_t kMaxTrackPoints = 10000;
// Compared with the sum of straight lines between the points, not with the length of the curve
// laid through them.
constexpr float kMaxTrackLength = 20000.0f;
constexpr size_t kMaxEnemiesInAGroup = 200;

// Counted over the groups together: ten groups of 200 reach 2000 and still pass, one enemy more
// fails.
constexpr size_t kMaxEnemies = 2000;
constexpr float kMinApart = 0.5f;
// Applied inside one group at a time, so enemies of two different groups are not measured against
// each other.
constexpr float kMinEnemiesApart = 0.3f;

// Declared here because ParseLevelData calls it before its body appears. Both unnamed namespace
// blocks are the same namespace within this source file, so the declaration and the later
// definition match.
LevelData ParseLevel(const std::string& text, const std::string& displayName);

// Rounds for the text of a message; the limit itself is compared with the unrounded value.
std::string OneDecimal(float v) {
    return Num(std::round(v * 10.0f) / 10.0f);
}

// The gun's half of a level: the straight track past the finish line and what stands on it.
LevelGunHalf ParseGunHalf(const Reader& r, const json& j) {
    using Type = ShooterGateElement::ShooterGateType;
    // Starts from the defaults of LevelGunHalf, and an optional field missing from the file leaves
    // its default standing. The order below matters: the track gives the bounds for the pillars,
    // and both must be known before gates and money can be placed.
    LevelGunHalf g;
    r.Object(j, "gunRun", {"track", "targetYear", "slidingVal", "gun", "gates", "money", "pillars"});

    const json& track =
        r.Object(r.Required(j, "gunRun", "track"), "gunRun.track", {"length", "width", "minX", "maxX"});
    LevelGunTrack& t = g.track;
    t.length = r.Number(r.Required(track, "gunRun.track", "length"), "gunRun.track.length", 20.0, 2000.0);
    if (const json* v = r.Optional(track, "width")) t.width = r.Number(*v, "gunRun.track.width", 4.0, 40.0);
    float half = t.width * 0.5f;
    // The default bounds are first pulled in to the track's own edges, so a narrow track that
    // names no bounds does not let the gun past them. With a width of 4 the half is 2, and a
    // default farther out than 2 becomes 2.
    t.minX = std::max(t.minX, -half);
    t.maxX = std::min(t.maxX, half);
    if (const json* v = r.Optional(track, "minX")) t.minX = r.Number(*v, "gunRun.track.minX", -half, 0.0);
    if (const json* v = r.Optional(track, "maxX")) t.maxX = r.Number(*v, "gunRun.track.maxX", 0.0, half);
    // The two ranges above each allow 0, so both bounds can pass alone and still leave no room
    // together. For example, -0.4 and 0.5 leave 0.9 and fail, while -0.5 and 0.5 leave exactly 1
    // and pass.
    if (t.maxX - t.minX < 1.0f)
        r.Fail("gunRun.track", "leaves the gun less than 1 unit between minX and maxX");

    g.targetYear = r.Int(r.Required(j, "gunRun", "targetYear"), "gunRun.targetYear", 0, 9999);
    if (const json* v = r.Optional(j, "slidingVal"))
        g.slidingVal = r.Number(*v, "gunRun.slidingVal", -10000.0, 10000.0);

    if (const json* gun = r.Optional(j, "gun")) {
        r.Object(*gun, "gunRun.gun", {"moveSpeed", "xSpeed", "bulletSpeed", "rotatable"});
        LevelGun& gn = g.gun;
        if (const json* v = r.Optional(*gun, "moveSpeed"))
            gn.moveSpeed = r.Number(*v, "gunRun.gun.moveSpeed", 0.5, 100.0);
        if (const json* v = r.Optional(*gun, "xSpeed"))
            gn.xSpeed = r.Number(*v, "gunRun.gun.xSpeed", 0.0, 1000.0);
        if (const json* v = r.Optional(*gun, "bulletSpeed"))
            gn.bulletSpeed = r.Number(*v, "gunRun.gun.bulletSpeed", 1.0, 500.0);
        if (const json* v = r.Optional(*gun, "rotatable")) gn.rotatable = r.Bool(*v, "gunRun.gun.rotatable");
    }

    // The pillar run first: gates and money stand before it.
    const json& pillars = r.Object(r.Required(j, "gunRun", "pillars"), "gunRun.pillars",
                                   {"at", "count", "spacing", "valueDifference", "prizes", "endWall"});
    LevelPillars& pr = g.pillars;
    pr.at = r.Number(r.Required(pillars, "gunRun.pillars", "at"), "gunRun.pillars.at", 10.0, t.length);
    pr.count = r.Int(r.Required(pillars, "gunRun.pillars", "count"), "gunRun.pillars.count", 0, 200);
    if (const json* v = r.Optional(pillars, "spacing"))
        pr.spacing = r.Number(*v, "gunRun.pillars.spacing", 1.0, 50.0);
    pr.valueDifference = r.Int(r.Required(pillars, "gunRun.pillars", "valueDifference"),
                               "gunRun.pillars.valueDifference", 0, 1000000);
    // A given list replaces the default prizes as a whole, hence the clear before reading. An
    // empty list is a fault and does not mean "keep the defaults"; leaving the key out does that.
    if (const json* prizes = r.Optional(pillars, "prizes")) {
        r.Array(*prizes, "gunRun.pillars.prizes");
        if (prizes->empty()) r.Fail("gunRun.pillars.prizes", "needs at least one prize");
        pr.prizes.clear();
        for (size_t i = 0; i < prizes->size(); ++i) {
            std::string p = Reader::Index("gunRun.pillars.prizes", i);
            using Prize = PillarElement::PillarType;
            pr.prizes.push_back(r.Choice<Prize>(
                (*prizes)[i], p,
                {{"money", Prize::Money}, {"weapon", Prize::Weapon}, {"rescue", Prize::Rescue}}));
        }
    }
    const json& wall =
        r.Object(r.Required(pillars, "gunRun.pillars", "endWall"), "gunRun.pillars.endWall", {"health"});
    const json& wallHealth = r.Required(wall, "gunRun.pillars.endWall", "health");
    // Read without a range so that the failure below can give the reason for the minimum, not just
    // the bounds.
    pr.endWallHealth = r.Int(wallHealth, "gunRun.pillars.endWall.health");
    if (pr.endWallHealth < kEndWallMinHealth)
        r.Fail("gunRun.pillars.endWall.health", std::to_string(pr.endWallHealth) +
                                                    " could be broken: the end wall needs at least " +
                                                    std::to_string(kEndWallMinHealth));
    // Asked only once the position, count and spacing of the pillars are filled in. A wall exactly
    // at the end of the track passes.
    if (pr.EndAt() > t.length)
        r.Fail("gunRun.pillars",
               "the end wall at " + Num(pr.EndAt()) + " stands beyond the gun's track of " + Num(t.length));

    // Shared by gates and money. On top of the track's bounds, a place must lie strictly before
    // the first pillar: with pillars at 100, a place at 100 fails and one at 99.5 passes. It
    // captures the track and pillars by reference, so both must be read before it is called.
    auto place = [&](const json& obj, const std::string& path) {
        TrackPlace p = Place(r, obj, path, t.length, t.minX, t.maxX);
        if (p.at >= pr.at)
            r.Fail(Reader::Key(path, "at"), Num(p.at) + " is at or beyond the first pillar at " + Num(pr.at));
        return p;
    };
    if (const json* gates = r.Optional(j, "gates")) {
        r.Array(*gates, "gunRun.gates");
        GatesRead read;
        for (size_t i = 0; i < gates->size(); ++i) {
            std::string p = Reader::Index("gunRun.gates", i);
            const json& gj = r.Object((*gates)[i], p, {"type", "value", "at", "x"});
            LevelUpgradeGate gate;
            // These words are the spelling that level files use, so changing one here makes files
            // that use it fail to load.
            gate.type = r.Choice<Type>(r.Required(gj, p, "type"), Reader::Key(p, "type"),
                                       {{"fireRate", Type::射速},
                                        {"range", Type::范围},
                                        {"durability", Type::耐用},
                                        {"damage", Type::伤害},
                                        {"split", Type::分裂}});
            if (const json* v = r.Optional(gj, "value"))
                gate.value = r.Int(*v, Reader::Key(p, "value"), 0, 100000);
            gate.place = place(gj, p);
            // Both distances must be too small at once for a gate to fail. Gates at 20 and 20.5
            // clash with x of 0 and 1.5, but stand side by side with x of 0 and 3.
            read.Add(r, p, "gunRun.gates", gate.place, 1.0f, 2.0f);
            g.gates.push_back(gate);
        }
    }
    if (const json* money = r.Optional(j, "money")) {
        r.Array(*money, "gunRun.money");
        for (size_t i = 0; i < money->size(); ++i) {
            std::string p = Reader::Index("gunRun.money", i);
            g.money.push_back(place(r.Object((*money)[i], p, {"at", "x"}), p));
        }
    }
    return g;
}

}  // namespace

// The index is padded to two digits: 3 gives level_03.json, 12 gives level_12.json and 123 gives
// level_123.json. The buffer has room for the longest int with its sign.
std::string LevelFilePath(int buildIndex) {
    char name[32];
    std::snprintf(name, sizeof name, "level_%02d.json", buildIndex);
    return ContentDir() + "/levels/" + name;
}

// Tests by opening the file for reading, so a file that exists but cannot be opened counts as
// absent. The contents are not looked at: a faulty file still gives true, and its fault shows when
// it is loaded.
bool HasLevelFile(int buildIndex) {
    return std::ifstream(LevelFilePath(buildIndex)).good();
}

// Messages name the file by displayName, or by its path when that is empty. A JsonError from
// reading the text is rethrown as LevelDataError here, and ParseLevelData does the same for faults
// in the content, so callers handle both alike.
LevelData LoadLevelData(const std::string& path, const std::string& displayName) {
    std::string name = displayName.empty() ? path : displayName;
    std::string text;
    try {
        text = ReadJsonText(path, name, kLevelLimits);
    } catch (const JsonError& e) {
        throw LevelDataError(e.File(), e.Field(), e.Reason());
    }
    return ParseLevelData(text, name);
}

LevelData ParseLevelData(const std::string& text, const std::string& displayName) {
    // Every fault of the file, whichever check finds it, is named with the file.
    try {
        return ParseLevel(text, displayName);
    } catch (const JsonError& e) {
        // A JsonError already knows its field and passes it on. The library's own exceptions below
        // do not, so they are reported with an empty field and the library's text as the reason.
        throw LevelDataError(e.File(), e.Field(), e.Reason());
    } catch (const json::exception& e) {
        throw LevelDataError(displayName, "", std::string("cannot be read as a level (") + e.what() + ")");
    }
}

namespace {

// The first fault throws, so a caller gets either a complete level or none. Later steps rely on
// earlier ones having passed: places need the road's bounds, and the finish line must be known
// before the lists are read.
LevelData ParseLevel(const std::string& text, const std::string& displayName) {
    Reader r(displayName);
    json root = ParseJson(text, displayName, kLevelLimits);

    LevelData data;
    // LoadLevelForScene takes an empty file name to mean that no level was loaded, so this must be
    // set for each parsed level.
    data.file = displayName;
    r.Object(root, "",
             {"name", "sky", "scenery", "army", "track", "gates", "money", "pickups", "boxes", "enemyGroups",
              "decorations", "finish", "gunRun", "sniper"});

    if (const json* name = r.Optional(root, "name")) data.name = r.String(*name, "name");
    if (const json* sky = r.Optional(root, "sky")) {
        r.Object(*sky, "sky", {"top", "bottom"});
        if (const json* top = r.Optional(*sky, "top")) data.skyTop = r.Color(*top, "sky.top");
        if (const json* bottom = r.Optional(*sky, "bottom")) data.skyBottom = r.Color(*bottom, "sky.bottom");
    }

    // The track first: every place along it is checked against its length and width.
    const json& track = r.Object(r.Required(root, "", "track"), "track", {"width", "points"});
    if (const json* width = r.Optional(track, "width"))
        data.track.width = r.Number(*width, "track.width", 2.0, 40.0);
    const json& points = r.Array(r.Required(track, "track", "points"), "track.points", kMaxTrackPoints);
    if (points.size() < 2)
        r.Fail("track.points", "needs at least 2 points, has " + std::to_string(points.size()));
    for (size_t i = 0; i < points.size(); ++i) {
        glm::vec3 p = r.Point(points[i], Reader::Index("track.points", i));
        // The first point has no predecessor, and the test for an empty list keeps back() from
        // being called on it. The distance is taken in all three dimensions, so a step of 0.6
        // straight up is far enough.
        if (!data.track.points.empty() && glm::length(p - data.track.points.back()) < 0.5f)
            r.Fail(Reader::Index("track.points", i), "is less than 0.5 from the point before it");
        data.track.points.push_back(p);
    }
    // Measured before the spline is built, so that an overlong road is refused before the costlier
    // work of the path and its fold check. Points (0,0,0), (0,0,30) and (40,0,30) add up to 30 +
    // 40 = 70.
    float polyline = 0.0f;
    for (size_t i = 1; i < data.track.points.size(); ++i)
        polyline += glm::length(data.track.points[i] - data.track.points[i - 1]);
    if (polyline > kMaxTrackLength)
        r.Fail("track.points", "the road is " + OneDecimal(polyline) + " long, more than the " +
                                   Num(kMaxTrackLength) + " a level may hold");
    auto road = std::make_shared<const SplinePath>(data.track.points);
    CheckTrackKeepsApart(r, *road, data.track.width);
    data.track.road = road;
    // The length comes from the spline, which can differ from the polyline above, so places are
    // measured along the path itself. A width of 8 gives a half width of 4, so x runs from -4 to
    // 4.
    Bounds bounds{road->Length(), data.track.width * 0.5f};
    if (const json* scenery = r.Optional(root, "scenery")) data.scenery = ReadScenery(r, *scenery, bounds);

    const json& army = r.Object(r.Required(root, "", "army"), "army",
                                {"w", "l", "moveSpeed", "xSpeed", "minX", "maxX", "row"});
    LevelArmy& a = data.army;
    a.w = r.Int(r.Required(army, "army", "w"), "army.w", 0, 1000);
    a.l = r.Int(r.Required(army, "army", "l"), "army.l", 1, 1000);
    a.moveSpeed = r.Number(r.Required(army, "army", "moveSpeed"), "army.moveSpeed", 0.1, 100.0);
    if (const json* v = r.Optional(army, "xSpeed")) a.xSpeed = r.Number(*v, "army.xSpeed", 0.0, 1000.0);
    if (const json* v = r.Optional(army, "minX")) a.minX = r.Number(*v, "army.minX", -bounds.halfWidth, 0.0);
    if (const json* v = r.Optional(army, "maxX")) a.maxX = r.Number(*v, "army.maxX", 0.0, bounds.halfWidth);
    const json& row = r.Object(r.Required(army, "army", "row"), "army.row",
                               {"bullets", "shown", "spacing", "followSpeed", "stoppingDist"});
    LevelRowTemplate& t = a.row;
    t.bullets = r.Int(r.Required(row, "army.row", "bullets"), "army.row.bullets", 1, 64);
    // The upper bound is the bullet count just read, so bullets has to come first.
    if (const json* v = r.Optional(row, "shown")) t.shown = r.Int(*v, "army.row.shown", 1, t.bullets);
    if (const json* v = r.Optional(row, "spacing")) t.spacing = r.Number(*v, "army.row.spacing", 0.05, 2.0);
    if (const json* v = r.Optional(row, "followSpeed"))
        t.followSpeed = r.Number(*v, "army.row.followSpeed", 0.1, 200.0);
    if (const json* v = r.Optional(row, "stoppingDist"))
        t.stoppingDist = r.Number(*v, "army.row.stoppingDist", 0.0, 10.0);
    // The bullets shown and the army's extra width share one row: with 10 bullets and 4 shown, w
    // may be up to 6, and 7 makes 11 and fails. This also catches a default for shown that exceeds
    // the bullets, since the range above is applied only to a value given in the file.
    if (t.shown + a.w > t.bullets)
        r.Fail("army.w", std::to_string(a.w) + " bullets beyond the row's " + std::to_string(t.shown) +
                             " shown do not fit its " + std::to_string(t.bullets));

    const json& finish = r.Object(r.Required(root, "", "finish"), "finish", {"at"});
    data.finishAt = r.Number(r.Required(finish, "finish", "at"), "finish.at", 0.0, bounds.length);
    // Kept apart from the range above so that a finish too near the start gets a message of its
    // own; exactly 10 passes.
    if (data.finishAt < 10.0f) r.Fail("finish.at", "must leave the army at least 10 units of track");
    // A place must lie strictly before the finish line, so one exactly on it fails. For an enemy
    // group this tests the group's place, not that of each enemy, and decorations are not put
    // through it, so they may stand past the line.
    auto beforeFinish = [&](const TrackPlace& p, const std::string& path) {
        if (p.at >= data.finishAt)
            r.Fail(Reader::Key(path, "at"),
                   Num(p.at) + " is at or beyond the finish line at " + Num(data.finishAt));
    };

    // Gives null for a missing key, so the caller skips the loop and the level's list stays empty.
    // A key that is present must hold an array, which may be empty.
    auto list = [&](const char* key) -> const json* {
        const json* j = r.Optional(root, key);
        if (j) r.Array(*j, key);
        return j;
    };

    if (const json* gates = list("gates")) {
        GatesRead read;
        for (size_t i = 0; i < gates->size(); ++i) {
            std::string p = Reader::Index("gates", i);
            const json& g = r.Object((*gates)[i], p, {"type", "value", "at", "x", "width"});
            LevelGate gate;
            gate.type = r.Choice<GateType>(r.Required(g, p, "type"), Reader::Key(p, "type"),
                                           {{"width", GateType::宽度}, {"length", GateType::长度}});
            gate.value = r.Int(r.Required(g, p, "value"), Reader::Key(p, "value"), -1000, 1000);
            gate.place = Place(r, g, p, bounds);
            // The comma makes both assignments one statement under the if, so widthGiven is set
            // only when the file names a width. NarrowGatesOfARow needs the difference, because it
            // fits the width of gates that have none of their own.
            if (const json* w = r.Optional(g, "width"))
                gate.width = r.Number(*w, Reader::Key(p, "width"), 1.2, bounds.halfWidth * 2.0f),
                gate.widthGiven = true;
            beforeFinish(gate.place, p);
            // Lets gates form a row but not sit on one another: two gates at 40 pass with x of -2
            // and 2, and fail with x of 0 and 0.8.
            read.Add(r, p, "gates", gate.place, 0.5f, 1.0f);
            data.gates.push_back(gate);
        }
    }

    // The key serves both to find the list and to name its items in messages. An item is stored
    // before its finish check, which does no harm because a failure discards the whole level.
    auto places = [&](const char* key, std::vector<TrackPlace>& out) {
        if (const json* items = list(key)) {
            for (size_t i = 0; i < items->size(); ++i) {
                std::string p = Reader::Index(key, i);
                const json& item = r.Object((*items)[i], p, {"at", "x"});
                out.push_back(Place(r, item, p, bounds));
                beforeFinish(out.back(), p);
            }
        }
    };
    places("money", data.money);
    places("pickups", data.pickups);

    if (const json* boxes = list("boxes")) {
        for (size_t i = 0; i < boxes->size(); ++i) {
            std::string p = Reader::Index("boxes", i);
            const json& b = r.Object((*boxes)[i], p, {"at", "x", "health"});
            LevelBox box;
            box.place = Place(r, b, p, bounds);
            box.health = r.Int(r.Required(b, p, "health"), Reader::Key(p, "health"), 1, 100000);
            beforeFinish(box.place, p);
            data.boxes.push_back(box);
        }
    }

    if (const json* groups = list("enemyGroups")) {
        for (size_t i = 0; i < groups->size(); ++i) {
            std::string p = Reader::Index("enemyGroups", i);
            const json& g = r.Object((*groups)[i], p, {"at", "x", "speed", "tower", "enemies"});
            LevelEnemyGroup group;
            group.place = Place(r, g, p, bounds);
            beforeFinish(group.place, p);
            group.speed = r.Number(r.Required(g, p, "speed"), Reader::Key(p, "speed"), 0.0, 50.0);
            // A tower written as null means the same as no tower, while an empty object gives a
            // tower of the default height.
            if (const json* tower = r.Optional(g, "tower"); tower && !tower->is_null()) {
                std::string tp = Reader::Key(p, "tower");
                r.Object(*tower, tp, {"height"});
                LevelTower tw;
                if (const json* h = r.Optional(*tower, "height"))
                    tw.height = r.Number(*h, Reader::Key(tp, "height"), 0.5, 30.0);
                group.tower = tw;
            }
            std::string ep = Reader::Key(p, "enemies");
            const json& enemies = r.Array(r.Required(g, p, "enemies"), ep, kMaxEnemiesInAGroup);
            if (enemies.empty()) r.Fail(ep, "needs at least one enemy");
            for (size_t k = 0; k < enemies.size(); ++k) {
                // The pair is an offset from the group's place, x across the road and y along it.
                // In a group at 50 with x 2, the enemy [1, -3] stands 3 from the middle and 47
                // along. The offset is what gets stored; the sums serve the checks, and standing
                // exactly on an edge passes.
                glm::vec2 e = r.Pair(enemies[k], Reader::Index(ep, k));
                // Each enemy stands on the road, wherever its group is placed.
                float side = group.place.x + e.x, along = group.place.at + e.y;
                if (std::abs(side) > bounds.halfWidth)
                    r.Fail(Reader::Index(ep, k), "stands " + Num(side) +
                                                     " from the middle of the road, off it (" +
                                                     Num(bounds.halfWidth) + " each way)");
                if (along < 0.0f || along > bounds.length)
                    r.Fail(Reader::Index(ep, k), "stands at " + Num(along) +
                                                     " along the road, off its ends (0 to " +
                                                     Num(bounds.length) + ")");
                group.enemies.push_back(e);
            }
            data.enemyGroups.push_back(group);
        }
    }

    if (const json* decorations = list("decorations")) {
        for (size_t i = 0; i < decorations->size(); ++i) {
            std::string p = Reader::Index("decorations", i);
            const json& d = r.Object((*decorations)[i], p, {"kind", "at", "x"});
            LevelDecoration decoration;
            decoration.kind = r.String(r.Required(d, p, "kind"), Reader::Key(p, "kind"));
            // The match is exact, including capitals and the space.
            if (decoration.kind != "Hump" && decoration.kind != "Half Sphere")
                r.Fail(Reader::Key(p, "kind"),
                       "must be \"Hump\" or \"Half Sphere\", not \"" + decoration.kind + "\"");
            decoration.place = Place(r, d, p, bounds);
            data.decorations.push_back(decoration);
        }
    }

    // Things of one kind heaped on one spot cost the physics a pair for every two of them.
    auto placesOf = [](const auto& items) {
        std::vector<TrackPlace> out;
        for (const auto& item : items) out.push_back(item.place);
        return out;
    };
    CheckApart(r, "money", data.money, kMinApart);
    CheckApart(r, "pickups", data.pickups, kMinApart);
    CheckApart(r, "boxes", placesOf(data.boxes), kMinApart);
    CheckApart(r, "enemyGroups", placesOf(data.enemyGroups), kMinApart);
    CheckApart(r, "decorations", placesOf(data.decorations), kMinApart);
    size_t enemies = 0;
    for (size_t i = 0; i < data.enemyGroups.size(); ++i) {
        std::vector<TrackPlace> stand;
        // The order is swapped because a TrackPlace holds the distance along the road first.
        // Offsets can stand in for real places here: the whole group is shifted by the same
        // amount, so the distances between its enemies do not change.
        for (glm::vec2 e : data.enemyGroups[i].enemies) stand.push_back({e.y, e.x});
        CheckApart(r, Reader::Key(Reader::Index("enemyGroups", i), "enemies"), stand, kMinEnemiesApart);
        enemies += stand.size();
        // Tested after each group, so the message names the group that crosses the limit.
        if (enemies > kMaxEnemies)
            r.Fail(Reader::Index("enemyGroups", i), "brings the enemies to more than the " +
                                                        std::to_string(kMaxEnemies) + " a level may hold");
    }
    // Has to wait until every gate is read, since a gate's width depends on its neighbours. Two
    // gates in one row at x -1.5 and 1.5 are 3 apart, so without widths of their own they end up a
    // little under 3 wide at most.
    NarrowGatesOfARow(r, data.gates);
    CheckDeadlyGatesReadable(r, data);
    // Without this key the gun half stays unset, which LoadLevelForScene sees and fills from the
    // default level.
    if (const json* gun = r.Optional(root, "gunRun")) data.gun = ParseGunHalf(r, *gun);

    if (const json* sniper = r.Optional(root, "sniper")) {
        data.sniper = ReadSniper(r, *sniper, bounds);
        beforeFinish(data.sniper->place, "sniper");
    }
    // Last: the sight of the finale's targets takes in everything that stands along the road.
    CheckFinaleSight(data);
    return data;
}

}  // namespace

std::string DefaultLevelFilePath() {
    return ContentDir() + "/levels/default.json";
}

// There are three ways out. A level file with a gun half is returned as it is; one without takes
// the gun half of the default level; with no file for the index, the default level is returned
// whole and marked isDefault. A level file with a fault throws and is not quietly replaced by the
// default.
LevelData LoadLevelForScene(int buildIndex) {
    LevelData level;
    if (HasLevelFile(buildIndex)) {
        level = LoadLevelData(LevelFilePath(buildIndex));
        if (level.gun) return level;
    }
    // Loaded even when just its gun half is wanted, so a fault anywhere in the default file also
    // stops a level that borrows from it.
    LevelData fallback = LoadLevelData(DefaultLevelFilePath());
    if (!fallback.gun) throw LevelDataError(DefaultLevelFilePath(), "gunRun", "is missing");
    // The name is still empty only if no level file was loaded above, because ParseLevel fills it
    // with the path.
    if (level.file.empty()) {
        fallback.isDefault = true;
        return fallback;
    }
    level.gun = fallback.gun;
    // The gun's road the level now takes may stand in its finale's view.
    if (level.sniper) CheckFinaleSight(level);
    return level;
}

// There is one slot: a level kept earlier is replaced, whatever its index.
void CheckedLevel::Keep(int buildIndex, LevelData level) {
    _buildIndex = buildIndex;
    _level = std::move(level);
}

// Hands the level over once. Asking for another index returns nothing and leaves the kept level in
// its place.
std::optional<LevelData> CheckedLevel::Take(int buildIndex) {
    if (!_level || _buildIndex != buildIndex) return std::nullopt;
    std::optional<LevelData> level = std::move(_level);
    // Moving from an optional leaves it holding a moved-from value, so without this reset a second
    // Take would return a hollow level in place of nothing.
    _level.reset();
    return level;
}

// The kept level spares a second read and parse of the same files. Since Take empties the slot,
// the next request for the same index goes back to disk unless a level has been kept again.
LevelData LevelForBuild(Engine& engine, int buildIndex) {
    if (auto* kept = engine.FindSubsystem<CheckedLevel>())
        if (std::optional<LevelData> level = kept->Take(buildIndex)) return std::move(*level);
    return LoadLevelForScene(buildIndex);
}

}  // namespace salvo
