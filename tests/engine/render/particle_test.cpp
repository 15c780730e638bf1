// Particle systems on the stepped clock: how many are emitted and when, how long they live, play and
// stop reaching the systems below, the three simulation spaces, reading and writing live particles,
// and the colour and size they are drawn with.
#include <gtest/gtest.h>

#include "engine/render/particle_system.h"
#include "engine/render/particles.h"
#include "engine/render/render_frame.h"
#include "engine/render/render_system.h"
#include "support/engine_fixture.h"

using namespace engine;

namespace {

// Runs particle systems on a clock the tests step by hand, at sixty frames a second, so that
// counts and ages can be worked out beforehand. Make gives a system that already plays; a test
// then changes its modules, steps time with Frames or Seconds and reads the result through
// GetParticles or particleCount. Tests that need an exact number of particles first stop and clear
// the system or switch its emission off, and use Emit or SetParticles. Only the last test adds a
// render system, to look at the quads that are drawn.
class ParticleTest : public testsupport::EngineTest {
protected:
    // A system that shoots straight along its forward at 1 m/s, one particle every tenth of a second.
    ParticleSystem* Make(const std::string& name, Node* parent = nullptr, uint32_t seed = 42) {
        Node* n = engine.CreateNode(name, parent);
        // The node stays inactive while the fields are filled in, so the system wakes with its
        // seed and rates in place. Activating it starts it playing, which is why tests can step
        // time without calling Play.
        n->SetActive(false);
        auto* ps = n->AddComponent<ParticleSystem>();
        ps->randomSeed = seed;
        ps->main.startLifetime = 1.f;
        ps->main.startSpeed = 1.f;
        ps->main.startSize = 0.5f;
        ps->emission.rateOverTime = 10.f;
        // Without a shape, particles start at the node's origin and leave along its forward, so
        // their positions can be predicted.
        ps->shape.enabled = false;
        n->SetActive(true);
        return ps;
    }
};

TEST_F(ParticleTest, EmitsByRateAndBurstsAndDiesAfterItsLifetime) {
    ParticleSystem* ps = Make("fx");
    ps->main.maxParticles = 100;
    // The list is not in order of time: the burst at 0 s comes second and must still fire first.
    ps->emission.bursts = {{0.5f, 20}, {0.f, 3}};
    Frames(6);  // 0.1 s
    EXPECT_EQ(ps->particleCount(), 3 + 1) << "the burst at 0 and one from the rate";
    Frames(24);  // 0.5 s
    // After 0.5 s in all: 3 from the first burst, 5 from the rate and 20 from the second burst.
    // Nothing has reached its lifetime of 1 s yet.
    EXPECT_EQ(ps->particleCount(), 3 + 5 + 20);
    Frames(69);  // 1.65 s: everything born by 0.6 s has lived its second
    // Particles born up to 0.65 s are dead by now. Those from the rate at 0.7, 0.8 and so on to
    // 1.6 s remain, which makes 10.
    EXPECT_EQ(ps->particleCount(), 10) << "only the last second's stream is left";
    ps->main.maxParticles = 12;
    // With 10 alive and a cap of 12, only 2 of the 50 asked for are added.
    ps->Emit(50);
    EXPECT_EQ(ps->particleCount(), 12) << "capped";
}

TEST_F(ParticleTest, AOneShotStopsEmittingAtTheEndAndStopsOnceItsParticlesAreGone) {
    ParticleSystem* ps = Make("shot");
    ps->main.loop = false;
    ps->main.duration = 0.5f;
    Seconds(0.5);
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->isPlaying()) << "its particles still fly";
    EXPECT_TRUE(ps->IsAlive());
    int left = ps->particleCount();
    EXPECT_EQ(left, 5);
    // The last particle was born at 0.5 s and lives until 1.5 s; this step ends at 1.6 s. A system
    // that no longer loops counts as playing until then, and as stopped afterwards.
    Seconds(1.1);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->isStopped());
    EXPECT_FALSE(ps->IsAlive());
    ps->Play();
    Frames(6);
    EXPECT_EQ(ps->particleCount(), 1) << "plays again from the start";
}

