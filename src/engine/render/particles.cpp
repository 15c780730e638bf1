#include "engine/render/particles.h"

#include <algorithm>

#include "engine/render/particle_system.h"

namespace engine {

Particles::Particles(Engine& engine) : engine_(engine) {
    token_ = engine.AddPhaseHandler(Phase::Animate, [this] {
        const Time& t = engine_.time();
        Step(t.deltaTime(), t.unscaledDeltaTime());
    });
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
    // A copy: stepping never adds systems, but a callback of the future might. Taken into a buffer
    // kept from the last frame, so a frame allocates nothing.
    std::vector<Weak<ParticleSystem>> list = std::move(stepBuffer_);
    list.assign(systems_.begin(), systems_.end());
    for (auto& w : list)
        if (ParticleSystem* s = w.get())
            s->Step((s->main.useUnscaledTime ? unscaledDeltaTime : deltaTime) * s->main.simulationSpeed);
    list.clear();
    stepBuffer_ = std::move(list);
}

void Particles::CollectSystems(std::vector<ParticleSystem*>& out) const {
    out.clear();
    for (const auto& s : systems_)
        if (ParticleSystem* p = s.get()) out.push_back(p);
}

}  // namespace engine
