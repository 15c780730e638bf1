#pragma once
// The ad placements and the ad event names. A placement's name is its text in remote keys, quota keys,
// ad events and the bridge's rewarded-ad tags, so the names below are data: never rename one.
#include <string_view>

enum class eAdsTag {
    none = 0,
    banner_game,
    native_end,
    native_continue,
    inter_end,
    inter_challenge_end,
    inter_newyear_end,
    reward_game_continue,
    reward_game_result_getfree,
    reward_shop_motor,
    reward_shop_weapon,
    reward_trial_motor,
    reward_trial_weapon,
    reward_gem_getfree,
    reward_gem_airdrop,
    reward_signin_getfree,
    reward_complete_task,
    reward_refresh_task,
    reward_game_bonus_result_getfree,
    reward_shop_weapon_upgrade,
    reward_home_weapon_upgrade,
    reward_shop_motor_upgrade,
    reward_home_motor_upgrade,
    reward_change_motor,
    reward_change_weapon,
    reward_shield,
    reward_challenge_continue,
    reward_game_result_lottery_addtimes,
    reward_game_result_lottery_playagain,
    reward_newyear_challenge,
    reward_newyear_continue,
};
inline constexpr int kAdsTagCount = 31;

// The event names of the ad reports.
enum class eTrackAdBehavior {
    gt_ad_button_show = 0,
    gt_ad_button_click,
    gt_ad_click,
    gt_ad_show,
    gt_ad_show_end
};

// "reward_game_continue"; "none" for a value out of range.
std::string_view AdsTagName(eAdsTag tag);
std::string_view TrackAdBehaviorName(eTrackAdBehavior behavior);
