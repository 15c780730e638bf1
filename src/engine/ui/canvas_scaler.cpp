/*
 * Works out one scale factor from the public settings and a screen size and stores nothing.
 * Settings it cannot use log a warning and give 1.
 */
#include "engine/ui/canvas_scaler.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace engine {

float CanvasScaler::ComputeScaleFactor(Vec2 screen) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) {
        if (std::isfinite(scaleFactor) && scaleFactor > 0.f) return scaleFactor;
        LOG_WARN("ui") << "canvas scaler '" << (node() ? name() : std::string("?")) << "': scale factor "
                       << scaleFactor << " is not positive; using 1";
        return 1.f;
    }
    Vec2 ref = referenceResolution;
    // The comparisons are negated so that NaN fails them too; zero or negative sizes never reach
    // the divisions and logarithms below.
    if (!(ref.x > 0.f && ref.y > 0.f && screen.x > 0.f && screen.y > 0.f) || !std::isfinite(ref.x) ||
        !std::isfinite(ref.y)) {
        LOG_WARN("ui") << "canvas scaler '" << (node() ? name() : std::string("?")) << "': reference "
                       << ref.x << "x" << ref.y << " for screen " << screen.x << "x" << screen.y
                       << "; using 1";
        return 1.f;
    }
    if (screenMatchMode == ScreenMatchMode::Expand) return std::min(screen.x / ref.x, screen.y / ref.y);
    // Blending the logarithms keeps a match of 0.5 fair to both axes: half of 2x and half of 0.5x is 1x.
    float match = math::Clamp01(std::isfinite(matchWidthOrHeight) ? matchWidthOrHeight : 0.f);
    float logW = std::log2(screen.x / ref.x);
    float logH = std::log2(screen.y / ref.y);
    // For 1600x600 against 800x600, logW is 1 and logH is 0: match 0 gives 2, match 1 gives 1,
    // match 0.5 about 1.41.
    return std::exp2(logW + (logH - logW) * match);
}

}  // namespace engine
