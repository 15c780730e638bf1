// Placement names are data (remote keys, quota keys, ad events, bridge tags): each value keeps its name.
#include <gtest/gtest.h>

#include "data/state/ads_tag.h"

TEST(AdsTag, EveryPlacementHasItsNameAndOthersReadAsNone) {
    struct Case {
        int value;
        const char* name;
    } cases[] = {
        {0, "none"},
        {1, "banner_game"},
        {3, "native_continue"},
        {4, "inter_end"},
        {6, "inter_newyear_end"},
        {7, "reward_game_continue"},
        {18, "reward_game_bonus_result_getfree"},
        {26, "reward_challenge_continue"},
        {30, "reward_newyear_continue"},
        {31, "none"},
        {-1, "none"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AdsTagName(static_cast<eAdsTag>(c.value)), c.name) << c.value;
    EXPECT_EQ(TrackAdBehaviorName(eTrackAdBehavior::gt_ad_button_show), "gt_ad_button_show");
    EXPECT_EQ(TrackAdBehaviorName(eTrackAdBehavior::gt_ad_show_end), "gt_ad_show_end");
}
