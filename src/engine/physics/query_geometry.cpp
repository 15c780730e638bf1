#include "engine/physics/query_geometry.h"

#include <LinearMath/btTransformUtil.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace engine {

namespace {

// The point of a box furthest along dir; where dir lies across an axis, the one nearest toward.
btVector3 SupportToward(const btMatrix3x3& axes, const btVector3& centre, const btVector3& half,
                        const btVector3& dir, const btVector3& toward) {
    btVector3 p = centre;
    for (int k = 0; k < 3; ++k) {
        const btVector3 axis = axes.getColumn(k);
        const float along = dir.dot(axis);
        const float c = std::fabs(along) > 1e-4f ? (along > 0.f ? half[k] : -half[k])
                                                 : std::clamp((toward - centre).dot(axis), -half[k], half[k]);
        p += axis * c;
    }
    return p;
}

bool SolveQuadratic(float a, float b, float c, float& t0) {
    // Smallest root of a t^2 + 2 b t + c with t >= 0, for a ray starting outside.
    float disc = b * b - a * c;
    if (a <= 0.f || disc < 0.f) return false;
    t0 = (-b - std::sqrt(disc)) / a;
    return t0 >= 0.f;
}

bool Unturned(const btMatrix3x3& m) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (std::bit_cast<uint32_t>(m[i][j]) != std::bit_cast<uint32_t>(i == j ? 1.f : 0.f)) return false;
    return true;
}

// Where a ray from o along d (in the box's frame) meets the box: true with the hit and its normal in
// the box's frame, or marks the ray as starting inside.
bool RayBox(const btBoxShape& box, const btVector3& o, const btVector3& d, float length, Exact& out,
            btVector3& normal) {
    const btVector3 h = box.getHalfExtentsWithMargin();
    if (std::fabs(o.x()) <= h.x() && std::fabs(o.y()) <= h.y() && std::fabs(o.z()) <= h.z()) {
        out.inside = true;
        return false;
    }
    float enter = 0.f, leave = length;
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-12f) {
            if (std::fabs(o[i]) > h[i]) return false;
            continue;
        }
        float a = (-h[i] - o[i]) / d[i], b = (h[i] - o[i]) / d[i];
        if (a > b) std::swap(a, b);
        if (a > enter || axis < 0) {
            if (a > enter) enter = a;
            if (a >= enter) axis = i;
        }
        leave = std::min(leave, b);
        if (enter > leave) return false;
    }
    if (axis < 0 || enter > length) return false;
    normal = btVector3(0, 0, 0);
    normal[axis] = d[axis] > 0.f ? -1.f : 1.f;
    out.hit = true;
    out.t = enter;
    return true;
}

}  // namespace

// A box holding every broadphase box Bullet's sweep of shape from one pose to another can visit: it
// runs a ray from origin to origin, fattened by the shape's box turned as at the start.
void SweptBounds(const btConvexShape& shape, const btTransform& from, const btTransform& to, btVector3& lo,
                 btVector3& hi) {
    btVector3 angular(0, 0, 0);
    btTransform turn = btTransform::getIdentity();
    btVector3 min, max;
    // Unturned at both ends, as every cast but a walker's: Bullet's turn between them comes out nought
    // and its start turn the identity, bit for bit, so neither is worked out. Its box of a shape
    // neither moving nor turning is then the shape's own box with nought added and nought times the
    // shape's angular motion disc taken off: the same bits but for the sign of a nought, which the
    // slack below does away with. The disc comes from that same box, so it is finite when the box is
    // well within the float range.
    bool boxed = false;
    if (Unturned(from.getBasis()) && Unturned(to.getBasis())) {
        shape.getAabb(turn, min, max);
        const float reach = std::fabs(min.x()) + std::fabs(min.y()) + std::fabs(min.z()) +
                            std::fabs(max.x()) + std::fabs(max.y()) + std::fabs(max.z());
        boxed = reach < 1e18f;
    } else {
        btVector3 linear;
        btTransformUtil::calculateVelocity(from, to, 1.f, linear, angular);
        turn.setRotation(from.getRotation());
    }
    if (!boxed) shape.calculateTemporalAabb(turn, btVector3(0, 0, 0), angular, 1.f, min, max);
    lo = from.getOrigin();
    lo.setMin(to.getOrigin());
    hi = from.getOrigin();
    hi.setMax(to.getOrigin());
    // Room for the rounding of Bullet's ray-box test.
    const btVector3 slack(0.05f, 0.05f, 0.05f);
    lo += min - slack;
    hi += max + slack;
}

