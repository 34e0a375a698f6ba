#include "finales/sight_lines.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/input.h"
#include "platform/maths.h"

namespace salvo {

SALVO_DEFINE_KIND(FinaleSight);

namespace {

// Half the extent of a unit mesh of that kind along each axis of its own.
glm::vec3 UnitHalf(MeshKind kind) {
    // The capsule's two half spheres sit half a unit above and below its middle.
    if (kind == MeshKind::Capsule) return {0.5f, 1.0f, 0.5f};
    return glm::vec3(0.5f);
}

}  // namespace

SightBox SightBox::OfMesh(MeshKind kind, glm::vec3 size, glm::vec3 offset, glm::vec3 position,
                          glm::quat rotation) {
    return InFrame(offset, glm::abs(size) * UnitHalf(kind), position, rotation);
}

SightBox SightBox::InFrame(glm::vec3 centre, glm::vec3 half, glm::vec3 position, glm::quat rotation) {
    return {position + rotation * centre, rotation, half};
}

bool SegmentMeets(const SightBox& box, glm::vec3 a, glm::vec3 b) {
    // In the box's own frame the box is axis-aligned: clip the segment against each pair of faces.
    const glm::quat toBox = glm::inverse(box.rotation);
    const glm::vec3 from = toBox * (a - box.centre);
    const glm::vec3 along = toBox * (b - a);
    float enter = 0.0f, leave = 1.0f;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(along[i]) < 1e-7f) {
            if (std::abs(from[i]) > box.half[i]) return false;
            continue;
        }
        float t0 = (-box.half[i] - from[i]) / along[i];
        float t1 = (box.half[i] - from[i]) / along[i];
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave) return false;
    }
    return true;
}

SightView SightView::Looking(glm::vec3 eye, glm::vec3 at, float fieldOfView, glm::vec3 up) {
    SightView view;
    view.eye = eye;
    view.forward = glm::normalize(at - eye);
    glm::vec3 square = up - view.forward * glm::dot(up, view.forward);
    // Straight up or down the frame's up is no guide: any square direction serves.
    if (glm::length(square) < 1e-4f) square = glm::cross(view.forward, glm::vec3(1.0f, 0.0f, 0.0f));
    view.up = glm::normalize(square);
    view.fieldOfView = fieldOfView;
    return view;
}

glm::vec3 SightView::ToScreen(glm::vec3 world) const {
    const glm::vec3 v = world - eye;
    const float depth = glm::dot(v, forward);
    if (depth <= 1e-6f) return {0.0f, 0.0f, depth};
    const float tanY = Tan(glm::radians(fieldOfView) * 0.5f);
    const float tanX = tanY * kScreenWidth / kScreenHeight;
    const float x = glm::dot(v, Right()) / (depth * tanX);
    const float y = glm::dot(v, up) / (depth * tanY);
    return {(x * 0.5f + 0.5f) * kScreenWidth, (y * 0.5f + 0.5f) * kScreenHeight, depth};
}

bool SightView::Misses(const SightBox& box, float farthest) const {
    const float tanY = Tan(glm::radians(fieldOfView) * 0.5f);
    const float tanX = tanY * kScreenWidth / kScreenHeight;
    const glm::vec3 right = Right();
    // Each corner as (across, up, depth) in the view's frame.
    std::array<glm::vec3, 8> corners;
    for (int i = 0; i < 8; ++i) {
        glm::vec3 local((i & 1) ? box.half.x : -box.half.x, (i & 2) ? box.half.y : -box.half.y,
                        (i & 4) ? box.half.z : -box.half.z);
        glm::vec3 v = box.centre + box.rotation * local - eye;
        corners[static_cast<size_t>(i)] = {glm::dot(v, right), glm::dot(v, up), glm::dot(v, forward)};
    }
    // Outside when every corner is outside the same one of the view's six faces.
    auto allOutside = [&](auto outside) { return std::all_of(corners.begin(), corners.end(), outside); };
    return allOutside([](glm::vec3 c) { return c.z < 0.0f; }) ||
           allOutside([&](glm::vec3 c) { return c.z > farthest; }) ||
           allOutside([&](glm::vec3 c) { return c.x > c.z * tanX; }) ||
           allOutside([&](glm::vec3 c) { return -c.x > c.z * tanX; }) ||
           allOutside([&](glm::vec3 c) { return c.y > c.z * tanY; }) ||
           allOutside([&](glm::vec3 c) { return -c.y > c.z * tanY; });
}

int FinaleSight::Blocking(glm::vec3 from, glm::vec3 to) const {
    for (size_t i = 0; i < blockers.size(); ++i)
        if (SegmentMeets(blockers[i], from, to)) return static_cast<int>(i);
    return -1;
}

}  // namespace salvo
