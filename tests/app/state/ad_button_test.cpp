// The UI kit's ad button reporting its display at the bridge: once, 0.6 s of unscaled time after it
// is shown, and never without a placement.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/state/ads_fixture.h"
#include "engine/core/node.h"
#include "ui/custom_button.h"

using namespace statetest;

namespace {

class AdButton : public AdsTest {};

TEST_F(AdButton, ReportsItsDisplayOnceAfterSixTenthsOfASecondOfUnscaledTime) {
    InitGame();
    engine.time().SetTimeScale(0.f);  // a frozen race: the button still counts
    auto* button = engine.CreateNode("getfree")->AddComponent<CustomButton>();
    button->SetAdsTag(GameManager::eAdsTag::reward_game_continue);
    auto* plain = engine.CreateNode("nothanks")->AddComponent<CustomButton>();
    plain->SetAdsTag(GameManager::eAdsTag::none);

    Seconds(0.5);
    EXPECT_TRUE(app->Events("gt_ad_button_show").empty());
    Seconds(0.15);
    const auto shown = app->Events("gt_ad_button_show");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(*shown[0]->parameters, (GameManager::TrackParams{{"ad_type", "rv"},
                                                               {"rit_id", "900000002"},
                                                               {"ad_position", "reward_game_continue"},
                                                               {"ad_position_type", "复活"},
                                                               {"play_lev", 1},
                                                               {"ectype_name", 1},
                                                               {"ABT", "v1.4.2.2"},
                                                               {"AppTag", "en_gp"}}));
    Seconds(3);
    EXPECT_EQ(app->Events("gt_ad_button_show").size(), 1u);
}

}  // namespace
