// The level file's `scenery` entry: the theme, the road's colours and the props beside the road.
#include <cmath>

#include "scenes/level_reader.h"

namespace salvo::level_file {

namespace {

// How far from the road's middle a prop may stand: beyond the road, within sight of it.
constexpr float kPropFarthest = 80.0f;
// Added to half the road's width on both sides: with a half width of 4, x = 4.5 and x = -4.5 pass
// while 4.4 is refused.
constexpr float kPropClearOfRoad = 0.5f;
// A row of props holds at most this many: enough for any road, few enough to draw.
constexpr int kMostPropsInARow = 400;

}  // namespace

// Starts from the defaults of LevelScenery and overwrites only what the entry gives, so a level
// may name just the parts it changes. A new key must also go into the list passed to Object.
LevelScenery ReadScenery(const Reader& r, const json& j, const Bounds& bounds) {
    LevelScenery s;
    r.Object(j, "scenery", {"theme", "road", "edges", "verge", "grass", "crates", "props"});
    if (const json* v = r.Optional(j, "theme")) s.theme = r.String(*v, "scenery.theme");
    // A missing key leaves `out` as it was, so the default colour stands. The key serves both for
    // the lookup and for the path that a failure names.
    auto color = [&](const char* key, glm::vec4& out) {
        if (const json* v = r.Optional(j, key)) out = r.Color(*v, Reader::Key("scenery", key));
    };
    color("road", s.road);
    color("edges", s.edges);
    color("verge", s.verge);
    color("grass", s.grass);
    color("crates", s.crates);
    if (const json* props = r.Optional(j, "props")) {
        r.Array(*props, "scenery.props");
        for (size_t i = 0; i < props->size(); ++i) {
            std::string p = Reader::Index("scenery.props", i);
            const json& pj = r.Object((*props)[i], p, {"kind", "at", "x", "every", "to", "scale", "color"});
            LevelProp prop;
            using K = LevelProp::Kind;
            prop.kind = r.Choice<K>(r.Required(pj, p, "kind"), Reader::Key(p, "kind"),
                                    {{"tree", K::Tree},
                                     {"pine", K::Pine},
                                     {"palm", K::Palm},
                                     {"cactus", K::Cactus},
                                     {"rock", K::Rock},
                                     {"fence", K::Fence},
                                     {"house", K::House},
                                     {"tower", K::Tower},
                                     {"lamp", K::Lamp},
                                     {"snowman", K::Snowman}});
            prop.place.at = r.Number(r.Required(pj, p, "at"), Reader::Key(p, "at"), 0.0, bounds.length);
            std::string xp = Reader::Key(p, "x");
            // This range only caps the distance to either side. The strip around the road itself
            // is cut out by the next check, which takes the absolute value so that left and right
            // follow one rule.
            prop.place.x = r.Number(r.Required(pj, p, "x"), xp, -kPropFarthest, kPropFarthest);
            if (std::abs(prop.place.x) < bounds.halfWidth + kPropClearOfRoad)
                r.Fail(xp, "stands on the road: a prop stands at least " +
                               Reader::Num(bounds.halfWidth + kPropClearOfRoad) + " from its middle");
            if (const json* v = r.Optional(pj, "scale")) prop.scale = r.Number(*v, Reader::Key(p, "scale"), 0.2, 5.0);
            if (const json* v = r.Optional(pj, "color")) prop.color = r.Color(*v, Reader::Key(p, "color"));
            const json* every = r.Optional(pj, "every");
            const json* to = r.Optional(pj, "to");
            // True when just one of the two is given. Past this check a non-null `every` also
            // means a non-null `to`, which is why `to` is read below without a check of its own.
            if ((every == nullptr) != (to == nullptr))
                r.Fail(p, "a row of props needs both \"every\" and \"to\"");
            if (every) {
                prop.every = r.Number(*every, Reader::Key(p, "every"), 1.0, 1000.0);
                // The lower limit is the prop's own `at`, so a row cannot run backwards and the
                // span divided below is never negative.
                prop.to = r.Number(*to, Reader::Key(p, "to"), prop.place.at, bounds.length);
                // Counts the steps, one fewer than the props, hence >= and not >. From 0 with
                // `every` 1, a `to` of 399 makes 399 steps and 400 props and passes; a `to` of 400
                // is refused. The minimum of 1 for `every` rules out a division by zero.
                if ((prop.to - prop.place.at) / prop.every >= kMostPropsInARow)
                    r.Fail(p, "a row of more than " + std::to_string(kMostPropsInARow) + " props");
            }
            s.props.push_back(prop);
        }
    }
    return s;
}

}  // namespace salvo::level_file