Overlap BoxOverlap(const btBoxShape& a, const btTransform& poseA, const btBoxShape& b,
                   const btTransform& poseB) {
    constexpr float kClear = 1e-3f;
    const btVector3 ha = a.getHalfExtentsWithMargin(), hb = b.getHalfExtentsWithMargin();
    const btTransform rel = poseA.inverseTimes(poseB);
    const btMatrix3x3& r = rel.getBasis();  // column j: b's axis j in a's frame
    const btVector3& t = rel.getOrigin();
    float abs[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            abs[i][j] = std::fabs(r[i][j]);
    float least = INFINITY;
    // How far the boxes reach into each other along an axis of the given length; a gap is negative.
    auto axis = [&](float reachA, float reachB, float centres, float length) {
        const float depth = (reachA + reachB - std::fabs(centres)) / length;
        least = std::min(least, depth);
        return depth < -kClear;
    };
    for (int i = 0; i < 3; ++i)
        if (axis(ha[i], hb[0] * abs[i][0] + hb[1] * abs[i][1] + hb[2] * abs[i][2], t[i], 1.f))
            return Overlap::Clear;
    for (int j = 0; j < 3; ++j)
        if (axis(ha[0] * abs[0][j] + ha[1] * abs[1][j] + ha[2] * abs[2][j], hb[j],
                 t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j], 1.f))
            return Overlap::Clear;
    // Cross products of an edge of each; near-parallel edges are covered by the face axes.
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const float length = std::sqrt(std::max(0.f, 1.f - r[i][j] * r[i][j]));
            if (length < 1e-5f) continue;
            const float reachA = ha[i1] * abs[i2][j] + ha[i2] * abs[i1][j];
            const float reachB = hb[j1] * abs[i][j2] + hb[j2] * abs[i][j1];
            if (axis(reachA, reachB, t[i2] * r[i1][j] - t[i1] * r[i2][j], length)) return Overlap::Clear;
        }
    }
    return least > kClear ? Overlap::Deep : Overlap::Unsure;
}

bool SweepBoxes(const btBoxShape& moving, const btTransform& from, const btVector3& dir, float length,
                const btBoxShape& still, const btTransform& pose, BoxSweep& out) {
    const btVector3 ha = moving.getHalfExtentsWithMargin(), hb = still.getHalfExtentsWithMargin();
    const btMatrix3x3& ra = from.getBasis();
    const btMatrix3x3& rb = pose.getBasis();
    const btVector3 gap = pose.getOrigin() - from.getOrigin();
    float enter = -INFINITY, leave = INFINITY;
    btVector3 hitAxis(0, 0, 0);
    int kind = 0, ia = 0, ib = 0;  // 0 the moving box's face, 1 the other's, 2 an edge of each
    auto test = [&](btVector3 n, int k, int i, int j) {
        const float len = n.length();
        if (len < 1e-5f) return true;
        n /= len;
        const float reach =
            ha[0] * std::fabs(n.dot(ra.getColumn(0))) + ha[1] * std::fabs(n.dot(ra.getColumn(1))) +
            ha[2] * std::fabs(n.dot(ra.getColumn(2))) + hb[0] * std::fabs(n.dot(rb.getColumn(0))) +
            hb[1] * std::fabs(n.dot(rb.getColumn(1))) + hb[2] * std::fabs(n.dot(rb.getColumn(2)));
        const float s = n.dot(gap), v = n.dot(dir);
        if (std::fabs(v) < 1e-9f) return std::fabs(s) <= reach;
        float t0 = (s - reach) / v, t1 = (s + reach) / v;
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > enter) {
            enter = t0;
            hitAxis = v > 0.f ? -n : n;
            kind = k;
            ia = i;
            ib = j;
        }
        leave = std::min(leave, t1);
        return enter <= leave;
    };
    for (int i = 0; i < 3; ++i)
        if (!test(ra.getColumn(i), 0, i, 0)) return false;
    for (int j = 0; j < 3; ++j)
        if (!test(rb.getColumn(j), 1, 0, j)) return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (!test(ra.getColumn(i).cross(rb.getColumn(j)), 2, i, j)) return false;
    if (leave < 0.f || enter > length || enter > leave) return false;
    // Already overlapping where the cast starts: the start test, which rounds a lone box's corners
    // by its skin, found them apart, so only a sweep of the same rounded boxes can tell whether the
    // cast moves into it or away.
    if (enter <= 0.f) {
        out.startsInside = true;
        return false;
    }
    const float t = enter;
    const btVector3 at = from.getOrigin() + dir * t;
    out.distance = t;
    out.normal = hitAxis;
    if (kind == 0) {
        out.point = SupportToward(rb, pose.getOrigin(), hb, hitAxis, at);
    } else if (kind == 1) {
        out.point = SupportToward(ra, at, ha, -hitAxis, pose.getOrigin());
    } else {
        // The two edges that meet: the closest points of their lines, on the still box's edge.
        btVector3 ea = at, eb = pose.getOrigin();
        for (int k = 0; k < 3; ++k) {
            if (k != ia) ea += ra.getColumn(k) * (-hitAxis.dot(ra.getColumn(k)) > 0.f ? ha[k] : -ha[k]);
            if (k != ib) eb += rb.getColumn(k) * (hitAxis.dot(rb.getColumn(k)) > 0.f ? hb[k] : -hb[k]);
        }
        const btVector3 da = ra.getColumn(ia), db = rb.getColumn(ib);
        const btVector3 w = ea - eb;
        const float b = da.dot(db), d = da.dot(w), e = db.dot(w);
        const float denom = 1.f - b * b;
        const float u = denom > 1e-8f ? (e - b * d) / denom : 0.f;
        out.point = eb + db * std::clamp(u, -hb[ib], hb[ib]);
    }
    return true;
}

