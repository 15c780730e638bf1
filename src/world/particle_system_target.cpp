#include "world/particle_system_target.h"

#include <algorithm>
#include <cmath>

#include "engine/core/node.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/ui/canvas.h"

void ParticleSystemTarget::Awake() {
    currentParticleSystem = engine::Weak<engine::ParticleSystem>(GetComponent<engine::ParticleSystem>());
}

engine::Vec3 ParticleSystemTarget::CanvasPointOf(const engine::Node* node, const engine::Canvas* canvas) {
    const engine::Vec3 world = node->transform().position();
    if (!canvas || node->GetComponentInParent<engine::Canvas>()) return world;
    const engine::Camera* eye = engine::Camera::Main(node->engine());
    if (!eye) return world;
    engine::Vec3 screen = eye->WorldToScreenPoint(world);
    const engine::Canvas* root = canvas->rootCanvas() ? canvas->rootCanvas() : canvas;
    const engine::Camera* ui = root->renderMode == engine::RenderMode::ScreenSpaceOverlay
                                   ? nullptr
                                   : root->node()->GetComponent<engine::Camera>();
    // An overlay canvas's world units are the screen's pixels.
    if (!ui) return {screen.x, screen.y, 0.f};
    screen.z = root->planeDistance;
    return ui->ScreenToWorldPoint(screen);
}

bool ParticleSystemTarget::TargetPoint(engine::Vec3& out) const {
    engine::Node* target = Target.get();
    engine::ParticleSystem* system = currentParticleSystem.get();
    if (!target || !system) return false;
    const engine::Vec3 at = CanvasPointOf(target, node()->GetComponentInParent<engine::Canvas>());
    // Straight into the space the particles live in (world, the node's own or the custom node's); scaling
    // the point by the node's world scale on top would land them beside the target on any scaled node.
    out = engine::Vec3(glm::inverse(system->simulationToWorld()) * engine::Vec4(at, 1.f));
    return true;
}

void ParticleSystemTarget::Pull() {
    engine::ParticleSystem* system = currentParticleSystem.get();
    engine::Vec3 point;
    if (!system || !system->IsAlive() || !TargetPoint(point)) return;
    int count = system->GetParticles(buffer_);
    if (count <= 0) return;
    for (int i = 0; i < count; ++i) {
        engine::Particle& particle = buffer_[size_t(i)];
        float age = std::max(0.f, particle.age());
        float t = std::clamp(Speed * std::pow(age, SpeedSmoothness), 0.f, 1.f);
        particle.position += (point - particle.position) * t;
    }
    system->SetParticles(buffer_, count);
}
