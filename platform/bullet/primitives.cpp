#include "platform/bullet/primitives.h"

#include <algorithm>

namespace salvo::detail {

namespace {

// The squared distance between segments [p1, q1] and [p2, q2] (either may be a point): the
// closest points' parameters are clamped to the segments one after the other.
btScalar SegmentDistance2(const btVector3& p1, const btVector3& q1, const btVector3& p2,
                          const btVector3& q2) {
    constexpr btScalar kTiny = 1e-12f;
    const btVector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const btScalar a = d1.dot(d1), e = d2.dot(d2), f = d2.dot(r);
    btScalar s = 0.0f, t = 0.0f;
    if (a <= kTiny && e <= kTiny) return r.length2();
    if (a <= kTiny) {
        t = btClamped(f / e, btScalar(0), btScalar(1));
    } else {
        const btScalar c = d1.dot(r);
        if (e <= kTiny) {
            s = btClamped(-c / a, btScalar(0), btScalar(1));
        } else {
            const btScalar b = d1.dot(d2), denom = a * e - b * b;
            if (denom > kTiny) s = btClamped((b * f - c * e) / denom, btScalar(0), btScalar(1));
            t = (b * s + f) / e;
            if (t < 0.0f) {
                t = 0.0f;
                s = btClamped(-c / a, btScalar(0), btScalar(1));
            } else if (t > 1.0f) {
                t = 1.0f;
                s = btClamped((b - c) / a, btScalar(0), btScalar(1));
            }
        }
    }
    return ((p1 + d1 * s) - (p2 + d2 * t)).length2();
}

// The squared distance from segment [from, to] to an axis-aligned box of half extents `half` about
// the origin. Along the segment it is a sum of per-axis squares that switch on where the segment
// crosses a face plane, so between those crossings it is one quadratic, minimised exactly.
btScalar SegmentBoxDistance2(const btVector3& from, const btVector3& to, const btVector3& half) {
    const btVector3 d = to - from;
    btScalar cuts[8] = {0.0f};  // 0, then the crossings in order, and 1 last
    int n = 1;
    for (int i = 0; i < 3; ++i) {
        if (btFabs(d[i]) < 1e-12f) continue;
        for (btScalar plane : {half[i], -half[i]}) {
            const btScalar t = (plane - from[i]) / d[i];
            if (!(t > 0.0f && t < 1.0f)) continue;
            int at = n++;  // keep the cuts in order as they come: at most eight
            for (; cuts[at - 1] > t; --at) cuts[at] = cuts[at - 1];
            cuts[at] = t;
        }
    }
    cuts[n++] = 1.0f;
    btScalar best = BT_LARGE_FLOAT;
    for (int k = 0; k + 1 < n; ++k) {
        const btScalar t0 = cuts[k], t1 = cuts[k + 1], mid = 0.5f * (t0 + t1);
        // On this stretch: the sum over outside axes of (sign * (from + t d) - half)^2 = A t^2 + B t + C.
        btScalar A = 0.0f, B = 0.0f, C = 0.0f;
        for (int i = 0; i < 3; ++i) {
            const btScalar at = from[i] + mid * d[i];
            if (btFabs(at) <= half[i]) continue;
            const btScalar sign = at > 0.0f ? 1.0f : -1.0f;
            const btScalar c0 = sign * from[i] - half[i], c1 = sign * d[i];
            A += c1 * c1;
            B += 2.0f * c0 * c1;
            C += c0 * c0;
        }
        btScalar t = A > 1e-12f ? btClamped(-B / (2.0f * A), t0, t1) : t0;
        best = std::min({best, (A * t + B) * t + C, (A * t1 + B) * t1 + C});
    }
    return std::max(best, btScalar(0));
}

}  // namespace

Primitive PrimitiveOf(const btCollisionShape& s, const btTransform& t) {
    Primitive out;
    const btCollisionShape* shape = &s;
    switch (shape->getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE:
            out.kind = Primitive::Kind::Round;
            out.from = out.to = t.getOrigin();
            out.radius = static_cast<const btSphereShape*>(shape)->getRadius();
            break;
        case CAPSULE_SHAPE_PROXYTYPE: {
            auto* capsule = static_cast<const btCapsuleShape*>(shape);
            btVector3 half(0.0f, 0.0f, 0.0f);
            half[capsule->getUpAxis()] = capsule->getHalfHeight();
            half = t.getBasis() * half;
            out.kind = Primitive::Kind::Round;
            out.from = t.getOrigin() - half;
            out.to = t.getOrigin() + half;
            out.radius = capsule->getRadius();
            break;
        }
        case BOX_SHAPE_PROXYTYPE: {
            auto* box = static_cast<const btBoxShape*>(shape);
            out.kind = Primitive::Kind::Box;
            out.pose = t;
            out.half = box->getHalfExtentsWithMargin();
            out.halfInsideMargin = box->getHalfExtentsWithoutMargin();
            out.margin = box->getMargin();
            break;
        }
        default:
            break;
    }
    return out;
}

std::optional<bool> PrimitivesTouch(const Primitive& a, const Primitive& b) {
    using Kind = Primitive::Kind;
    if (a.kind == Kind::Round && b.kind == Kind::Round) {
        const btScalar reach = a.radius + b.radius;
        return SegmentDistance2(a.from, a.to, b.from, b.to) <= reach * reach;
    }
    if (a.kind == Kind::Box && b.kind == Kind::Round) return PrimitivesTouch(b, a);
    if (a.kind == Kind::Round && b.kind == Kind::Box) {
        const btTransform inverse = b.pose.inverse();
        const btVector3 from = inverse * a.from, to = inverse * a.to;
        const bool point = (a.to - a.from).length2() <= 1e-12f;
        const btScalar reach = point ? a.radius : a.radius + b.margin;
        return SegmentBoxDistance2(from, to, point ? b.half : b.halfInsideMargin) <= reach * reach;
    }
    return std::nullopt;
}

}  // namespace salvo::detail
