#pragma once
// Makes the graphics of the canvas on its node hittable by the pointer. A world-space canvas also needs
// the way from a screen point to a ray into the world (its camera's), which the renderer or a test sets.
#include <functional>

#include "engine/core/component.h"
#include "engine/core/mathx.h"

namespace engine {

struct Ray {
    Vec3 origin{0.f};
    Vec3 direction{0.f, 0.f, 1.f};
};

class GraphicRaycaster : public Component {
public:
    std::function<bool(Vec2 screenPoint, Ray& ray)> screenToRay;
};

}  // namespace engine
