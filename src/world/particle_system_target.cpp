#include "world/particle_system_target.h"

#include <algorithm>
#include <cmath>

#include "engine/core/node.h"
#include "engine/render/particle_system.h"

void ParticleSystemTarget::Awake() {
    currentParticleSystem = engine::Weak<engine::ParticleSystem>(GetComponent<engine::ParticleSystem>());
}

bool ParticleSystemTarget::TargetPoint(engine::Vec3& out) const {
    engine::Node* target = Target.get();
    engine::ParticleSystem* system = currentParticleSystem.get();
    if (!target || !system) return false;
    // Straight into the space the particles live in (world, the node's own or the custom node's); scaling
    // the point by the node's world scale on top would land them beside the target on any scaled node.
    out = engine::Vec3(glm::inverse(system->simulationToWorld()) *
                       engine::Vec4(target->transform().position(), 1.f));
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
