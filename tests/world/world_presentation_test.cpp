// The world's presentation on the UI kit: a currency's flying effect from a node to its icon on the
// currency bar, and nothing without a bar.
#include <gtest/gtest.h>

#include <vector>

#include "data/state/game_manager.h"
#include "engine/core/node.h"
#include "engine/render/particle_system.h"
#include "support/installed_seams.h"
#include "ui/token_box.h"
#include "ui/ui_kit_fixture.h"
#include "ui/zp_utils.h"
#include "world/particle_system_target.h"
#include "world/world_components.h"
#include "world/world_presentation.h"

using engine::Node;

namespace {

class WorldPresentationTest : public uikittest::UiKitTest {
protected:
    testsupport::InstalledPresentation<WorldPresentation> presentation;

    void SetUp() override {
        UiKitTest::SetUp();
        RegisterWorldComponents(*res);
    }
};

// The flying rewards' effects, which the kit's layouts leave to the world: each loads with no warning
// and pulls its particles with a ParticleSystemTarget.
TEST_F(WorldPresentationTest, TheFlyingRewardsEffectsLoadCleanly) {
    for (const char* path : {"Effect/gold/gold", "Effect/gold/gem", "Effect/gold/flag"}) {
        SCOPED_TRACE(path);
        log.Clear();
        Node* n = ZPUtils::Instantiate(path, canvas);
        ASSERT_NE(n, nullptr);
        Frames(1);
        for (const auto& r : log.records())
            EXPECT_LT(int(r.level), int(engine::LogLevel::Warning)) << r.message;
        EXPECT_NE(n->GetComponent<ParticleSystemTarget>(), nullptr);
        engine.Destroy(n);
        Frames(1);
    }
}

TEST_F(WorldPresentationTest, FlyEffectLandsOnTheBarAndDoesNothingWithoutOne) {
    Node* from = canvas->CreateChild("from");
    from->transform().SetPosition(engine::Vec3(100.f, 100.f, 0.f));
    GameManager::FlyCoinFrom(from);  // no bar
    Frames(1);
    EXPECT_EQ(engine.Find("gold"), nullptr);

    TokenBox* bar = TokenBox::Create(canvas);
    ASSERT_NE(bar, nullptr);
    engine.time().SetTimeScale(0.f);
    GameManager::FlyCoinFrom(from);
    Frames(1);
    Node* fx = engine.Find("gold");
    ASSERT_NE(fx, nullptr);
    auto* target = fx->GetComponent<ParticleSystemTarget>();
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->Target.get(), bar->cccoinIconTransform());
    Seconds(1.0);
    // The particles that are still alive are close to the coin icon.
    std::vector<engine::Particle> ps;
    ASSERT_GT(target->currentParticleSystem->GetParticles(ps), 0);
    engine::Vec3 icon = bar->cccoinIconTransform()->transform().position();
    for (const auto& p : ps)
        EXPECT_LT(glm::length(target->currentParticleSystem->ToWorld(p.position) - icon), 60.f);
    Seconds(1.1);
    EXPECT_EQ(engine.Find("gold"), nullptr);  // gone after 2 s, also while the game is frozen
}

}  // namespace
