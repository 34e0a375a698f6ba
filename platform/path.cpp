#include "platform/path.h"

#include <algorithm>
#include <cmath>

#include "platform/loop.h"

namespace salvo {

SALVO_DEFINE_KIND(PathFollower);

namespace {

constexpr glm::vec3 kWorldUp{0.0f, 1.0f, 0.0f};

// A knot interval of the centripetal parametrisation: the square root of the chord length.
float Knot(glm::vec3 a, glm::vec3 b) {
    return std::max(std::sqrt(glm::length(b - a)), 1e-4f);
}

glm::vec3 Mix(glm::vec3 a, glm::vec3 b, float ta, float tb, float u) {
    return (tb - u) / (tb - ta) * a + (u - ta) / (tb - ta) * b;
}

}  // namespace

glm::quat PathFrame::Rotation() const {
    // Columns are where the entity's x, y and z axes go.
    glm::mat3 basis(side, up, tangent);
    return glm::normalize(glm::quat_cast(basis));
}

void SplinePath::SetPoints(std::vector<glm::vec3> points) {
    _points.clear();
    for (const glm::vec3& p : points)
        if (_points.empty() || glm::length(p - _points.back()) > 1e-5f) _points.push_back(p);
    _table.clear();
    _segments.clear();
    _grid.reset();
    _length = 0.0f;
    if (_points.size() < 2) return;

    size_t segments = _points.size() - 1;
    _segments.reserve(segments);
    for (size_t s = 0; s < segments; ++s) _segments.push_back(MakeSegment(s));
    auto samplesOf = [](float chord) {
        return static_cast<size_t>(
            std::max(kMinSamples, static_cast<int>(std::ceil(chord / kSampleSpacing))));
    };
    size_t total = 1;
    for (size_t s = 0; s < segments; ++s) total += samplesOf(glm::length(_points[s + 1] - _points[s]));
    _table.reserve(total);
    _table.push_back({0.0f, 0, 0.0f, _points.front()});
    glm::vec3 previous = _points.front();
    for (size_t s = 0; s < segments; ++s) {
        int samples = static_cast<int>(samplesOf(glm::length(_points[s + 1] - _points[s])));
        for (int k = 1; k <= samples; ++k) {
            float t = static_cast<float>(k) / static_cast<float>(samples);
            glm::vec3 p = Evaluate(s, t);
            _length += glm::length(p - previous);
            previous = p;
            _table.push_back({_length, s, t, p});
        }
    }
}

namespace {

glm::ivec2 CellOf(glm::vec3 p, float size) {
    return {static_cast<int>(std::floor(p.x / size)), static_cast<int>(std::floor(p.z / size))};
}

uint64_t CellKey(glm::ivec2 cell) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(cell.x)) << 32) | static_cast<uint32_t>(cell.y);
}

}  // namespace

const SplinePath::Grid& SplinePath::GetGrid() const {
    if (_grid) return *_grid;
    auto grid = std::make_shared<Grid>();
    grid->cells.reserve(_table.size());
    grid->min = grid->max = CellOf(_table.front().point, kCellSize);
    for (size_t i = 0; i < _table.size(); ++i) {
        glm::ivec2 cell = CellOf(_table[i].point, kCellSize);
        grid->min = glm::min(grid->min, cell);
        grid->max = glm::max(grid->max, cell);
        grid->cells.push_back({CellKey(cell), static_cast<uint32_t>(i)});
    }
    // Samples come in order along the curve: a stable sort by cell keeps each cell's in that order.
    std::stable_sort(grid->cells.begin(), grid->cells.end(),
                     [](const CellEntry& a, const CellEntry& b) { return a.key < b.key; });
    for (uint32_t i = 0, n = static_cast<uint32_t>(grid->cells.size()); i < n;) {
        uint32_t j = i;
        while (j < n && grid->cells[j].key == grid->cells[i].key) ++j;
        grid->ranges.emplace(grid->cells[i].key, std::make_pair(i, j));
        i = j;
    }
    _grid = std::move(grid);
    return *_grid;
}

