// The gem offer as the home page's gift box opens it, on the race scene the start-up road reaches: under
// the scene's "PopupLayer" with the title "@30009" and the air-drop placement, paid by tapping its get
// button through the engine's input (the desktop bridge pays each ad it has), closed by its close button,
// and the balance as the store file keeps it.
#include <gtest/gtest.h>

#include "data/state/game_manager.h"
#include "engine/core/random.h"
#include "engine/services/key_value_store.h"
#include "engine/ui/text.h"
#include "garage/gem_get_panel.h"
#include "support/race_scene_fixture.h"

namespace racetest {
namespace {

using GiftBoxGemOffer = RaceSceneTest;

TEST_F(GiftBoxGemOffer, PaysSixtyGemsForEachAdUntilClosedOnTheRaceScenesPopupLayer) {
    GameScene* scene = Reach();
    ASSERT_NE(scene, nullptr);
    engine::Node* popups = scene->FindNode("PopupLayer");
    ASSERT_NE(popups, nullptr);
    // A seed whose first two tosses offer an ad.
    uint64_t seed = 1;
    for (;; ++seed) {
        engine::Random r(seed);
        if (r.Chance(0.5f) && r.Chance(0.5f)) break;
    }
    engine::Random toss(seed);
    app->SetRandom(toss);

    const int gems = GameManager::gem();
    int closed = 0;
    GemGetPanel* offer = GemGetPanel::Create(
        popups, [&] { ++closed; }, "@30009", eAdsTag::reward_gem_airdrop);
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->node()->parent(), popups);
    EXPECT_EQ(offer->cctitle_Text->text(), GameManager::GetText("@30009"));
    Frames(40);  // the entrance ends
    engine::Node* get = offer->ccget_CustomButton->node();
    Tap(CenterOf(get));
    Tap(CenterOf(get));
    EXPECT_EQ(GameManager::gem(), gems + 120);
    EXPECT_EQ(closed, 0);

    Tap(CenterOf(offer->ccclose_CustomButton->node()));
    Frames(2);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(popups->childCount(), 0u);
    engine::KeyValueStore reopened(dir / engine::KeyValueStore::kFileName);
    EXPECT_EQ(reopened.GetInt("gem", -1), gems + 120);
    EXPECT_EQ(ErrorCount(), 0u) << Errors();
}

}  // namespace
}  // namespace racetest