TEST_F(ParticleTest, PlayAndStopReachTheSystemsBelowUnlessToldOtherwise) {
    ParticleSystem* root = Make("root");
    ParticleSystem* child = Make("spark", root->node());
    // Both systems began to play when Make activated them. Each is stopped on its own and emptied,
    // so that the calls below start from a known state.
    for (ParticleSystem* p : {root, child})
        p->Stop(false, ParticleSystemStopBehavior::StopEmittingAndClear);
    // The first argument of Play and Stop says whether the systems on the nodes below are reached
    // too. Left out, it means yes, as the next Play shows.
    root->Play(false);
    EXPECT_TRUE(root->isPlaying());
    EXPECT_FALSE(child->isPlaying());
    root->Play();
    EXPECT_TRUE(child->isPlaying());
    Seconds(0.5);
    EXPECT_EQ(child->particleCount(), 5);
    root->Stop(false);
    EXPECT_FALSE(root->isEmitting());
    EXPECT_TRUE(child->isEmitting()) << "left alone";
    root->Stop();
    EXPECT_FALSE(child->isEmitting());
    EXPECT_EQ(child->particleCount(), 5) << "stopping lets them live out";
    EXPECT_TRUE(root->IsAlive()) << "alive while a child's particles are";
    root->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(child->particleCount(), 0);
    EXPECT_FALSE(root->IsAlive());
    root->Play();
    // Play and Pause come with no time between them, so neither system has emitted when it freezes
    // and the count must stay at 0.
    root->Pause();
    Seconds(0.5);
    EXPECT_EQ(child->particleCount(), 0) << "paused systems stand still";
    EXPECT_TRUE(child->isPaused());
}

TEST_F(ParticleTest, SimulationSpacesDecideWhoFollowsTheNode) {
    struct Case {
        ParticleSystemSimulationSpace space;
        bool followsEmitter;
        bool followsCustom;
    };
    const Case cases[] = {{ParticleSystemSimulationSpace::Local, true, false},
                          {ParticleSystemSimulationSpace::World, false, false},
                          {ParticleSystemSimulationSpace::Custom, false, true}};
    for (const Case& c : cases) {
        Node* frame = engine.CreateNode("moving frame");
        ParticleSystem* ps = Make("fx");
        ps->main.simulationSpace = c.space;
        ps->main.customSimulationSpace = Weak<Node>(frame);
        ps->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
        ps->emission.enabled = false;
        // With no speed of its own, the particle can change its place in the world only if the
        // space it is kept in moves.
        ps->main.startSpeed = 0.f;
        ps->Emit(1);
        // GetParticles gives positions in the simulation space, so both readings go through
        // ToWorld before they are compared. No time is stepped between them, so only the two moved
        // nodes can make a difference.
        Vec3 before = ps->ToWorld([&] {
            std::vector<Particle> p;
            ps->GetParticles(p);
            return p.at(0).position;
        }());
        ps->transform().SetPosition(Vec3(5, 0, 0));
        frame->transform().SetPosition(Vec3(0, 3, 0));
        std::vector<Particle> p;
        ps->GetParticles(p);
        Vec3 after = ps->ToWorld(p.at(0).position);
        EXPECT_EQ(after, before + Vec3(c.followsEmitter ? 5.f : 0.f, c.followsCustom ? 3.f : 0.f, 0.f))
            << int(c.space);
        engine.DestroyImmediate(ps->node());
        engine.DestroyImmediate(frame);
    }
}

