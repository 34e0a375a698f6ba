// Level 2 made longer for the benchmarks: its track laid end to end and everything along it
// repeated on every copy, written to a content folder of its own that the game is pointed at.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/path.h"
#include "scenes/level_data.h"

namespace salvo::bench {

using nlohmann::json;

constexpr int kLevel = 2;

inline glm::vec3 Vec(const json& j) {
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

// Level 2's file with its track laid `times` times end to end and everything along it repeated on
// every copy. Places are distances along the track: each copy's are moved by where the copy
// starts on the whole track.
inline json Repeated(const json& level, int times) {
    json out = level;
    const json& points = level["track"]["points"];
    glm::vec3 span = Vec(points.back()) - Vec(points.front());
    json all = json::array();
    for (int copy = 0; copy < times; ++copy)
        for (size_t i = copy == 0 ? 0 : 1; i < points.size(); ++i) {
            glm::vec3 p = Vec(points[i]) + span * static_cast<float>(copy);
            all.push_back({p.x, p.y, p.z});
        }
    out["track"]["points"] = all;
    std::vector<glm::vec3> whole;
    for (const json& p : all) whole.push_back(Vec(p));
    SplinePath path(whole);
    std::vector<float> starts;
    for (int copy = 0; copy < times; ++copy)
        starts.push_back(path.NearestDistance(Vec(points.front()) + span * static_cast<float>(copy)));
    for (const char* list : {"gates", "money", "pickups", "boxes", "enemyGroups", "decorations"}) {
        if (!level.contains(list)) continue;
        json repeated = json::array();
        for (float start : starts)
            for (json item : level[list]) {
                item["at"] = item["at"].get<float>() + start;
                repeated.push_back(item);
            }
        out[list] = repeated;
    }
    out["finish"]["at"] = level["finish"]["at"].get<float>() + starts.back();
    return out;
}

// Level 2's file as shipped.
inline const json& OriginalLevel() {
    static const json original = [] {
        std::ifstream in(LevelFilePath(kLevel));
        return json::parse(in);
    }();
    return original;
}

// Points the game's content at a folder whose level 2 is `level` (written once per tag).
inline void UseLevelContent(const std::string& tag, const json& level) {
    static std::map<std::string, std::string> folders;
    auto& folder = folders[tag];
    if (folder.empty()) {
        folder = (std::filesystem::temp_directory_path() /
                  ("salvo_level_bench_" + std::to_string(getpid()) + "_" + tag))
                     .string();
        std::filesystem::create_directories(folder + "/levels");
        std::ofstream(folder + "/levels/level_02.json") << level.dump(1);
    }
    setenv("SALVO_CONTENT_DIR", folder.c_str(), 1);
}

// Points the game's content at level 2 made `times` times as long.
inline void UseLevelOfSize(int times) {
    UseLevelContent("x" + std::to_string(times), Repeated(OriginalLevel(), times));
}

}  // namespace salvo::bench
