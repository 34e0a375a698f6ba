// Spline paths and the component that follows one.
//
// A SplinePath is a centripetal Catmull-Rom curve through its control points (world space). It
// passes through every point, never overshoots into loops or cusps at uneven spacing, and is
// measured once by a table of arc lengths, so positions are asked for by distance along the curve
// and a follower at a given speed moves that many units per second whatever the spacing.
//
// The path's frame at a distance: the tangent (forward), the side axis and the up axis. The up
// axis is the world's up made square to the tangent; the side axis is cross(up, tangent), the
// screen's right for a camera behind the follower looking along the tangent, and the followed
// entity's own right (+x) axis.
//
// PathFollower moves its entity along a shared path: each frame, while `enabled`, it advances
// `distance` by `speed` × frame time and places the entity at the path point shifted by
// `motionOffset` (x along the side axis, y along the up axis), turned to face along the tangent.
#pragma once

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/entity.h"

namespace salvo {

struct PathFrame {
    glm::vec3 position{0.0f};
    glm::vec3 tangent{0.0f, 0.0f, 1.0f};
    glm::vec3 side{1.0f, 0.0f, 0.0f};
    glm::vec3 up{0.0f, 1.0f, 0.0f};
    // Maps the entity's forward (+z) to the tangent and its up (+y) to the frame's up.
    glm::quat Rotation() const;
};

class SplinePath {
  public:
    // The arc-length table holds a sample every kSampleSpacing units of chord (at least
    // kMinSamples per segment): between samples the parameter is taken as linear in distance,
    // which keeps the speed along the curve within a fraction of a percent.
    static constexpr float kSampleSpacing = 0.04f;
    static constexpr int kMinSamples = 16;

    SplinePath() = default;
    explicit SplinePath(std::vector<glm::vec3> points) { SetPoints(std::move(points)); }

    // Two or more points; consecutive duplicates are dropped. Fewer than two distinct points make
    // a path of length 0 that sits at the one point (or at the origin when there is none).
    void SetPoints(std::vector<glm::vec3> points);
    const std::vector<glm::vec3>& Points() const { return _points; }

    float Length() const { return _length; }
    // The point at `distance` along the curve, clamped to [0, Length()].
    glm::vec3 PointAt(float distance) const;
    glm::vec3 TangentAt(float distance) const;
    PathFrame FrameAt(float distance) const;
    // The distance of the curve point nearest to `point`: the nearest sample of the table, found
    // through a grid over the ground plane (a few cells for a point near the curve, whatever the
    // path's length), then refined on the chords to its neighbours. The grid is made by the first call
    // (on the frame thread, like every use of a path).
    float NearestDistance(glm::vec3 point) const;

  private:
    // The curve of segment i (from point i to point i + 1) at t in [0, 1].
    glm::vec3 Evaluate(size_t segment, float t) const;
    glm::vec3 Control(long index) const;
    // A segment's four control points and knots, worked out once.
    struct Segment {
        glm::vec3 p0, p1, p2, p3;
        float t1, t2, t3;
    };
    Segment MakeSegment(size_t segment) const;

    // The ground plane (x, z) in square cells: the samples sorted by cell, and each cell's range
    // of them.
    static constexpr float kCellSize = 2.0f;
    struct CellEntry {
        uint64_t key;
        uint32_t sample;
    };
    struct Grid {
        std::vector<CellEntry> cells;
        std::unordered_map<uint64_t, std::pair<uint32_t, uint32_t>> ranges;
        glm::ivec2 min{0}, max{0};
    };

    // The index of the table sample nearest to `point`.
    size_t NearestSample(glm::vec3 point) const;
    const Grid& GetGrid() const;

    struct Sample {
        float distance;
        size_t segment;
        float t;
        glm::vec3 point;
    };
    std::vector<glm::vec3> _points;
    std::vector<Sample> _table;
    std::vector<Segment> _segments;
    mutable std::shared_ptr<const Grid> _grid;  // made on the first nearest-point query
    float _length = 0.0f;
};

class PathFollower : public Component {
  public:
    SALVO_KIND(PathFollower, Component);
    enum class EndBehaviour { Stop, Loop };

    std::shared_ptr<const SplinePath> path;
    // Units per second along the path (negative runs backwards).
    float speed = 0.0f;
    // The follower's own on/off switch: while off it neither advances nor places its entity.
    bool enabled = true;
    // Distance travelled along the path.
    float distance = 0.0f;
    // x along the path's side axis, y along its up axis.
    glm::vec2 motionOffset{0.0f};
    // Turn the entity to face along the tangent.
    bool orientAlongPath = true;
    EndBehaviour endBehaviour = EndBehaviour::Stop;
    // Called once each time a Stop follower arrives at an end.
    std::function<void()> onEnd;

    bool AtEnd() const { return _atEnd; }
    // Advances by `seconds` of travel (as a frame does), then places the entity.
    void Advance(float seconds);
    // Places the entity at the current distance and offset now.
    void Place();

    void OnFirstFrame() override;
    void OnFrame() override;

  private:
    bool _atEnd = false;
};

}  // namespace salvo
