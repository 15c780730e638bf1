#pragma once
// Steps every enabled particle system once a frame in the animation phase, on scaled time (or
// unscaled, for systems that ask), and lists them for the renderer.
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/object.h"

namespace engine {

class ParticleSystem;

class Particles : public Subsystem {
public:
    explicit Particles(Engine& engine);
    ~Particles() override;
    // The engine's service, added on first use.
    static Particles& Of(Engine& engine);

    void Add(ParticleSystem* system);
    void Remove(ParticleSystem* system);
    std::vector<ParticleSystem*> systems() const;
    // The same into the caller's buffer, for callers that ask every frame.
    void CollectSystems(std::vector<ParticleSystem*>& out) const;
    void Step(float deltaTime, float unscaledDeltaTime);

private:
    Engine& engine_;
    EventToken token_ = 0;
    std::vector<Weak<ParticleSystem>> systems_;
};

}  // namespace engine
