/*
 * Checks the places and the road's path of a level and reports faults through the reader, naming
 * list items by their index. Several checks go through a list in order along the road by way of
 * sorted indices, so a place meets just those near it while the list itself keeps its order for
 * the messages. NarrowGatesOfARow also sets the gates' widths; CheckDeadlyGatesReadable uses those
 * widths and so belongs after it. GatesRead checks while places are being added, each against
 * those before it.
 */
#include "scenes/level_checks.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/json_reader.h"

namespace salvo::level_file {

namespace {

std::string Num(double v) {
    return JsonReader::Num(v);
}

std::string OneDecimal(float v) {
    return Num(std::round(v * 10.0f) / 10.0f);
}

// Places of a list in order along the road, for the checks that look only at the places within
// a stretch of it.
class PlacesInOrder {
  public:
    explicit PlacesInOrder(const std::vector<TrackPlace>& places) : _places(places), _order(places.size()) {
        for (size_t i = 0; i < _order.size(); ++i) _order[i] = i;
        std::stable_sort(_order.begin(), _order.end(),
                         [&](size_t a, size_t b) { return _places[a].at < _places[b].at; });
    }
    // The first place in the list's own order, of those from about `from` to about `to` along
    // the road, that `test` takes; the list's size when none does. The stretch is taken a unit
    // wider each way: `test` decides.
    template <class Test>
    size_t First(float from, float to, const Test& test) const {
        auto begin = std::lower_bound(_order.begin(), _order.end(), from - 1.0f,
                                      [&](size_t i, float at) { return _places[i].at < at; });
        // The whole stretch is walked, since the first along the road need not be the first in the
        // list: with item 5 at 10 and item 2 at 12, both taken by the test, the answer is 2.
        size_t first = _places.size();
        for (auto it = begin; it != _order.end() && _places[*it].at <= to + 1.0f; ++it)
            if (*it < first && test(*it)) first = *it;
        return first;
    }

  private:
    // A reference, not a copy: the list must outlive this object and stay unchanged, as the order
    // was sorted from it.
    const std::vector<TrackPlace>& _places;
    std::vector<size_t> _order;
};

}  // namespace

void CheckApart(const Reader& r, const std::string& list, const std::vector<TrackPlace>& places,
                float minApart) {
    std::vector<size_t> order(places.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return places[a].at < places[b].at; });
    for (size_t k = 1; k < order.size(); ++k) {
        const TrackPlace& p = places[order[k]];
        // Going back along the road the gap never shrinks, so the first place minApart or more
        // behind ends the search. The distance below also counts sideways: 1 along and 1.8 across
        // make 2.06, enough for a minApart of 2.
        for (size_t m = k; m-- > 0 && p.at - places[order[m]].at < minApart;) {
            const TrackPlace& q = places[order[m]];
            if (glm::length(glm::vec2(p.at - q.at, p.x - q.x)) < minApart) {
                size_t later = std::max(order[k], order[m]), earlier = std::min(order[k], order[m]);
                r.Fail(Reader::Index(list, later), "is less than " + Num(minApart) + " from " +
                                                       Reader::Index(list, earlier) +
                                                       "; things of one kind stand apart");
            }
        }
    }
}

