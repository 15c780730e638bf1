#pragma once
// Spline helpers of the weapon trail: uniform Catmull-Rom through a list of points.
#include <vector>

#include "engine/core/mathx.h"

class Interpolate {
public:
    // The point at t = elapsedTime / duration between start and end, bent by their neighbours.
    static engine::Vec3 CatmullRom(const engine::Vec3& previous, const engine::Vec3& start,
                                   const engine::Vec3& end, const engine::Vec3& next, float elapsedTime,
                                   float duration);
    // The first point, then `slices` samples per segment, each segment ending on its end point; the ends
    // of an open list stand in for their missing neighbours, a loop closes back to the first point.
    static std::vector<engine::Vec3> NewCatmullRom(const std::vector<engine::Vec3>& points, int slices,
                                                   bool loop);
    static engine::Vec3 Identity(const engine::Vec3& v) { return v; }
};
