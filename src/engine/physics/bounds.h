/*
 * Keeps a box as centre and half size and derives corners and full size on request.
 */
#pragma once
// An axis-aligned box in world space.
#include <algorithm>

#include "engine/core/mathx.h"

namespace engine {

struct Bounds {
    Vec3 center{0.f};
    Vec3 extents{0.f};  // half the size

    Bounds() = default;
    // Takes the full size: 2 along an axis gives an extent of 1.
    Bounds(const Vec3& c, const Vec3& size) : center(c), extents(size * 0.5f) {}
    static Bounds FromMinMax(const Vec3& lo, const Vec3& hi) { return Bounds((lo + hi) * 0.5f, hi - lo); }

    Vec3 size() const { return extents * 2.f; }
    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
    // Points on a face count as inside.
    bool Contains(const Vec3& p) const {
        Vec3 d = glm::abs(p - center);
        return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
    }
    // The current box stays covered, even a default one: adding (2, 0, 0) to it gives centre (1,
    // 0, 0) and extents (1, 0, 0).
    void Encapsulate(const Vec3& p) { *this = FromMinMax(glm::min(min(), p), glm::max(max(), p)); }
};

}  // namespace engine