void NarrowGatesOfARow(const Reader& r, std::vector<LevelGate>& gates) {
    constexpr float kBeside = 0.5f;
    auto beside = [](const LevelGate& a, const LevelGate& b) {
        return std::abs(a.place.at - b.place.at) < kBeside;
    };
    // Along the road, the gates beside one another are neighbours in this order.
    std::vector<size_t> order(gates.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return gates[a].place.at < gates[b].place.at; });
    // Calls visit(i, k) for every two gates beside each other, each way round.
    auto forEachBeside = [&](auto visit) {
        for (size_t n = 0; n < order.size(); ++n) {
            const LevelGate& gate = gates[order[n]];
            for (size_t m = n; m-- > 0 && gate.place.at - gates[order[m]].place.at < kBeside;)
                if (beside(gate, gates[order[m]])) visit(order[n], order[m]), visit(order[m], order[n]);
        }
    };
    std::vector<float> widths(gates.size());
    for (size_t i = 0; i < gates.size(); ++i) widths[i] = gates[i].width;
    // A gate without a given width shrinks to 0.1 less than the sideways distance to its nearest
    // neighbour in the row: gates at x -1.5 and 1.5 may be at most 2.9 wide.
    forEachBeside([&](size_t i, size_t k) {
        if (!gates[i].widthGiven)
            widths[i] = std::min(widths[i], std::abs(gates[k].place.x - gates[i].place.x) - 0.1f);
    });
    // The floor of 1.2 also lifts given widths, and can bring an overlap back: two gates 1.0 apart
    // shrink to 0.9, are raised to 1.2 and then fail the check below.
    for (size_t i = 0; i < gates.size(); ++i) gates[i].width = std::max(widths[i], 1.2f);
    // The first gate in the file that overlaps one before it, and the first of those.
    std::pair<size_t, size_t> overlap{gates.size(), gates.size()};
    forEachBeside([&](size_t i, size_t k) {
        // Each pair is visited both ways round, and k < i keeps one. The visits follow the road,
        // so the smallest pair is kept to name the earliest gate in the list. The 1e-3 lets gates
        // that just touch pass despite rounding.
        if (k < i &&
            std::abs(gates[i].place.x - gates[k].place.x) < (gates[i].width + gates[k].width) * 0.5f - 1e-3f)
            overlap = std::min(overlap, std::make_pair(i, k));
    });
    if (overlap.first < gates.size()) {
        auto [i, k] = overlap;
        r.Fail(Reader::Index("gates", i), "overlaps " + Reader::Index("gates", k) + " beside it (" +
                                              OneDecimal(gates[i].width) + " and " +
                                              OneDecimal(gates[k].width) + " wide)");
    }
}

void CheckDeadlyGatesReadable(const Reader& r, const LevelData& level) {
    constexpr float kCrateHalf = 1.2f;
    constexpr float kTowerHalf = 1.55f;
    const glm::vec4 gateRed = GateElement{}.red;
    const glm::vec3 crates(level.scenery.crates);
    bool deadlyGates = false;
    const float sight = kDeadlyGateSightSeconds * level.army.moveSpeed;
    // The crates and the towers in order along the road: a gate looks only at those before it
    // within its sight.
    std::vector<TrackPlace> boxes, towers;
    std::vector<size_t> towerGroups;
    for (const LevelBox& box : level.boxes) boxes.push_back(box.place);
    for (size_t k = 0; k < level.enemyGroups.size(); ++k)
        if (level.enemyGroups[k].tower)
            towers.push_back(level.enemyGroups[k].place), towerGroups.push_back(k);
    const PlacesInOrder boxesAlong(boxes), towersAlong(towers);
    for (size_t i = 0; i < level.gates.size(); ++i) {
        const LevelGate& gate = level.gates[i];
        if (gate.type != GateType::长度 || gate.value > kDeadlyLengthLoss) continue;
        deadlyGates = true;
        auto hides = [&](const TrackPlace& p, float half) {
            float ahead = gate.place.at - p.at;
            // A thing hides the gate when it stands no more than the sight distance before it and
            // overlaps it sideways: for a gate 3 wide and a crate's half width of 1.2, closer than
            // 2.7 across.
            return ahead >= 0.0f && ahead <= sight && std::abs(p.x - gate.place.x) < gate.width * 0.5f + half;
        };
        auto fail = [&](const std::string& what, const TrackPlace& p) {
            r.Fail(Reader::Index("gates", i),
                   "a deadly gate hidden by " + what + " " + OneDecimal(gate.place.at - p.at) +
                       " before it, in its lane: it must be seen " + Num(kDeadlyGateSightSeconds) + " s (" +
                       OneDecimal(sight) + ") ahead");
        };
        size_t box = boxesAlong.First(gate.place.at - sight, gate.place.at,
                                      [&](size_t k) { return hides(boxes[k], kCrateHalf); });
        if (box < boxes.size()) fail(Reader::Index("boxes", box), boxes[box]);
        size_t tower = towersAlong.First(gate.place.at - sight, gate.place.at,
                                         [&](size_t k) { return hides(towers[k], kTowerHalf); });
        if (tower < towers.size())
            fail("the tower of " + Reader::Index("enemyGroups", towerGroups[tower]), towers[tower]);
    }
    // Compares red, green and blue and leaves out the alpha; with no deadly gate in the level a
    // red crate is allowed.
    if (deadlyGates && glm::length(crates - glm::vec3(gateRed)) < 0.3f)
        r.Fail("scenery.crates",

               "is too close to the red of the deadly gates; a crate must not look like one");
}

