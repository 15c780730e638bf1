#pragma once
// Particles emitted over time and in bursts from a shape, living for their lifetime under gravity, with
// colour and size over their life. Play and Stop reach the systems below the node too unless told not to;
// a stopped system lets its particles live out their lives unless asked to clear them. Particles are
// kept in the simulation space (the node's own, the world, or a custom node's) and can be read and
// written back, which effects use to steer them. The engine's Particles service steps every enabled
// system in the animation phase.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/physics/bounds.h"
#include "engine/render/particle_types.h"

namespace engine {

class Material;
class Mesh;
class Node;

enum class ParticleSystemSimulationSpace { Local, World, Custom };
enum class ParticleSystemStopBehavior { StopEmittingAndClear, StopEmitting };
// Mesh: from the surface of a mesh (in the system's own space), each triangle by its area, outwards
// along its normal.
enum class ParticleSystemShapeType { Sphere, Hemisphere, Cone, Box, Circle, Mesh };

class ParticleSystem : public Component {
public:
    struct MainModule {
        float duration = 5.f;
        bool loop = true;
        float startDelay = 0.f;
        MinMaxCurve startLifetime{5.f};
        MinMaxCurve startSpeed{5.f};
        MinMaxCurve startSize{1.f};
        MinMaxCurve startRotation{0.f};
        Color startColor = Color::White();
        // Times the world's gravity (9.81 down).
        float gravityModifier = 0.f;
        ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
        Weak<Node> customSimulationSpace;
        bool playOnAwake = true;
        int maxParticles = 1000;
        bool useUnscaledTime = false;
        float simulationSpeed = 1.f;
    };
    struct Burst {
        float time = 0.f;
        int count = 1;
    };
    struct EmissionModule {
        bool enabled = true;
        // Particles per second.
        MinMaxCurve rateOverTime{10.f};
        std::vector<Burst> bursts;
    };
    struct ShapeModule {
        bool enabled = true;
        ParticleSystemShapeType shapeType = ParticleSystemShapeType::Cone;
        float radius = 1.f;
        // Cone opening in degrees.
        float angle = 25.f;
        Vec3 boxSize{1.f};
        // The Mesh shape's surface; with none (or no triangles) particles start at the origin.
        std::shared_ptr<const Mesh> mesh;
    };
    struct ColorOverLifetimeModule {
        bool enabled = false;
        Gradient color;
    };
    struct SizeOverLifetimeModule {
        bool enabled = false;
        float start = 1.f;
        float end = 1.f;
    };

    MainModule main;
    EmissionModule emission;
    ShapeModule shape;
    ColorOverLifetimeModule colorOverLifetime;
    SizeOverLifetimeModule sizeOverLifetime;
    // None: the default soft dots.
    std::shared_ptr<Material> material;
    // 0: a seed of its own; anything else replays the same particles.
    uint32_t randomSeed = 0;

    void Play(bool withChildren = true);
    void Stop(bool withChildren = true,
              ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    void Pause(bool withChildren = true);
    void Clear(bool withChildren = true);
    // Emits count particles at once, playing or not.
    void Emit(int count);

    bool isPlaying() const { return playing_ && !paused_; }
    bool isEmitting() const { return playing_ && emitting_ && !paused_; }
    bool isPaused() const { return paused_; }
    bool isStopped() const { return !playing_ && !paused_; }
    // Emitting, or particles still alive (here or below).
    bool IsAlive(bool withChildren = true) const;
    int particleCount() const { return int(particles_.size()); }
    // Seconds into the current cycle.
    float time() const { return time_; }

    // Copies the live particles into out; returns how many.
    int GetParticles(std::vector<Particle>& out) const;
    // Replaces the live particles with the first count of these (all for count < 0), up to maxParticles.
    void SetParticles(const std::vector<Particle>& particles, int count = -1);

    // Simulation space to world.
    Mat4 simulationToWorld() const;
    Vec3 ToWorld(const Vec3& p) const { return Vec3(simulationToWorld() * Vec4(p, 1.f)); }
    // World box around the live particles and their sizes.
    Bounds bounds() const;

    // One step of dt seconds of its own clock; the Particles service calls it.
    void Step(float dt);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    template <class Fn>
    void ForSystems(bool withChildren, Fn fn);
    void EmitOne();
    void EmitFromShape(Vec3& position, Vec3& direction);
    void EmitFromMesh(Vec3& position, Vec3& direction);
    Mat4 worldToSimulation() const { return glm::inverse(simulationToWorld()); }

    std::vector<Particle> particles_;
    Random random_;
    bool playing_ = false;
    bool emitting_ = false;
    bool paused_ = false;
    float time_ = 0.f;
    float delayLeft_ = 0.f;
    double emitDebt_ = 0.0;
    // Bursts due at the very start of a cycle fire in its first step.
    bool cycleStart_ = true;
    // Running triangle areas of the shape's mesh, remade when the mesh or its version changes.
    std::vector<float> meshAreas_;
    uint64_t meshId_ = 0, meshVersion_ = 0;
};

}  // namespace engine