bool ExactRay(const btCollisionShape& shape, const btTransform& pose, const btVector3& from,
              const btVector3& dir, float length, Exact& out) {
    const bool box = shape.getShapeType() == BOX_SHAPE_PROXYTYPE;
    btVector3 o, d;
    bool unturned = false;
    if (box && Unturned(pose.getBasis())) {
        // Nearly all the road: a box standing unturned, whose frame is the world's moved. Turning the
        // ray into it by the identity gives each value as it is but for the sign of a zero (a sum with
        // 0 * y), which the box test never looks at: it takes magnitudes, divides by directions only
        // away from zero, and builds its normal from their signs (and that normal turned back by the
        // identity and made unit is itself). An infinity would make the turn's sums not-a-number, so
        // the shortcut is for finite values only, which a difference and the direction then are.
        o = from - pose.getOrigin();
        d = dir;
        unturned = std::isfinite(o.x() + o.y() + o.z() + dir.x() + dir.y() + dir.z());
    }
    if (!unturned) {
        const btTransform inv = pose.inverse();
        o = inv * from;
        d = inv.getBasis() * dir;
    }
    if (box) {
        btVector3 normal;
        if (RayBox(static_cast<const btBoxShape&>(shape), o, d, length, out, normal))
            out.normal = unturned ? normal : (pose.getBasis() * normal).normalized();
        return true;
    }
    auto finish = [&](float t, const btVector3& localNormal) {
        if (t > length) return;
        out.hit = true;
        out.t = t;
        out.normal = (pose.getBasis() * localNormal).normalized();
    };
    switch (shape.getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE: {
            const float r = static_cast<const btSphereShape&>(shape).getRadius();
            if (o.length2() <= r * r) {
                out.inside = true;
                return true;
            }
            float t = 0.f;
            if (SolveQuadratic(d.length2(), o.dot(d), o.length2() - r * r, t)) finish(t, o + d * t);
            return true;
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& cap = static_cast<const btCapsuleShape&>(shape);
            const int up = cap.getUpAxis();
            const float r = cap.getRadius(), half = cap.getHalfHeight();
            auto along = [&](const btVector3& p) { return std::clamp(p[up], -half, half); };
            btVector3 nearest(0, 0, 0);
            nearest[up] = along(o);
            if ((o - nearest).length2() <= r * r) {
                out.inside = true;
                return true;
            }
            float best = INFINITY;
            btVector3 bestNormal;
            // The straight part: a cylinder about the axis.
            btVector3 o2 = o, d2 = d;
            o2[up] = 0.f;
            d2[up] = 0.f;
            float t = 0.f;
            if (SolveQuadratic(d2.length2(), o2.dot(d2), o2.length2() - r * r, t)) {
                btVector3 p = o + d * t;
                if (std::fabs(p[up]) <= half) {
                    best = t;
                    bestNormal = p;
                    bestNormal[up] = 0.f;
                }
            }
            // The two round ends.
            for (float end : {-half, half}) {
                btVector3 c(0, 0, 0);
                c[up] = end;
                const btVector3 oc = o - c;
                if (SolveQuadratic(d.length2(), oc.dot(d), oc.length2() - r * r, t) && t < best) {
                    best = t;
                    bestNormal = oc + d * t;
                }
            }
            if (best < INFINITY) finish(best, bestNormal);
            return true;
        }
        default:
            return false;
    }
}

}  // namespace engine