size_t SplinePath::NearestSample(glm::vec3 point) const {
    size_t best = 0;
    float bestDist = INFINITY;
    auto consider = [&](size_t i) {
        float d = glm::length(_table[i].point - point);
        // Among equals the earliest sample, as a walk along the table would find.
        if (d < bestDist || (d == bestDist && i < best)) bestDist = d, best = i;
    };
    const Grid& grid = GetGrid();
    glm::ivec2 centre = CellOf(point, kCellSize);
    glm::ivec2 reach = glm::max(glm::abs(centre - grid.min), glm::abs(grid.max - centre));
    int last = std::max(reach.x, reach.y);
    for (int r = 0; r <= last; ++r) {
        // Every sample in ring r lies at least (r - 1) cells away on the ground.
        if (r > 0 && bestDist <= static_cast<float>(r - 1) * kCellSize) break;
        // Far from the curve, rings hold more cells than the table has samples: walk the table.
        if (static_cast<size_t>(8 * r) > _table.size()) {
            for (size_t i = 0; i < _table.size(); ++i) consider(i);
            break;
        }
        auto visit = [&](int x, int z) {
            auto found = grid.ranges.find(CellKey(centre + glm::ivec2(x, z)));
            if (found == grid.ranges.end()) return;
            for (uint32_t i = found->second.first; i < found->second.second; ++i)
                consider(grid.cells[i].sample);
        };
        if (r == 0) {
            visit(0, 0);
            continue;
        }
        for (int x = -r; x <= r; ++x) {
            visit(x, -r);
            visit(x, r);
        }
        for (int z = -r + 1; z <= r - 1; ++z) {
            visit(-r, z);
            visit(r, z);
        }
    }
    return best;
}

glm::vec3 SplinePath::Control(long index) const {
    long n = static_cast<long>(_points.size());
    // Beyond the ends, the first and last chords are mirrored so the curve leaves straight.
    if (index < 0) return 2.0f * _points[0] - _points[1];
    if (index >= n) return 2.0f * _points[static_cast<size_t>(n - 1)] - _points[static_cast<size_t>(n - 2)];
    return _points[static_cast<size_t>(index)];
}

SplinePath::Segment SplinePath::MakeSegment(size_t segment) const {
    long i = static_cast<long>(segment);
    Segment s;
    s.p0 = Control(i - 1);
    s.p1 = Control(i);
    s.p2 = Control(i + 1);
    s.p3 = Control(i + 2);
    // The knots of the centripetal parametrisation, from t0 = 0.
    s.t1 = Knot(s.p0, s.p1);
    s.t2 = s.t1 + Knot(s.p1, s.p2);
    s.t3 = s.t2 + Knot(s.p2, s.p3);
    return s;
}

glm::vec3 SplinePath::Evaluate(size_t segment, float t) const {
    const Segment& s = _segments[segment];
    // Barry and Goldman's pyramid for a non-uniform Catmull-Rom segment.
    const float t0 = 0.0f, t1 = s.t1, t2 = s.t2, t3 = s.t3;
    float u = t1 + (t2 - t1) * t;
    glm::vec3 a1 = Mix(s.p0, s.p1, t0, t1, u);
    glm::vec3 a2 = Mix(s.p1, s.p2, t1, t2, u);
    glm::vec3 a3 = Mix(s.p2, s.p3, t2, t3, u);
    glm::vec3 b1 = Mix(a1, a2, t0, t2, u);
    glm::vec3 b2 = Mix(a2, a3, t1, t3, u);
    return Mix(b1, b2, t1, t2, u);
}

