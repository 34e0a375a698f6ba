/*
 * Turns the `sniper` object of a level file into a LevelSniper and rejects a finale that could not
 * be played through. ReadSniper settles the kind first, because the kind decides which later
 * fields are required or refused, then reads the camera, enemies, tanks, buildings and commando
 * part in turn. The kill counts come last, since they are checked against the lists already read.
 * Fields that are absent keep the defaults of the structs, and each complaint goes through the
 * Reader's Fail with the path of the field at fault.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "scenes/level_reader.h"

namespace salvo::level_file {

namespace {

// Reads a list of at least `least` points, keeping the file's order. Each point is read under its
// own indexed path, so a bad one is reported by its position in the list. A `least` of 0 lets an
// empty list through.
std::vector<glm::vec3> Points(const Reader& r, const json& j, const std::string& path, size_t least) {
    r.Array(j, path);
    if (j.size() < least) r.Fail(path, "needs at least " + std::to_string(least) + " points");
    std::vector<glm::vec3> points;
    for (size_t i = 0; i < j.size(); ++i) points.push_back(r.Point(j[i], Reader::Index(path, i)));
    return points;
}

LevelFinaleCamera ReadFinaleCamera(const Reader& r, const json& j) {
    const std::string p = "sniper.camera";
    r.Object(j, p, {"position", "lookAt", "fov", "zoomFov", "zoomSpeed", "rotationSpeed"});
    LevelFinaleCamera c;
    c.position = r.Point(r.Required(j, p, "position"), Reader::Key(p, "position"));
    c.lookAt = r.Point(r.Required(j, p, "lookAt"), Reader::Key(p, "lookAt"));
    // The view direction comes from the difference of these two points, so they must not coincide
    // or nearly so.
    if (glm::length(c.lookAt - c.position) < 0.5f)
        r.Fail(Reader::Key(p, "lookAt"), "must be at least 0.5 from the camera's position");
    if (const json* v = r.Optional(j, "fov")) c.fov = r.Number(*v, Reader::Key(p, "fov"), 10.0, 120.0);
    if (const json* v = r.Optional(j, "zoomFov"))
        c.zoomFov = r.Number(*v, Reader::Key(p, "zoomFov"), 1.0, 120.0);
    // Checked after both optional reads, so defaults take part too: a file that gives only a fov
    // of 15 fails here, because the default zoomFov of 20 is not below it.
    if (c.zoomFov >= c.fov)
        r.Fail(Reader::Key(p, "zoomFov"),
               Reader::Num(c.zoomFov) + " must be below the fov of " + Reader::Num(c.fov));
    if (const json* v = r.Optional(j, "zoomSpeed"))
        c.zoomSpeed = r.Number(*v, Reader::Key(p, "zoomSpeed"), 1.0, 1000.0);
    // Without the field this stays empty instead of taking a number, so whoever uses the camera
    // can tell that the file gave none.
    if (const json* v = r.Optional(j, "rotationSpeed"))
        c.rotationSpeed = r.Number(*v, Reader::Key(p, "rotationSpeed"), 0.0, 100.0);
    return c;
}

}  // namespace

LevelSniper ReadSniper(const Reader& r, const json& j, const Bounds& bounds) {
    const std::string p = "sniper";
    r.Object(j, p,
             {"at", "x", "kind", "targetKills", "shotCapacity", "camera", "enemies", "tanks", "buildings",
              "commando"});
    LevelSniper s;
    s.place = Place(r, j, p, bounds);
    s.kind = r.Choice<FinaleKind>(r.Required(j, p, "kind"), "sniper.kind",
                                  {{"sniper", FinaleKind::Sniper},
                                   {"minigun", FinaleKind::Minigun},
                                   {"commando", FinaleKind::Commando}});
    bool commando = s.kind == FinaleKind::Commando;
    s.camera = ReadFinaleCamera(r, r.Required(j, p, "camera"));

    if (const json* list = r.Optional(j, "enemies")) {
        r.Array(*list, "sniper.enemies");
        for (size_t i = 0; i < list->size(); ++i) {
            std::string ep = Reader::Index("sniper.enemies", i);
            const json& e = r.Object((*list)[i], ep, {"position", "path", "speed"});
            LevelFinaleEnemy enemy;
            enemy.position = r.Point(r.Required(e, ep, "position"), Reader::Key(ep, "position"));
            // One point is enough, because the walk starts from `position`; without a path the
            // list stays empty and the enemy stands still.
            if (const json* path = r.Optional(e, "path"))
                enemy.path = Points(r, *path, Reader::Key(ep, "path"), 1);
            if (const json* v = r.Optional(e, "speed"))
                enemy.speed = r.Number(*v, Reader::Key(ep, "speed"), 0.1, 30.0);
            s.enemies.push_back(enemy);
        }
    }
    if (const json* list = r.Optional(j, "tanks")) {
        r.Array(*list, "sniper.tanks");
        // An empty list passes for a commando; only an actual tank is refused.
        if (commando && !list->empty()) r.Fail("sniper.tanks", "the commando cannot shoot tanks");
        for (size_t i = 0; i < list->size(); ++i) {
            std::string tp = Reader::Index("sniper.tanks", i);
            const json& t = r.Object((*list)[i], tp, {"path", "speed", "rider"});
            LevelFinaleTank tank;
            // A tank has no position of its own, so its path must supply both ends of the drive.
            tank.path = Points(r, r.Required(t, tp, "path"), Reader::Key(tp, "path"), 2);
            if (const json* v = r.Optional(t, "speed"))
                tank.speed = r.Number(*v, Reader::Key(tp, "speed"), 0.1, 30.0);
            if (const json* v = r.Optional(t, "rider")) tank.rider = r.Bool(*v, Reader::Key(tp, "rider"));
            s.tanks.push_back(tank);
        }
    }
    if (const json* list = r.Optional(j, "buildings")) {
        r.Array(*list, "sniper.buildings");
        for (size_t i = 0; i < list->size(); ++i) {
            std::string bp = Reader::Index("sniper.buildings", i);
            const json& b = r.Object((*list)[i], bp, {"position", "yaw", "parts"});
            LevelBuilding building;
            building.position = r.Point(r.Required(b, bp, "position"), Reader::Key(bp, "position"));
            if (const json* v = r.Optional(b, "yaw"))
                building.yaw = r.Number(*v, Reader::Key(bp, "yaw"), -360.0, 360.0);
            std::string pp = Reader::Key(bp, "parts");
            const json& parts = r.Array(r.Required(b, bp, "parts"), pp);
            if (parts.empty()) r.Fail(pp, "needs at least one part");
            for (size_t k = 0; k < parts.size(); ++k) {
                std::string kp = Reader::Index(pp, k);
                const json& part = r.Object(parts[k], kp, {"position", "size"});
                LevelBuildingPart bpart;
                bpart.position = r.Point(r.Required(part, kp, "position"), Reader::Key(kp, "position"));
                bpart.size = r.Point(r.Required(part, kp, "size"), Reader::Key(kp, "size"));
                // The comparison is signed, so zero and negative sides are refused along with very
                // thin ones.
                if (bpart.size.x < 0.05f || bpart.size.y < 0.05f || bpart.size.z < 0.05f)
                    r.Fail(Reader::Key(kp, "size"), "every side must be at least 0.05");
                building.parts.push_back(bpart);
            }
            s.buildings.push_back(building);
        }
    }

    const json* commandoJson = r.Optional(j, "commando");
    // Fails when exactly one of the two holds: a commando finale without its block, or a block in
    // another kind of finale. Past this check, a commando finale has a non-null commandoJson,
    // which the next block dereferences.
    if (commando != (commandoJson != nullptr))
        r.Fail("sniper.commando",
               commando ? "is missing (the commando's cover, firing point, spawn point and second wave)"
                        : "belongs to a commando finale only");
    if (commando) {
        const std::string cp = "sniper.commando";
        r.Object(*commandoJson, cp, {"cover", "firingPoint", "spawn", "secondWave"});
        LevelCommando c;
        c.cover = r.Point(r.Required(*commandoJson, cp, "cover"), cp + ".cover");
        c.firingPoint = r.Point(r.Required(*commandoJson, cp, "firingPoint"), cp + ".firingPoint");
        c.spawn = r.Point(r.Required(*commandoJson, cp, "spawn"), cp + ".spawn");
        // The second wave may be left out or empty; it then adds nothing to the kills counted
        // below.
        if (const json* wave = r.Optional(*commandoJson, "secondWave"))
            c.secondWave = Points(r, *wave, cp + ".secondWave", 0);
        // Must be stored before the kill check, which reads the second wave's size from
        // s.commando.
        s.commando = c;
    }

    // The kills asked for must be there to make, or the finale would never end.
    const json* kills = r.Optional(j, "targetKills");
    const json* shots = r.Optional(j, "shotCapacity");
    if (commando) {
        if (kills) r.Fail("sniper.targetKills", "a commando finale counts shotCapacity instead");
        if (!shots) r.Fail("sniper.shotCapacity", "is missing");
        s.shotCapacity = r.Int(*shots, "sniper.shotCapacity", 1, 1000);
        int first = static_cast<int>(s.enemies.size());
        int second = static_cast<int>(s.commando->secondWave.size());
        // The second wave comes at half the capacity, rounded down. With a shotCapacity of 5 it
        // comes at 2 kills, so the first enemies must number at least 2; with 2 of them and 3 in
        // the wave, exactly 5 can be reached.
        int half = s.shotCapacity / 2;
        if (half >= 1 && first < half)
            r.Fail("sniper.enemies", std::to_string(first) +
                                         " enemies cannot bring the second wave, which comes at " +
                                         std::to_string(half) + " kills");
        // With a shotCapacity of 1 the half is 0 and the second wave is not counted, so a first
        // enemy must be there to make the single kill.
        int reachable = first + (half >= 1 ? second : 0);
        if (reachable < s.shotCapacity)
            r.Fail("sniper.shotCapacity", std::to_string(s.shotCapacity) + " kills, but only " +
                                              std::to_string(reachable) + " enemies come");
    } else {
        if (shots) r.Fail("sniper.shotCapacity", "belongs to a commando finale; this one counts targetKills");
        if (!kills) r.Fail("sniper.targetKills", "is missing");
        // Each tank counts as one target, with or without a rider: 3 enemies and 2 tanks allow a
        // targetKills of up to 5.
        int targets = static_cast<int>(s.enemies.size() + s.tanks.size());
        s.targetKills = r.Int(*kills, "sniper.targetKills", 1, 1000);
        if (s.targetKills > targets)
            r.Fail("sniper.targetKills", std::to_string(s.targetKills) + " kills, but only " +
                                             std::to_string(targets) + " enemies and tanks stand there");
    }
    return s;
}

}  // namespace salvo::level_file
