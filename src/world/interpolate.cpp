/*
 * Evaluates a cubic curve that passes through its control points and samples it into a denser
 * list. Each segment takes its shape from four neighbouring points.
 */
#include "world/interpolate.h"

#include <algorithm>

engine::Vec3 Interpolate::CatmullRom(const engine::Vec3& previous, const engine::Vec3& start,
                                     const engine::Vec3& end, const engine::Vec3& next, float elapsedTime,
                                     float duration) {
    // A zero duration counts as finished and gives the end point. At t = 0.5 the weights are
    // -0.0625, 0.5625, 0.5625 and -0.0625, which sum to 1.
    const float t = duration != 0.f ? elapsedTime / duration : 1.f;
    const float t2 = t * t, t3 = t2 * t;
    return previous * (-0.5f * t3 + t2 - 0.5f * t) + start * (1.5f * t3 - 2.5f * t2 + 1.f) +
           end * (-1.5f * t3 + 2.f * t2 + 0.5f * t) + next * (0.5f * t3 - 0.5f * t2);
}

std::vector<engine::Vec3> Interpolate::NewCatmullRom(const std::vector<engine::Vec3>& points, int slices,
                                                     bool loop) {
    std::vector<engine::Vec3> out;
    const int n = int(points.size());
    if (n < 2) return points;
    slices = std::max(slices, 1);
    auto at = [&](int i) {
        // The second modulo handles negative indices: with 4 points, -1 wraps to 3.
        if (loop) return points[size_t(((i % n) + n) % n)];
        return points[size_t(std::clamp(i, 0, n - 1))];
    };
    const int segments = loop ? n : n - 1;
    // Four points at 3 slices give 10 samples open and 13 looped.
    out.reserve(size_t(1 + segments * slices));
    out.push_back(points.front());
    for (int s = 0; s < segments; ++s)
        for (int k = 1; k <= slices; ++k)
            out.push_back(CatmullRom(at(s - 1), at(s), at(s + 1), at(s + 2), float(k), float(slices)));
    return out;
}
