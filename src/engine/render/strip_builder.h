#pragma once
// Ribbons that face the camera through a list of world points, for lines and trails: each point gets a
// width and a colour, the texture runs along the length (u) and across (v).
#include <vector>

#include "engine/core/mathx.h"

namespace engine {

class Mesh;

struct StripPoint {
    Vec3 position;
    float width = 1.f;
    Color color;
};

// Appends the ribbon to mesh (vertices, normals, colours, uv, triangles); nothing for fewer than 2
// points. loop joins the last point back to the first.
void BuildCameraStrip(const std::vector<StripPoint>& points, const Vec3& cameraPosition, bool loop,
                      Mesh& mesh);

}  // namespace engine
