#include "platform/gl/meshes.h"

#include <cmath>
#include <glm/gtc/constants.hpp>
#include <utility>

namespace salvo {
namespace {

// Sides around a round shape, and rings from pole to pole (sphere and capsule), at each detail:
// multiples of 4, so every detail reaches the unit extent along both axes across.
struct Resolution {
    int segments;
    int rings;
};

Resolution ResolutionOf(MeshDetail detail) {
    switch (detail) {
        case MeshDetail::Low:
            return {8, 4};
        case MeshDetail::Coarse:
            return {12, 6};
        case MeshDetail::Medium:
            return {16, 8};
        case MeshDetail::Full:
            break;
    }
    return {24, 16};
}

uint16_t Index(const MeshData& m) {
    return static_cast<uint16_t>(m.vertices.size());
}

// A flat rectangle facing `normal`, spanning `halfU` and `halfV` around `centre`; u and v are the
// texture directions. The triangles wind counter-clockwise seen from the side the normal points to.
void AddFace(MeshData& m, glm::vec3 centre, glm::vec3 normal, glm::vec3 halfU, glm::vec3 halfV) {
    uint16_t base = Index(m);
    m.vertices.push_back({centre - halfU - halfV, normal, {0, 0}});
    m.vertices.push_back({centre + halfU - halfV, normal, {1, 0}});
    m.vertices.push_back({centre + halfU + halfV, normal, {1, 1}});
    m.vertices.push_back({centre - halfU + halfV, normal, {0, 1}});
    bool ccw = glm::dot(glm::cross(halfU, halfV), normal) > 0.0f;
    const uint16_t order[2][6] = {{0, 1, 2, 0, 2, 3}, {0, 2, 1, 0, 3, 2}};
    for (uint16_t i : order[ccw ? 0 : 1]) m.indices.push_back(static_cast<uint16_t>(base + i));
}

glm::vec3 Around(float theta) {
    return {std::cos(theta), 0.0f, std::sin(theta)};
}

// Rings of a sphere of radius 0.5 from the north pole (phi = 0) down, each ring raised by its own
// offset (a capsule splits the sphere at the equator and pulls the halves apart). Consecutive rings
// are joined; the triangles that collapse at a pole are left out.
void AddRingStack(MeshData& m, const std::vector<std::pair<float, float>>& rings, int segments) {
    uint16_t base = Index(m);
    const float two_pi = glm::two_pi<float>();
    float bottom = rings.back().second - 0.5f, top = rings.front().second + 0.5f;
    for (size_t r = 0; r < rings.size(); ++r) {
        auto [phi, lift] = rings[r];
        for (int s = 0; s <= segments; ++s) {
            float theta = two_pi * static_cast<float>(s) / segments;
            glm::vec3 n = std::sin(phi) * Around(theta) + glm::vec3(0.0f, std::cos(phi), 0.0f);
            glm::vec3 p = 0.5f * n + glm::vec3(0.0f, lift, 0.0f);
            float v = (p.y - bottom) / (top - bottom);
            m.vertices.push_back({p, n, {static_cast<float>(s) / segments, v}});
        }
    }
    const int stride = segments + 1;
    for (int r = 0; r + 1 < static_cast<int>(rings.size()); ++r) {
        bool northPole = rings[static_cast<size_t>(r)].first <= 0.0f;
        bool southPole = rings[static_cast<size_t>(r) + 1].first >= glm::pi<float>();
        for (int s = 0; s < segments; ++s) {
            // a, b along +theta on one ring; d, c below them: going +theta then down is
            // counter-clockwise from outside.
            auto at = [&](int ring, int seg) { return static_cast<uint16_t>(base + ring * stride + seg); };
            uint16_t a = at(r, s), b = at(r, s + 1), c = at(r + 1, s + 1), d = at(r + 1, s);
            if (!northPole) m.indices.insert(m.indices.end(), {a, b, c});
            if (!southPole) m.indices.insert(m.indices.end(), {a, c, d});
        }
    }
}

// A flat disc of radius 0.5 at height y facing up (+y) or down.
void AddDisc(MeshData& m, float y, bool up, int segments) {
    // A flat polygon of n corners takes n - 2 triangles fanned from one corner: two fewer than
    // fanned from a centre vertex, for the same surface.
    const float two_pi = glm::two_pi<float>();
    glm::vec3 normal(0.0f, up ? 1.0f : -1.0f, 0.0f);
    uint16_t first = Index(m);
    for (int s = 0; s < segments; ++s) {
        glm::vec3 dir = Around(two_pi * static_cast<float>(s) / segments);
        m.vertices.push_back(
            {0.5f * dir + glm::vec3(0.0f, y, 0.0f), normal, {0.5f + 0.5f * dir.x, 0.5f + 0.5f * dir.z}});
    }
    for (int s = 1; s + 1 < segments; ++s) {
        auto corner = static_cast<uint16_t>(first + s);
        auto next = static_cast<uint16_t>(corner + 1);
        if (up)
            m.indices.insert(m.indices.end(), {first, next, corner});
        else
            m.indices.insert(m.indices.end(), {first, corner, next});
    }
}

MeshData Box() {
    MeshData m;
    const glm::vec3 x(0.5f, 0, 0), y(0, 0.5f, 0), z(0, 0, 0.5f);
    AddFace(m, x, {1, 0, 0}, -z, y);
    AddFace(m, -x, {-1, 0, 0}, z, y);
    AddFace(m, y, {0, 1, 0}, x, -z);
    AddFace(m, -y, {0, -1, 0}, x, z);
    AddFace(m, z, {0, 0, 1}, x, y);
    AddFace(m, -z, {0, 0, -1}, -x, y);
    return m;
}

std::vector<std::pair<float, float>> SphereRings(int count, float lift) {
    std::vector<std::pair<float, float>> rings;
    for (int r = 0; r <= count; ++r)
        rings.push_back({glm::pi<float>() * static_cast<float>(r) / count, lift});
    return rings;
}

MeshData Sphere(Resolution res) {
    MeshData m;
    AddRingStack(m, SphereRings(res.rings, 0.0f), res.segments);
    return m;
}

MeshData Dome(Resolution res) {
    MeshData m;
    std::vector<std::pair<float, float>> rings = SphereRings(res.rings, 0.0f);
    rings.resize(static_cast<size_t>(res.rings / 2 + 1));
    AddRingStack(m, rings, res.segments);
    return m;
}

MeshData Capsule(Resolution res) {
    const int ringCount = res.rings;
    MeshData m;
    std::vector<std::pair<float, float>> rings;
    for (int r = 0; r <= ringCount / 2; ++r)
        rings.push_back({glm::pi<float>() * static_cast<float>(r) / ringCount, 0.5f});
    for (int r = ringCount / 2; r <= ringCount; ++r)
        rings.push_back({glm::pi<float>() * static_cast<float>(r) / ringCount, -0.5f});
    AddRingStack(m, rings, res.segments);
    return m;
}

MeshData Cylinder(Resolution res) {
    const int segments = res.segments;
    MeshData m;
    const float two_pi = glm::two_pi<float>();
    uint16_t base = Index(m);
    for (int s = 0; s <= segments; ++s) {
        glm::vec3 dir = Around(two_pi * static_cast<float>(s) / segments);
        float u = static_cast<float>(s) / segments;
        m.vertices.push_back({0.5f * dir + glm::vec3(0, -0.5f, 0), dir, {u, 0}});
        m.vertices.push_back({0.5f * dir + glm::vec3(0, 0.5f, 0), dir, {u, 1}});
    }
    for (int s = 0; s < segments; ++s) {
        // Up then around is counter-clockwise from outside.
        auto a = static_cast<uint16_t>(base + 2 * s), b = static_cast<uint16_t>(a + 1);
        auto c = static_cast<uint16_t>(a + 3), d = static_cast<uint16_t>(a + 2);
        m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
    }
    AddDisc(m, 0.5f, true, segments);
    AddDisc(m, -0.5f, false, segments);
    return m;
}

MeshData Cone(Resolution res) {
    const int segments = res.segments;
    MeshData m;
    const float two_pi = glm::two_pi<float>();
    for (int s = 0; s < segments; ++s) {
        float t0 = two_pi * static_cast<float>(s) / segments;
        float t1 = two_pi * static_cast<float>(s + 1) / segments;
        // The side's normal leans up by the slope: radius 0.5 over height 1.
        auto normal = [](float t) { return glm::normalize(Around(t) + glm::vec3(0, 0.5f, 0)); };
        uint16_t base = Index(m);
        m.vertices.push_back({0.5f * Around(t0) + glm::vec3(0, -0.5f, 0), normal(t0), {t0 / two_pi, 0}});
        m.vertices.push_back({{0, 0.5f, 0}, normal(0.5f * (t0 + t1)), {0.5f * (t0 + t1) / two_pi, 1}});
        m.vertices.push_back({0.5f * Around(t1) + glm::vec3(0, -0.5f, 0), normal(t1), {t1 / two_pi, 0}});
        m.indices.insert(m.indices.end(),
                         {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2)});
    }
    AddDisc(m, -0.5f, false, segments);
    return m;
}

}  // namespace

