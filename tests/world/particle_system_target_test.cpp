// The particle pull of the flying reward effects: each particle moves toward the target by
// Speed x age^SpeedSmoothness of the way every frame, in whatever space the system simulates.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/render/particle_system.h"
#include "support/engine_fixture.h"
#include "world/particle_system_target.h"

using namespace engine;

namespace {

class PullTest : public testsupport::EngineTest {
protected:
    Node* target = nullptr;
    // Builds the effect on an inactive node, so its components are fully set up before they become
    // active. No start speed, emission rate or shape leaves three particles whose movement comes
    // from the pull. The offset and the scale of 2 make local and world coordinates differ, so a
    // mixed-up space would show. The target is 40 above the effect.
    ParticleSystemTarget* Make(ParticleSystemSimulationSpace space, Node* custom = nullptr) {
        Node* n = engine.CreateNode("fx");
        n->transform().SetPosition(Vec3(10.f, 0.f, 0.f));
        n->transform().SetLocalScale(Vec3(2.f));
        n->SetActive(false);
        auto* ps = n->AddComponent<ParticleSystem>();
        ps->main.startSpeed = 0.f;
        ps->main.startLifetime = 5.f;
        ps->main.simulationSpace = space;
        ps->main.customSimulationSpace = Weak<Node>(custom);
        ps->emission.rateOverTime = 0.f;
        ps->shape.enabled = false;
        auto* pull = n->AddComponent<ParticleSystemTarget>();
        n->SetActive(true);
        target = engine.CreateNode("icon");
        target->transform().SetPosition(Vec3(10.f, 40.f, 0.f));
        pull->Target = Weak<Node>(target);
        ps->Emit(3);
        return pull;
    }
    // Particles are stored in the simulation space, so they are converted before being compared
    // with world points.
    std::vector<Vec3> WorldPositions(ParticleSystemTarget* pull) {
        std::vector<Particle> ps;
        pull->currentParticleSystem->GetParticles(ps);
        std::vector<Vec3> out;
        for (const Particle& p : ps)
            out.push_back(pull->currentParticleSystem->ToWorld(p.position));
        return out;
    }
};

}  // namespace

TEST_F(PullTest, ParticlesReachTheTargetInEverySimulationSpace) {
    Node* custom = engine.CreateNode("space");
    custom->transform().SetPosition(Vec3(-5.f, 3.f, 1.f));
    for (auto space : {ParticleSystemSimulationSpace::World, ParticleSystemSimulationSpace::Local,
                       ParticleSystemSimulationSpace::Custom}) {
        SCOPED_TRACE(int(space));
        ParticleSystemTarget* pull = Make(space, custom);
        // The lifetime of 5 seconds keeps the particles alive past this point.
        Seconds(1.2);  // age past 1: t reaches 1 at Speed 1
        for (const Vec3& p : WorldPositions(pull))
            EXPECT_LT(glm::length(p - Vec3(10.f, 40.f, 0.f)), 1e-3f);
        engine.Destroy(pull->node());
        engine.Destroy(target);
        Frames(1);
    }
}

TEST_F(PullTest, YoungParticlesMoveOnlyPartOfTheWay) {
    ParticleSystemTarget* pull = Make(ParticleSystemSimulationSpace::World);
    pull->Speed = 0.5f;
    pull->SpeedSmoothness = 2.f;
    // The way is 40 long, so a frame moves a particle by at most 0.005 x 40 = 0.2, and six frames
    // by at most 1.2, below the limit of 2.
    Frames(6);  // age 0.1: t = 0.5 x 0.01 per frame
    for (const Vec3& p : WorldPositions(pull)) {
        EXPECT_GT(p.y, 0.f);
        EXPECT_LT(p.y, 2.f);
    }
    // Without a target nothing moves.
    pull->Target.reset();
    auto before = WorldPositions(pull);
    Frames(30);
    // Exact equality works because nothing else moves the particles, and none expires in this
    // time.
    EXPECT_EQ(WorldPositions(pull), before);
}
