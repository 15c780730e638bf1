/*
 * Turns a camera distance into linear fog strength.
 */
#include "engine/render/render_settings.h"

namespace engine {

float RenderSettings::FogAmount(float distance) const {
    if (!fog) return 0.f;
    // An empty or reversed range becomes a hard step, which avoids dividing by zero.
    if (fogEndDistance <= fogStartDistance) return distance >= fogEndDistance ? 1.f : 0.f;
    return math::Clamp01((distance - fogStartDistance) / (fogEndDistance - fogStartDistance));
}

}  // namespace engine
