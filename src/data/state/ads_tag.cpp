#include "data/state/ads_tag.h"

#include <array>

namespace {

constexpr std::array<std::string_view, kAdsTagCount> kNames = {
    "none",
    "banner_game",
    "native_end",
    "native_continue",
    "inter_end",
    "inter_challenge_end",
    "inter_newyear_end",
    "reward_game_continue",
    "reward_game_result_getfree",
    "reward_shop_motor",
    "reward_shop_weapon",
    "reward_trial_motor",
    "reward_trial_weapon",
    "reward_gem_getfree",
    "reward_gem_airdrop",
    "reward_signin_getfree",
    "reward_complete_task",
    "reward_refresh_task",
    "reward_game_bonus_result_getfree",
    "reward_shop_weapon_upgrade",
    "reward_home_weapon_upgrade",
    "reward_shop_motor_upgrade",
    "reward_home_motor_upgrade",
    "reward_change_motor",
    "reward_change_weapon",
    "reward_shield",
    "reward_challenge_continue",
    "reward_game_result_lottery_addtimes",
    "reward_game_result_lottery_playagain",
    "reward_newyear_challenge",
    "reward_newyear_continue",
};

constexpr std::array<std::string_view, 5> kBehaviors = {"gt_ad_button_show", "gt_ad_button_click",
                                                        "gt_ad_click", "gt_ad_show", "gt_ad_show_end"};

}  // namespace

std::string_view AdsTagName(eAdsTag tag) {
    int i = static_cast<int>(tag);
    return i >= 0 && i < kAdsTagCount ? kNames[size_t(i)] : kNames[0];
}

std::string_view TrackAdBehaviorName(eTrackAdBehavior behavior) {
    int i = static_cast<int>(behavior);
    return i >= 0 && i < int(kBehaviors.size()) ? kBehaviors[size_t(i)] : kBehaviors[0];
}
