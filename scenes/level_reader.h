// The level file's reader, shared by the parts of the level format read in their own files: the
// strict JSON reader with the level's own kinds of value, places along the track, and the
// shooting finale's entry.
#pragma once

#include <glm/glm.hpp>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "platform/json_reader.h"
#include "platform/ui.h"
#include "scenes/level_data.h"

namespace salvo::level_file {

using nlohmann::json;

// The level's reader: the strict JSON reader with the level's own kinds of value.
class Reader : public JsonReader {
  public:
    using JsonReader::JsonReader;

    float Number(const json& j, const std::string& path, double min = -1e6, double max = 1e6) const {
        return static_cast<float>(JsonReader::Number(j, path, min, max));
    }

    glm::vec4 Color(const json& j, const std::string& path) const {
        glm::vec4 c;
        if (!j.is_string() || !ParseHexColor(j.get<std::string>(), c))
            Fail(path, "must be a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
        return c;
    }

    glm::vec3 Point(const json& j, const std::string& path) const {
        if (!j.is_array() || j.size() != 3) Fail(path, "must be a point [x, y, z]");
        return {Number(j[0], Index(path, 0)), Number(j[1], Index(path, 1)), Number(j[2], Index(path, 2))};
    }

    glm::vec2 Pair(const json& j, const std::string& path) const {
        if (!j.is_array() || j.size() != 2) Fail(path, "must be a pair [x, y]");
        return {Number(j[0], Index(path, 0)), Number(j[1], Index(path, 1))};
    }

    // A string that must name one of `choices`: the value it names. Otherwise the failure lists
    // the names: must be "a", "b" or "c", not "d".
    template <class T>
    T Choice(const json& j, const std::string& path,
             std::initializer_list<std::pair<const char*, T>> choices) const {
        const std::string name = String(j, path);
        for (const auto& [key, value] : choices)
            if (name == key) return value;
        std::string names;
        size_t i = 0;
        for (const auto& choice : choices) {
            if (i > 0) names += i + 1 == choices.size() ? " or " : ", ";
            names += std::string("\"") + choice.first + "\"";
            ++i;
        }
        Fail(path, "must be " + names + ", not \"" + name + "\"");
    }
};

// The track's length and half its width: what every place along it is checked against.
struct Bounds {
    float length;
    float halfWidth;
};

// A place on a track of `length`, no further to the side than `minX` and `maxX`.
inline TrackPlace Place(const Reader& r, const json& obj, const std::string& path, float length, float minX,
                        float maxX) {
    TrackPlace p;
    p.at = r.Number(r.Required(obj, path, "at"), Reader::Key(path, "at"), 0.0, length);
    if (const json* x = r.Optional(obj, "x")) p.x = r.Number(*x, Reader::Key(path, "x"), minX, maxX);
    return p;
}

inline TrackPlace Place(const Reader& r, const json& obj, const std::string& path, const Bounds& bounds) {
    return Place(r, obj, path, bounds.length, -bounds.halfWidth, bounds.halfWidth);
}

// The `scenery` entry: the theme, the road's colours and the props beside the road.
LevelScenery ReadScenery(const Reader& r, const json& j, const Bounds& bounds);

// The `sniper` entry: the sniper collider's place and its shooting finale.
LevelSniper ReadSniper(const Reader& r, const json& j, const Bounds& bounds);

}  // namespace salvo::level_file