void CheckTrackKeepsApart(const Reader& r, const SplinePath& path, float width) {
    const float step = width * 0.25f;
    // Cells are as wide as the road, so two points less than a width apart lie in the same cell or
    // in neighbouring ones, and the 27 cells around a sample are enough.
    const float cell = width;
    auto cellOf = [cell](glm::vec3 p) { return glm::ivec3(glm::floor(p / cell)); };
    // Two cells may share a key; that just brings in extra samples, which the distance test sorts
    // out.
    auto keyOf = [](glm::ivec3 c) {
        return (static_cast<int64_t>(c.x) * 73856093) ^ (static_cast<int64_t>(c.y) * 19349663) ^
               (static_cast<int64_t>(c.z) * 83492791);
    };
    struct Sample {
        float at;
        glm::vec3 p;
    };
    std::unordered_map<int64_t, std::vector<Sample>> grid;
    // One sample goes past the last whole step and is held to the path's end: width 8 and length
    // 25 give steps of 2, samples at 0 to 24 and a last one at 25.
    const int count = static_cast<int>(std::floor(path.Length() / step)) + 1;
    for (int i = 0; i <= count; ++i) {
        const float at = std::min(static_cast<float>(i) * step, path.Length());
        const glm::vec3 p = path.PointAt(at);
        const glm::ivec3 c = cellOf(p);
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dz = -1; dz <= 1; ++dz) {
                    auto found = grid.find(keyOf(c + glm::ivec3(dx, dy, dz)));
                    if (found == grid.end()) continue;
                    for (const Sample& s : found->second) {
                        float apart = glm::length(p - s.p);
                        // Samples close along the road are close in space by nature, so just those
                        // more than two widths back along it count: 16 for a width of 8.
                        if (at - s.at > 2.0f * width && apart < width)
                            r.Fail("track.points",
                                   "the road comes back within " + OneDecimal(apart) + " of itself (at " +
                                       OneDecimal(at) + " along it, beside " + OneDecimal(s.at) +
                                       "); its parts must stay a road's width (" + Num(width) + ") apart");
                    }
                }
        grid[keyOf(c)].push_back({at, p});
    }
}

void GatesRead::Add(const Reader& r, const std::string& path, const std::string& list,
                    const TrackPlace& place, float along, float across) {
    size_t first = _places.size();
    // A little wider than `along` each way: the test below is the one that decides.
    for (auto it = _byAt.lower_bound(place.at - 2.0f * along);
         it != _byAt.end() && it->first <= place.at + 2.0f * along; ++it) {
        const TrackPlace& o = _places[it->second];
        if (std::abs(o.at - place.at) < along && std::abs(o.x - place.x) < across)
            first = std::min(first, it->second);
    }
    if (first < _places.size()) r.Fail(path, "overlaps " + Reader::Index(list, first));
    // The index is the size before the push, so these two lines must keep their order.
    _byAt.emplace(place.at, _places.size());
    _places.push_back(place);
}

}  // namespace salvo::level_file