MeshDetail DetailForPixels(float diameterPixels) {
    // Sides enough that the outline strays from the true circle by at most a pixel and a quarter
    // (a polygon of n sides strays from a circle of radius r by r (1 - cos(pi / n))).
    if (diameterPixels < 32.0f) return MeshDetail::Low;
    if (diameterPixels < 64.0f) return MeshDetail::Coarse;
    if (diameterPixels < 128.0f) return MeshDetail::Medium;
    return MeshDetail::Full;
}

MeshData BuildMesh(MeshKind kind, MeshDetail detail) {
    const Resolution res = ResolutionOf(detail);
    switch (kind) {
        case MeshKind::Box:
            return Box();
        case MeshKind::Sphere:
            return Sphere(res);
        case MeshKind::Cylinder:
            return Cylinder(res);
        case MeshKind::Capsule:
            return Capsule(res);
        case MeshKind::Plane: {
            MeshData m;
            AddFace(m, glm::vec3(0.0f), {0, 1, 0}, {0.5f, 0, 0}, {0, 0, -0.5f});
            return m;
        }
        case MeshKind::Quad: {
            MeshData m;
            AddFace(m, glm::vec3(0.0f), {0, 0, -1}, {0.5f, 0, 0}, {0, 0.5f, 0});
            return m;
        }
        case MeshKind::Cone:
            return Cone(res);
        case MeshKind::Dome:
            return Dome(res);
    }
    return Box();
}

}  // namespace salvo
