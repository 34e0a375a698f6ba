// The maths of the game's state: the same bits in every build. Sin, Cos, Tan, Asin, Acos, Atan,
// Atan2, Exp, Log and Pow are portable_maths.h's (float and double); the glm operations below are
// glm's own, on those functions. Anything whose result reaches the state (positions, rotations,
// speeds, timers, the bots' choices) uses these and never std:: or glm:: trigonometry, powers or
// logarithms. Drawing and sound may keep the library's faster functions: they never feed back.
// sqrt, floor, fmod and remainder are exact in IEEE arithmetic, so the library's stay.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/portable_maths.h"

// glm's SIMD paths are its own arithmetic, which could differ by build: the build keeps them off
// (standard C++ without extensions leaves them off).
static_assert(GLM_CONFIG_SIMD == GLM_DISABLE,
              "glm's SIMD paths must stay off: they are not the same in every build");

namespace salvo {

using portable::Acos;
using portable::Asin;
using portable::Atan;
using portable::Atan2;
using portable::Cos;
using portable::Exp;
using portable::Log;
using portable::Pow;
using portable::Sin;
using portable::Tan;

// glm::angleAxis: the rotation by `radians` about the unit vector `axis`.
inline glm::quat AngleAxis(float radians, glm::vec3 axis) {
    const float s = Sin(radians * 0.5f);
    return {Cos(radians * 0.5f), axis.x * s, axis.y * s, axis.z * s};
}

// glm::slerp: from a to b along the shorter arc, t from 0 to 1.
inline glm::quat Slerp(glm::quat a, glm::quat b, float t) {
    float cosTheta = glm::dot(a, b);
    if (cosTheta < 0.0f) {
        b = -b;
        cosTheta = -cosTheta;
    }
    // Nearly one rotation: straight interpolation, where sin(angle) would be near zero.
    if (cosTheta > 1.0f - glm::epsilon<float>())
        return {glm::mix(a.w, b.w, t), glm::mix(a.x, b.x, t), glm::mix(a.y, b.y, t), glm::mix(a.z, b.z, t)};
    const float angle = Acos(cosTheta);
    return (Sin((1.0f - t) * angle) * a + Sin(t * angle) * b) / Sin(angle);
}

// glm::angle: the angle of a unit quaternion's rotation, in radians.
inline float Angle(glm::quat q) {
    constexpr float kCosHalf = 0.877582561890372716130286068203503191f;  // cos(1/2), glm's switch
    if (glm::abs(q.w) > kCosHalf) return Asin(glm::sqrt(q.x * q.x + q.y * q.y + q.z * q.z)) * 2.0f;
    return Acos(q.w) * 2.0f;
}

// glm::perspective (right-handed, depth -1 to 1): the camera's projection, through which screen
// points become rays into the world.
inline glm::mat4 Perspective(float fovyRadians, float aspect, float zNear, float zFar) {
    const float tanHalf = Tan(fovyRadians / 2.0f);
    glm::mat4 m(0.0f);
    m[0][0] = 1.0f / (aspect * tanHalf);
    m[1][1] = 1.0f / tanHalf;
    m[2][2] = -(zFar + zNear) / (zFar - zNear);
    m[2][3] = -1.0f;
    m[3][2] = -(2.0f * zFar * zNear) / (zFar - zNear);
    return m;
}

}  // namespace salvo
