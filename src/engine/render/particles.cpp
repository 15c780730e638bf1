#include "engine/render/particles.h"

#include <algorithm>

#include "engine/render/particle_system.h"

namespace engine {

Particles::Particles(Engine& engine) : engine_(engine) {
    token_ = engine.AddPhaseHandler(
        Phase::Animate,
        [this] {
            const Time& t = engine_.time();
            Step(t.deltaTime(), t.unscaledDeltaTime());
        },
        PhaseOrder::kParticles);
}

Particles::~Particles() {
    engine_.RemovePhaseHandler(token_);
}

Particles& Particles::Of(Engine& engine) {
    if (auto* p = engine.GetSubsystem<Particles>()) return *p;
    return engine.AddSubsystem<Particles>(engine);
}

void Particles::Add(ParticleSystem* system) {
    for (auto& s : systems_)
        if (s.get() == system) return;
    systems_.emplace_back(system);
}

void Particles::Remove(ParticleSystem* system) {
    std::erase_if(systems_, [system](const Weak<ParticleSystem>& s) { return !s || s.get() == system; });
}

std::vector<ParticleSystem*> Particles::systems() const {
    std::vector<ParticleSystem*> out;
    for (const auto& s : systems_)
        if (ParticleSystem* p = s.get()) out.push_back(p);
    return out;
}

void Particles::Step(float deltaTime, float unscaledDeltaTime) {
    std::erase_if(systems_, [](const Weak<ParticleSystem>& s) { return !s; });
    // Stepping calls out to nothing, so the list cannot change under the walk: no copy of it. By
    // index all the same, so that a system added on the way would only wait for the next frame.
    const size_t count = systems_.size();
    for (size_t i = 0; i < count && i < systems_.size(); ++i)
        if (ParticleSystem* s = systems_[i].get())
            s->Step((s->main.useUnscaledTime ? unscaledDeltaTime : deltaTime) * s->main.simulationSpeed);
}

void Particles::CollectSystems(std::vector<ParticleSystem*>& out) const {
    out.clear();
    for (const auto& s : systems_)
        if (ParticleSystem* p = s.get()) out.push_back(p);
}

}  // namespace engine
