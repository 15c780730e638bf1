#pragma once
// Pulls the particles of the effect on its node toward a target node (the flying reward effects): each
// particle moves toward the target by t = Speed x age^SpeedSmoothness (clamped to 0..1) every frame.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/particle_types.h"

namespace engine {
class Node;
class ParticleSystem;
}  // namespace engine

class ParticleSystemTarget : public engine::Component {
public:
    float Speed = 1.f;
    float SpeedSmoothness = 1.f;
    engine::Weak<engine::Node> Target;
    engine::Weak<engine::ParticleSystem> currentParticleSystem;

    // The point the particles go to, in the system's simulation space; false without a target or system.
    bool TargetPoint(engine::Vec3& out) const;
    // One pull; runs every frame after the particles have stepped.
    void Pull();

protected:
    void Awake() override;
    void LateUpdate() override { Pull(); }

private:
    std::vector<engine::Particle> buffer_;
};
