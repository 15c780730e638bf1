#pragma once
// The small value types of particle systems: a number that is constant or random between two bounds,
// a colour gradient, and one live particle.
#include <cstdint>
#include <vector>

#include "engine/core/mathx.h"
#include "engine/core/random.h"

namespace engine {

struct MinMaxCurve {
    float min = 0.f;
    float max = 0.f;
    MinMaxCurve() = default;
    MinMaxCurve(float constant) : min(constant), max(constant) {}
    MinMaxCurve(float lo, float hi) : min(lo), max(hi) {}
    bool isConstant() const { return min == max; }
    // The constant, or a value between the bounds.
    float Evaluate(Random& random) const { return isConstant() ? max : random.Range(min, max); }
};

struct GradientKey {
    float time = 0.f;
    Color color;
};

// Keys by time in 0..1, blended linearly; before the first and after the last key their colours hold.
struct Gradient {
    std::vector<GradientKey> keys;
    Color Evaluate(float t) const;
};

struct Particle {
    // In the system's simulation space: the node's local space, the world, or the custom node's space.
    Vec3 position{0.f};
    Vec3 velocity{0.f};
    float startLifetime = 1.f;
    float remainingLifetime = 1.f;
    float startSize = 1.f;
    Color startColor;
    float rotation = 0.f;  // degrees about the view direction
    uint32_t randomSeed = 0;

    float age() const { return startLifetime - remainingLifetime; }
    // 0 when born, 1 when it dies.
    float normalizedAge() const {
        return startLifetime > 0.f ? math::Clamp01(1.f - remainingLifetime / startLifetime) : 1.f;
    }
};

}  // namespace engine