glm::vec3 SplinePath::PointAt(float distance) const {
    if (_points.empty()) return glm::vec3(0.0f);
    if (_table.empty()) return _points.front();
    if (distance <= 0.0f) return _points.front();
    if (distance >= _length) return _points.back();
    auto it = std::lower_bound(_table.begin(), _table.end(), distance,
                               [](const Sample& s, float d) { return s.distance < d; });
    const Sample& hi = *it;
    const Sample& lo = *(it - 1);
    float span = hi.distance - lo.distance;
    float f = span > 0.0f ? (distance - lo.distance) / span : 0.0f;
    // The two samples may straddle a segment boundary: lo then ends its segment at t = 1.
    float loT = lo.segment == hi.segment ? lo.t : 0.0f;
    return Evaluate(hi.segment, loT + (hi.t - loT) * f);
}

glm::vec3 SplinePath::TangentAt(float distance) const {
    if (_length <= 0.0f) return {0.0f, 0.0f, 1.0f};
    float h = std::min(0.05f, _length * 0.001f);
    float a = std::clamp(distance - h, 0.0f, _length);
    float b = std::clamp(distance + h, 0.0f, _length);
    glm::vec3 d = PointAt(b) - PointAt(a);
    float len = glm::length(d);
    return len > 1e-7f ? d / len : glm::vec3(0.0f, 0.0f, 1.0f);
}

PathFrame SplinePath::FrameAt(float distance) const {
    PathFrame frame;
    frame.position = PointAt(distance);
    frame.tangent = TangentAt(distance);
    glm::vec3 side = glm::cross(kWorldUp, frame.tangent);
    float len = glm::length(side);
    // A vertical tangent has no side of its own: take the world's +x, as for a path along +z.
    frame.side = len > 1e-5f ? side / len : glm::vec3(1.0f, 0.0f, 0.0f);
    frame.up = glm::normalize(glm::cross(frame.tangent, frame.side));
    return frame;
}

float SplinePath::NearestDistance(glm::vec3 point) const {
    if (_table.empty()) return 0.0f;
    size_t best = NearestSample(point);
    // Refined on the chords to the neighbouring samples, a few hundredths long: along them the
    // curve strays from the chord by far less than a thousandth.
    float at = _table[best].distance, nearest = glm::length(_table[best].point - point);
    for (size_t other : {best - 1, best + 1}) {
        if (other >= _table.size()) continue;  // past either end (best - 1 wraps at 0)
        const Sample& a = _table[best];
        const Sample& b = _table[other];
        glm::vec3 chord = b.point - a.point;
        float length2 = glm::dot(chord, chord);
        if (length2 <= 0.0f) continue;
        float u = std::clamp(glm::dot(point - a.point, chord) / length2, 0.0f, 1.0f);
        float d = glm::length(a.point + chord * u - point);
        if (d < nearest) nearest = d, at = a.distance + (b.distance - a.distance) * u;
    }
    return at;
}

void PathFollower::Advance(float seconds) {
    if (!path) return;
    float length = path->Length();
    float next = distance + speed * seconds;
    if (endBehaviour == EndBehaviour::Loop && length > 0.0f) {
        next = std::fmod(next, length);
        if (next < 0.0f) next += length;
        _atEnd = false;
    } else {
        bool wasAtEnd = _atEnd;
        _atEnd = (next >= length && speed >= 0.0f) || (next <= 0.0f && speed < 0.0f);
        next = std::clamp(next, 0.0f, length);
        if (_atEnd && !wasAtEnd && onEnd) {
            distance = next;
            Place();
            onEnd();
            return;
        }
    }
    distance = next;
    Place();
}

void PathFollower::Place() {
    if (!path) return;
    PathFrame frame = path->FrameAt(distance);
    Entity& e = GetEntity();
    e.SetPosition(frame.position + frame.side * motionOffset.x + frame.up * motionOffset.y);
    if (orientAlongPath) e.SetRotation(frame.Rotation());
}

void PathFollower::OnFirstFrame() {
    Place();
}

void PathFollower::OnFrame() {
    if (!enabled) return;
    Advance(GetEngine().GetTime().deltaTime);
}

}  // namespace salvo
