/*
 * Runs a particle system on the CPU: playback control, emission and motion. EmitOne takes a
 * position and direction from EmitFromShape in the node's space, moves them into the simulation
 * space and appends a particle; Step ages and moves the living ones, then emits new ones by rate
 * and by bursts. Three flags steer this: emitting_ lets Step create particles, playing_ lasts
 * until the final one has died, and paused_ freezes Step. Random choices draw from random_, seeded
 * in Awake, so the order of draws decides what a seed replays.
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/render/mesh.h"
#include "engine/render/particles.h"

namespace engine {

// Keys must be sorted by time; outside their range the nearest end's colour holds. With keys at 0
// and 0.5, t = 0.125 blends a quarter of the way. Two keys at the same time make a hard step: the
// first colour applies at that time, the second right after it.
Color Gradient::Evaluate(float t) const {
    if (keys.empty()) return Color::White();
    if (t <= keys.front().time) return keys.front().color;
    for (size_t i = 1; i < keys.size(); ++i) {
        const GradientKey& a = keys[i - 1];
        const GradientKey& b = keys[i];
        if (t <= b.time) {
            float span = b.time - a.time;
            float f = span > 0.f ? (t - a.time) / span : 1.f;
            return Color(a.color.r + (b.color.r - a.color.r) * f, a.color.g + (b.color.g - a.color.g) * f,
                         a.color.b + (b.color.b - a.color.b) * f, a.color.a + (b.color.a - a.color.a) * f);
        }
    }
    return keys.back().color;
}

// A system with a randomSeed of its own does not advance the counter, so it leaves the seeds of
// the others as they were.
void ParticleSystem::Awake() {
    static std::atomic<uint32_t> counter{0};
    // Seeds of their own still replay: they follow the order in which systems wake.
    uint64_t seed = randomSeed ? randomSeed : 0x51ED27A5u + 7919u * counter++;
    random_.Seed(seed);
}

// Starts this system alone, since a child system has a playOnAwake of its own. OnDisable leaves
// flags and particles alone, so a system disabled while emitting carries on from the same state
// here instead of restarting.
void ParticleSystem::OnEnable() {
    Particles::Of(engine()).Add(this);
    if (main.playOnAwake) Play(false);
}

void ParticleSystem::OnDisable() {
    if (auto* p = engine().GetSubsystem<Particles>()) p->Remove(this);
}

// Runs fn on this system or on those found at and below its node. With withChildren set, node()
// must not be null.
template <class Fn>
void ParticleSystem::ForSystems(bool withChildren, Fn fn) {
    if (!withChildren) {
        fn(*this);
        return;
    }
    std::vector<ParticleSystem*> all;
    node()->GetComponentsInChildren<ParticleSystem>(all, true);
    for (ParticleSystem* s : all)
        fn(*s);
}

// A paused system just resumes, and one that is emitting is left alone. Otherwise the clock, delay
// and emission debt start over, while particles still alive from the last run stay.
void ParticleSystem::Play(bool withChildren) {
    ForSystems(withChildren, [](ParticleSystem& s) {
        if (s.paused_) {
            s.paused_ = false;
            return;
        }
        if (s.isEmitting()) return;
        s.playing_ = true;
        s.emitting_ = true;
        s.time_ = 0.f;
        s.delayLeft_ = std::max(0.f, s.main.startDelay);
        s.emitDebt_ = 0.0;
        s.cycleStart_ = true;
    });
}

// Also lifts a pause, because Step does nothing while paused and the remaining particles could
// never run out. With particles left, playing_ stays on until Step sees the last one die.
void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
    ForSystems(withChildren, [behavior](ParticleSystem& s) {
        s.emitting_ = false;
        s.paused_ = false;
        if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear || s.particles_.empty()) {
            s.particles_.clear();
            s.playing_ = false;
        }
    });
}

void ParticleSystem::Pause(bool withChildren) {
    ForSystems(withChildren, [](ParticleSystem& s) {
        if (s.playing_) s.paused_ = true;
    });
}

// A system that still emits keeps playing and fills up again; one that has stopped is finished at
// once.
void ParticleSystem::Clear(bool withChildren) {
    ForSystems(withChildren, [](ParticleSystem& s) {
        s.particles_.clear();
        if (!s.emitting_) s.playing_ = false;
    });
}

// Works on a stopped system too: playing_ goes on without emitting_, so Step ages these particles
// but adds none. EmitOne ignores requests beyond maxParticles.
void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i)
        EmitOne();
    if (!particles_.empty() && !playing_) playing_ = true;  // alive until they die
}

bool ParticleSystem::IsAlive(bool withChildren) const {
    if (isEmitting() || !particles_.empty()) return true;
    if (!withChildren || !node()) return false;
    std::vector<ParticleSystem*> all;
    node()->GetComponentsInChildren<ParticleSystem>(all, true);
    for (ParticleSystem* s : all)
        if (s != this && (s->isEmitting() || s->particleCount() > 0)) return true;
    return false;
}

int ParticleSystem::GetParticles(std::vector<Particle>& out) const {
    out.assign(particles_.begin(), particles_.end());
    return int(out.size());
}

// A negative count means the whole list. Of 50 particles with count 80 and maxParticles 30, the
// first 30 are taken.
void ParticleSystem::SetParticles(const std::vector<Particle>& particles, int count) {
    size_t n = count < 0 ? particles.size() : std::min(particles.size(), size_t(count));
    n = std::min(n, size_t(std::max(0, main.maxParticles)));
    particles_.assign(particles.begin(), particles.begin() + std::ptrdiff_t(n));
}

// The matrix from the space particle positions are stored in to world space. The fallback to world
// for a missing custom node matches EmitOne, which then stores world positions.
Mat4 ParticleSystem::simulationToWorld() const {
    switch (main.simulationSpace) {
        case ParticleSystemSimulationSpace::Local:
            return node() ? transform().localToWorldMatrix() : Mat4(1.f);
        case ParticleSystemSimulationSpace::World:
            return Mat4(1.f);
        case ParticleSystemSimulationSpace::Custom:
            if (Node* n = main.customSimulationSpace.get()) return n->transform().localToWorldMatrix();
            return Mat4(1.f);  // the custom node is gone: the world
    }
    return Mat4(1.f);
}

Bounds ParticleSystem::bounds() const {
    if (particles_.empty()) return Bounds(node() ? transform().position() : Vec3(0.f), Vec3(0.f));
    Mat4 m = simulationToWorld();
    // The box starts inside out, so the first particle sets both corners.
    Vec3 lo(1e30f), hi(-1e30f);
    for (const Particle& p : particles_) {
        Vec3 w(m * Vec4(p.position, 1.f));
        float r = p.startSize * 0.5f;
        lo = glm::min(lo, w - Vec3(r));
        hi = glm::max(hi, w + Vec3(r));
    }
    return Bounds::FromMinMax(lo, hi);
}

// Position and direction are in the node's space. The defaults, the origin and +z, stand when the
// shape is off; a box changes only the position, and a mesh that can't be sampled changes neither.
void ParticleSystem::EmitFromShape(Vec3& position, Vec3& direction) {
    position = Vec3(0.f);
    direction = Vec3(0.f, 0.f, 1.f);
    if (!shape.enabled) return;
    auto randomUnit = [this] {
        // Uniform on the sphere: z uniform, angle uniform.
        float z = random_.Range(-1.f, 1.f);
        float a = random_.Range(0.f, 2.f * math::kPi);
        float s = std::sqrt(std::max(0.f, 1.f - z * z));
        return Vec3(s * std::cos(a), s * std::sin(a), z);
    };
    float r = std::max(0.f, shape.radius);
    switch (shape.shapeType) {
        case ParticleSystemShapeType::Sphere:
        case ParticleSystemShapeType::Hemisphere: {
            direction = randomUnit();
            if (shape.shapeType == ParticleSystemShapeType::Hemisphere) direction.z = std::fabs(direction.z);
            // Volume grows with the cube of the radius, so the cube root spreads points evenly: a
            // draw of 0.125 lands at half the radius, which encloses an eighth of the volume.
            position = direction * r * std::cbrt(random_.Value());
            break;
        }
        case ParticleSystemShapeType::Cone:
        case ParticleSystemShapeType::Circle: {
            float a = random_.Range(0.f, 2.f * math::kPi);
            // The same for a disc, where area grows with the square: a draw of 0.25 lands at half
            // the radius.
            float d = std::sqrt(random_.Value());
            Vec2 onDisc(std::cos(a) * d, std::sin(a) * d);
            position = Vec3(onDisc * r, 0.f);
            if (shape.shapeType == ParticleSystemShapeType::Circle) {
                direction = math::Normalized(Vec3(onDisc, 0.f));
                // The exact centre has no outward direction, so x stands in.
                if (direction == Vec3(0.f)) direction = Vec3(1.f, 0.f, 0.f);
            } else {
                // Tilted outwards by the cone's angle at the rim, less towards the middle.
                float tilt = std::clamp(shape.angle, 0.f, 90.f) * math::kDeg2Rad;
                Vec2 out = onDisc * std::sin(tilt);
                // With angle 30, a point on the rim gets (0.5, 0.866) outwards and forwards, a
                // tilt of 30 degrees; the centre shoots straight along z.
                direction = math::Normalized(Vec3(out, std::cos(tilt * d)));
            }
            break;
        }
        case ParticleSystemShapeType::Mesh:
            EmitFromMesh(position, direction);
            break;
        case ParticleSystemShapeType::Box:
            position =
                Vec3(random_.Range(-0.5f, 0.5f), random_.Range(-0.5f, 0.5f), random_.Range(-0.5f, 0.5f)) *
                shape.boxSize;
            break;
    }
}

// Picks a triangle with a chance proportional to its area, then a point spread evenly over it, and
// uses the face normal as direction. Without a mesh, or with no area at all, the caller's values
// stay.
void ParticleSystem::EmitFromMesh(Vec3& position, Vec3& direction) {
    const Mesh* mesh = shape.mesh.get();
    if (!mesh) return;
    const auto& v = mesh->vertices();
    const auto& t = mesh->triangles();
    // The running area totals are rebuilt only for another mesh or a new version, not for each
    // particle.
    if (mesh->id() != meshId_ || mesh->version() != meshVersion_) {
        meshAreas_.clear();
        float total = 0.f;
        for (size_t i = 0; i + 2 < t.size(); i += 3) {
            if (t[i] >= v.size() || t[i + 1] >= v.size() || t[i + 2] >= v.size()) {
                // An entry is pushed even so, to keep the list's index equal to the triangle
                // number used in the lookup below.
                meshAreas_.push_back(total);  // a bad index: never picked
                continue;
            }
            total += 0.5f * glm::length(glm::cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]));
            meshAreas_.push_back(total);
        }
        meshId_ = mesh->id();
        meshVersion_ = mesh->version();
    }
    if (meshAreas_.empty() || meshAreas_.back() <= 0.f) return;
    float pick = random_.Range(0.f, meshAreas_.back());
    // Areas 1, 0 and 3 give totals 1, 1 and 4: a pick of 0.5 finds triangle 0, while picks of 1
    // and 2 both find triangle 2.
    size_t tri = size_t(std::upper_bound(meshAreas_.begin(), meshAreas_.end(), pick) - meshAreas_.begin());
    tri = std::min(tri, meshAreas_.size() - 1);
    // Zero-area and badly indexed triangles hold no share of the running total, so upper_bound skips them.
    const Vec3 &a = v[t[tri * 3]], &b = v[t[tri * 3 + 1]], &c = v[t[tri * 3 + 2]];
    float u = random_.Value(), w = random_.Value();
    // u and w span a parallelogram; points in its far half are folded back into the triangle, so
    // (0.8, 0.6) becomes (0.2, 0.4).
    if (u + w > 1.f) {
        u = 1.f - u;
        w = 1.f - w;
    }
    position = a + (b - a) * u + (c - a) * w;
    Vec3 n = math::Normalized(glm::cross(b - a, c - a));
    direction = n == Vec3(0.f) ? Vec3(0.f, 0.f, 1.f) : n;
}

// Adds one particle unless the system is full, in which case no random numbers are drawn either.
// Reordering the draws below would change what existing seeds produce.
void ParticleSystem::EmitOne() {
    if (int(particles_.size()) >= std::max(0, main.maxParticles)) return;
    Vec3 pos, dir;
    EmitFromShape(pos, dir);
    Particle p;
    Vec3 vel = dir * main.startSpeed.Evaluate(random_);
    // Local space keeps the shape's values as they are. The other spaces go to world first, and a
    // custom node then takes them into its own space.
    if (node() && main.simulationSpace != ParticleSystemSimulationSpace::Local) {
        const Transform& t = transform();
        Vec3 wp = t.TransformPoint(pos), wv = t.TransformDirection(vel);
        Node* custom = main.customSimulationSpace.get();
        if (main.simulationSpace == ParticleSystemSimulationSpace::Custom && custom) {
            wp = custom->transform().InverseTransformPoint(wp);
            wv = custom->transform().InverseTransformDirection(wv);
        }
        pos = wp;
        vel = wv;
    }
    p.position = pos;
    p.velocity = vel;
    // The floor keeps a lifetime of zero or less from creating a particle that is already dead.
    p.startLifetime = std::max(1e-3f, main.startLifetime.Evaluate(random_));
    p.remainingLifetime = p.startLifetime;
    p.startSize = std::max(0.f, main.startSize.Evaluate(random_));
    p.startColor = main.startColor;
    p.rotation = main.startRotation.Evaluate(random_);
    p.randomSeed = random_.NextU32();
    particles_.push_back(p);
}

// Living particles move before new ones are emitted, so a newborn stays at its starting point
// until the next step. The negated test also turns away a dt that is not a number.
void ParticleSystem::Step(float dt) {
    if (paused_ || !(dt > 0.f)) return;
    if (!particles_.empty()) {
        Vec3 g = Vec3(0.f, -9.81f, 0.f) * main.gravityModifier * dt;
        // Without gravity there is nothing to turn into the simulation space.
        if (main.gravityModifier != 0.f && main.simulationSpace != ParticleSystemSimulationSpace::World)
            g = Vec3(worldToSimulation() * Vec4(g, 0.f));
        // One pass moves the particles and closes up over the ones that die, keeping their order.
        size_t kept = 0;
        for (Particle& p : particles_) {
            p.remainingLifetime -= dt;
            // Velocity changes first and the position uses the new value: from rest, with normal
            // gravity in world space and dt 0.1, y speed becomes -0.981 and the particle drops
            // 0.0981.
            p.velocity += g;
            p.position += p.velocity * dt;
            if (p.remainingLifetime > 0.f) particles_[kept++] = p;
        }
        particles_.resize(kept);
    }
    if (playing_ && emitting_) {
        float t = dt;
        // Only what the delay leaves of the step counts for emission: a delay of 0.05 in a step of
        // 0.08 leaves 0.03.
        if (delayLeft_ > 0.f) {
            float used = std::min(delayLeft_, t);
            delayLeft_ -= used;
            t -= used;
        }
        if (t > 0.f) {
            const float duration = std::max(main.duration, 1e-3f);
            if (emission.enabled) {
                // Fractions carry over between steps: rate 10 over 0.25 seconds owes 2.5, which
                // emits two and keeps 0.5.
                emitDebt_ += double(std::max(0.f, emission.rateOverTime.Evaluate(random_))) * double(t);
                // A long frame emits at most a full system, so a hitch does not flood the screen.
                emitDebt_ = std::min(emitDebt_, double(std::max(0, main.maxParticles)));
                // The small tolerance lets a sum that rounding left just short of 1 still emit.
                // Debt is paid even when EmitOne refuses for lack of room, so a full system builds
                // up no backlog.
                while (emitDebt_ >= 1.0 - 1e-6) {
                    EmitOne();
                    emitDebt_ -= 1.0;
                }
                emitDebt_ = std::max(emitDebt_, 0.0);
            }
            // Bursts whose time falls in this step, cycle by cycle (a long step may wrap a short loop).
            float from = time_, left = t;
            // Each pass covers the times after from up to and including to; at a cycle's start,
            // from itself counts too, so a burst at 0 fires. With duration 1, time 0.9 and t 0.3,
            // a looping system covers 0.9 to 1, then 0 to 0.2. After four passes the rest of the
            // step is dropped.
            for (int cycles = 0; cycles < 4 && left > 0.f; ++cycles) {
                float to = std::min(from + left, duration);
                if (emission.enabled)
                    for (const Burst& b : emission.bursts)
                        if ((b.time > from || (cycleStart_ && b.time >= from)) && b.time <= to)
                            for (int i = 0; i < b.count; ++i)
                                EmitOne();
                cycleStart_ = false;
                left -= to - from;
                from = to;
                // The step ended inside the cycle. Ending exactly on duration goes on to wrap
                // instead, so a burst at 0 fires in the next step.
                if (to < duration) break;
                if (!main.loop) {
                    emitting_ = false;
                    break;
                }
                from = 0.f;
                cycleStart_ = true;
            }
            time_ = from;
        }
    }
    // Ends playback once emission has stopped and the last particle is gone, whether Stop, a
    // finished run or Emit led here.
    if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

}  // namespace engine
