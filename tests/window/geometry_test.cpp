// Pure geometry of the window layer: the letterbox and the primitive meshes. No display needed.
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <string>

#include "platform/gl/meshes.h"
#include "platform/input.h"
#include "platform/sdl/window.h"

namespace salvo {
namespace {

TEST(Letterbox, LargestCentredNineBySixteen) {
    struct Case {
        int w, h;
        Viewport expected;
    };
    const Case cases[] = {
        {540, 960, {0, 0, 540, 960}},      // exact
        {1080, 1000, {261, 4, 558, 992}},  // wide: bars left and right (and a sliver top and bottom)
        {540, 1200, {0, 120, 540, 960}},   // tall: bars top and bottom
        {541, 961, {0, 0, 540, 960}},      // a pixel off: the shape stays exact
        {8, 8, {4, 4, 0, 0}},              // too small for one unit
    };
    for (const Case& c : cases) {
        Viewport v = LetterboxViewport(c.w, c.h);
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_EQ(v.x, c.expected.x);
        EXPECT_EQ(v.y, c.expected.y);
        EXPECT_EQ(v.width, c.expected.width);
        EXPECT_EQ(v.height, c.expected.height);
        EXPECT_EQ(v.width * 16, v.height * 9);
    }
}

TEST(Letterbox, WindowPointsMapToReferencePixelsWithYUp) {
    struct Case {
        int w, h;
        glm::vec2 window, reference;
    };
    const Case cases[] = {
        {540, 960, {0, 0}, {0, 1920}},         // top left of the window is the top of the screen
        {540, 960, {540, 960}, {1080, 0}},     // bottom right
        {540, 960, {270, 480}, {540, 960}},    // centre
        {720, 960, {90, 960}, {0, 0}},         // bars of 90 px each side: the viewport's bottom left
        {720, 960, {630, 0}, {1080, 1920}},    // and its top right
        {720, 960, {45, 480}, {-90, 960}},     // in the left bar: off screen, to the left
        {540, 1160, {270, 100}, {540, 1920}},  // bars of 100 px top and bottom
        {540, 1160, {0, 1060}, {0, 0}},
    };
    for (const Case& c : cases) {
        glm::vec2 r = WindowToReference(c.window, c.w, c.h);
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " at " + std::to_string(c.window.x) +
                     "," + std::to_string(c.window.y));
        EXPECT_NEAR(r.x, c.reference.x, 1e-3f);
        EXPECT_NEAR(r.y, c.reference.y, 1e-3f);
    }
}

// Every mesh is unit sized as documented, and each triangle winds counter-clockwise seen from
// the side its normals point to (culling and lighting both rely on it).
TEST(Meshes, UnitSizedAndWoundOutwards) {
    struct Case {
        MeshKind kind;
        const char* name;
        glm::vec3 min, max;
    };
    const Case cases[] = {
        {MeshKind::Box, "box", glm::vec3(-0.5f), glm::vec3(0.5f)},
        {MeshKind::Sphere, "sphere", glm::vec3(-0.5f), glm::vec3(0.5f)},
        {MeshKind::Cylinder, "cylinder", glm::vec3(-0.5f), glm::vec3(0.5f)},
        {MeshKind::Capsule, "capsule", {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}},
        {MeshKind::Plane, "plane", {-0.5f, 0.0f, -0.5f}, {0.5f, 0.0f, 0.5f}},
        {MeshKind::Quad, "quad", {-0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}},
        {MeshKind::Cone, "cone", glm::vec3(-0.5f), glm::vec3(0.5f)},
        {MeshKind::Dome, "dome", {-0.5f, 0.0f, -0.5f}, glm::vec3(0.5f)},
    };
    for (int detail = 0; detail < kMeshDetails; ++detail)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at detail " + std::to_string(detail));
            MeshData m = BuildMesh(c.kind, static_cast<MeshDetail>(detail));
            ASSERT_FALSE(m.indices.empty());
            ASSERT_EQ(m.indices.size() % 3, 0u);
            glm::vec3 lo(1e9f), hi(-1e9f);
            for (const MeshVertex& v : m.vertices) {
                lo = glm::min(lo, v.position);
                hi = glm::max(hi, v.position);
                EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
            }
            for (int axis = 0; axis < 3; ++axis) {
                EXPECT_NEAR(lo[axis], c.min[axis], 1e-5f) << "axis " << axis;
                EXPECT_NEAR(hi[axis], c.max[axis], 1e-5f) << "axis " << axis;
            }
            int inward = 0;
            for (size_t i = 0; i < m.indices.size(); i += 3) {
                const MeshVertex& a = m.vertices.at(m.indices[i]);
                const MeshVertex& b = m.vertices.at(m.indices[i + 1]);
                const MeshVertex& d = m.vertices.at(m.indices[i + 2]);
                glm::vec3 face = glm::cross(b.position - a.position, d.position - a.position);
                EXPECT_GT(glm::length(face), 1e-7f) << "degenerate triangle " << i / 3;
                if (glm::dot(face, a.normal + b.normal + d.normal) <= 0.0f) ++inward;
            }
            EXPECT_EQ(inward, 0);
        }
}

// A round mesh has detail for its size on screen: a few pixels wide, tens of triangles; the
// full detail only where its outline is large.
TEST(Meshes, RoundMeshesHaveDetailForTheirSizeOnScreen) {
    auto triangles = [](MeshKind kind, float pixels) {
        return BuildMesh(kind, DetailForPixels(pixels)).indices.size() / 3;
    };
    EXPECT_LE(triangles(MeshKind::Sphere, 4.0f), 50u);
    EXPECT_LE(triangles(MeshKind::Capsule, 12.0f), 70u);
    EXPECT_EQ(triangles(MeshKind::Sphere, 200.0f), 720u) << "a sphere that fills the view keeps 24 sides";
    for (MeshKind kind :
         {MeshKind::Sphere, MeshKind::Cylinder, MeshKind::Capsule, MeshKind::Cone, MeshKind::Dome}) {
        size_t last = 0;
        for (float pixels : {4.0f, 40.0f, 80.0f, 160.0f}) {
            size_t now = triangles(kind, pixels);
            EXPECT_GT(now, last) << "kind " << static_cast<int>(kind) << " at " << pixels << " px";
            last = now;
        }
    }
    EXPECT_EQ(triangles(MeshKind::Box, 2.0f), 12u) << "flat meshes are the same at every size";
    for (float pixels : {4.0f, 40.0f, 80.0f, 160.0f})
        EXPECT_EQ(2 * triangles(MeshKind::Dome, pixels), triangles(MeshKind::Sphere, pixels))
            << "a dome is half a sphere at " << pixels << " px";
}

}  // namespace
}  // namespace salvo