TEST_F(ParticleTest, LiveParticlesCanBeReadAndWrittenBack) {
    ParticleSystem* ps = Make("pull");
    ps->main.simulationSpace = ParticleSystemSimulationSpace::World;
    Seconds(0.5);
    std::vector<Particle> live;
    ASSERT_EQ(ps->GetParticles(live), 5);
    for (const Particle& p : live) {
        EXPECT_NEAR(p.age(), p.startLifetime - p.remainingLifetime, 1e-6f);
        // The node sits at the origin and faces +z, so at 1 m/s the distance flown equals the age.
        EXPECT_NEAR(p.position.z, p.age(), 1e-4f) << "flew along forward at 1 m/s since it was born";
        EXPECT_EQ(p.position.x, 0.f);
    }
    // Pull them all halfway to a target, as a flying reward does, and keep only three.
    const Vec3 target(0, 10, 0);
    for (Particle& p : live)
        p.position += (target - p.position) * 0.5f;
    // The count keeps the first three of the list, and the two live particles beyond it are
    // dropped.
    ps->SetParticles(live, 3);
    std::vector<Particle> back;
    ASSERT_EQ(ps->GetParticles(back), 3);
    EXPECT_EQ(back[0].position, live[0].position);
    Particle dead = back[0];
    dead.remainingLifetime = 0.f;
    ps->SetParticles({dead});
    // Emission is off so that a newborn particle cannot be counted in place of the dead one.
    ps->emission.enabled = false;
    Frames(1);
    EXPECT_EQ(ps->particleCount(), 0) << "a particle written back with no life left goes";
}

TEST_F(ParticleTest, GravityAndUnscaledTime) {
    ParticleSystem* fall = Make("fall");
    fall->main.gravityModifier = 1.f;
    fall->main.startSpeed = 0.f;
    fall->emission.enabled = false;
    fall->main.startLifetime = 10.f;
    fall->Emit(1);
    ParticleSystem* ui = Make("ui");
    ui->main.useUnscaledTime = true;
    engine.time().SetTimeScale(0.f);
    Seconds(0.5);
    EXPECT_EQ(ui->particleCount(), 5) << "unscaled systems go on while the game is frozen";
    std::vector<Particle> p;
    fall->GetParticles(p);
    EXPECT_EQ(p.at(0).velocity, Vec3(0.f)) << "frozen";
    engine.time().SetTimeScale(1.f);
    Seconds(1.0);
    fall->GetParticles(p);
    // Only the second at normal speed counts: 1 s * -9.81. Had the frozen half second counted as
    // well, the speed would be about -14.7.
    EXPECT_NEAR(p.at(0).velocity.y, -9.81f, 0.01f);
}

// A system in its node's space on a turned node falls toward the world's down, not its own; the
// particles that outlive the others keep their order.
TEST_F(ParticleTest, ATurnedLocalSystemFallsDownTheWorldAndItsSurvivorsKeepTheirOrder) {
    ParticleSystem* fall = Make("fall");
    // A quarter turn about z puts the world's down on the node's x axis, which keeps it apart from
    // the node's own -y.
    fall->transform().SetEulerAngles({0.f, 0.f, 90.f});
    fall->main.gravityModifier = 1.f;
    fall->main.startSpeed = 0.f;
    fall->emission.enabled = false;
    std::vector<Particle> p(3);
    p[0].remainingLifetime = 5.f;
    // One frame is about 0.017 s, so this particle dies in the first step, between two that live
    // on.
    p[1].remainingLifetime = 0.01f;
    p[2].remainingLifetime = 3.f;
    fall->SetParticles(p);
    Seconds(0.5);
    fall->GetParticles(p);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_NEAR(p[0].remainingLifetime, 4.5f, 1e-4f);
    EXPECT_NEAR(p[1].remainingLifetime, 2.5f, 1e-4f);
    // A local system keeps velocities in the node's space, so the world's fall after half a
    // second, 4.905 m/s downwards, is turned into that space before comparing.
    const Vec3 down = fall->transform().InverseTransformDirection({0.f, -9.81f * 0.5f, 0.f});
    EXPECT_NEAR(glm::length(p[0].velocity - down), 0.f, 1e-3f);
    EXPECT_GT(std::fabs(p[0].velocity.x), 4.f) << "the node's own down would be -y";
}

