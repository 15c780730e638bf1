#pragma once
// Pulls the particles of the effect on its node toward a target node (the flying reward effects): each
// particle moves toward the target by t = Speed x age^SpeedSmoothness (clamped to 0..1) every frame.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/particle_types.h"

namespace engine {
class Canvas;
class Node;
class ParticleSystem;
}  // namespace engine

class ParticleSystemTarget : public engine::Component {
public:
    float Speed = 1.f;
    float SpeedSmoothness = 1.f;
    engine::Weak<engine::Node> Target;
    engine::Weak<engine::ParticleSystem> currentParticleSystem;

    // Where a node shows on the canvas, in the canvas's world units: a UI node's own position, a node of
    // the world seen through the main camera. An effect on a canvas that starts at a world thing or flies
    // to one (the treasure's diamonds fly from the box to the rider) must go through this, or it plays
    // at the world coordinates read as the canvas's, down at the screen's lower-left corner.
    static engine::Vec3 CanvasPointOf(const engine::Node* node, const engine::Canvas* canvas);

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