TEST_F(ParticleTest, TheSameSeedGivesTheSameParticles) {
    auto run = [this](uint32_t seed) {
        ParticleSystem* ps = Make("seeded", nullptr, seed);
        // Clearing and then calling Play starts the system again with the changed speed and shape,
        // so each run covers the same half second from its beginning.
        ps->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
        ps->main.startSpeed = MinMaxCurve(1.f, 5.f);
        ps->shape.enabled = true;
        ps->shape.shapeType = ParticleSystemShapeType::Sphere;
        std::vector<Particle> p;
        ps->Play();
        Seconds(0.5);
        ps->GetParticles(p);
        engine.DestroyImmediate(ps->node());
        return p;
    };
    auto a = run(7), b = run(7), c = run(8);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_FALSE(a.empty());
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(a[i].position, b[i].position);
    EXPECT_NE(a[0].position, c[0].position) << "another seed, other particles";
}

TEST_F(ParticleTest, ColourAndSizeOverLifeShapeTheQuadsDrawn) {
    Gradient g;
    g.keys = {{0.f, Color(1, 1, 1, 1)}, {0.5f, Color(1, 0, 0, 1)}, {1.f, Color(1, 0, 0, 0)}};
    struct Case {
        float t;
        Color c;
    };
    // Times outside 0 to 1 take the first or the last key. 0.25 lies halfway between the white key
    // and the red one, which gives (1, 0.5, 0.5); 0.75 is halfway through the fade, so alpha is
    // 0.5.
    for (const Case& c : {Case{-1.f, Color(1, 1, 1, 1)}, Case{0.25f, Color(1, 0.5f, 0.5f, 1)},
                          Case{0.75f, Color(1, 0, 0, 0.5f)}, Case{2.f, Color(1, 0, 0, 0)}})
        EXPECT_EQ(g.Evaluate(c.t), c.c) << c.t;
    // White leaves the start colour as it is when multiplied, so a gradient without keys changes
    // nothing.
    EXPECT_EQ(Gradient{}.Evaluate(0.3f), Color::White());

    auto& rs = engine.AddSubsystem<RenderSystem>(engine);
    Node* cam = engine.CreateNode("cam");
    cam->SetTag("MainCamera");
    cam->transform().SetPosition(Vec3(0, 0, -5));
    cam->AddComponent<Camera>();
    ParticleSystem* ps = Make("fx");
    ps->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    ps->main.startSpeed = 0.f;
    ps->main.startColor = Color(0.5f, 1, 1, 1);
    ps->colorOverLifetime.enabled = true;
    ps->colorOverLifetime.color = g;
    ps->sizeOverLifetime.enabled = true;
    ps->sizeOverLifetime.start = 1.f;
    ps->sizeOverLifetime.end = 0.f;
    ps->Emit(1);
    // A quarter of the 1 s life: the gradient gives (1, 0.5, 0.5), times the start colour (0.5, 1,
    // 1) makes 0.5 in each channel. The size factor has gone from 1 to 0.75, so the width is 0.5 *
    // 0.75 = 0.375.
    Seconds(0.25);
    RenderFrame f;
    rs.BuildFrame(f);
    ASSERT_EQ(f.cameras.size(), 1u);
    ASSERT_EQ(f.cameras[0].transparent.size(), 1u);
    const Mesh& quad = *f.cameras[0].transparent[0].mesh;
    ASSERT_EQ(quad.vertices().size(), 4u);
    Color c = quad.colors()[0];
    EXPECT_NEAR(c.r, 0.5f, 0.02f) << "start colour times the gradient";
    EXPECT_NEAR(c.g, 0.5f, 0.02f);
    float width = glm::length(quad.vertices()[1] - quad.vertices()[0]);
    EXPECT_NEAR(width, 0.5f * 0.75f, 0.02f) << "size shrinks over life";
    EXPECT_EQ(f.cameras[0].transparent[0].mainTexture, rs.particleTexture()) << "soft dots by default";
}

}  // namespace
