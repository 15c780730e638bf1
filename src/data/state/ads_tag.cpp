/*
 * Looks up ad placements and ad event names in constant tables where the enum's number is the
 * array index. AdsPlacementOf checks the range and answers a row, and AdsTagName reads its name
 * through it, so both share the same fallback. A compile-time check keeps the rows in step with
 * the tag values, which lets the lookup index directly instead of searching. The answers refer to
 * static data, so they stay valid for the whole run.
 */
#include "data/state/ads_tag.h"

#include <array>

#include "data/state/ads_placement.h"
#include "engine/core/log.h"

namespace {

using K = eAdsKind;
using P = eTrack_ad_position_type;
using T = eAdsTag;

// The names are data (remote keys, quota keys, reports, bridge tags): never rename one.
constexpr std::array<AdsPlacement, kAdsTagCount> kPlacements = {{
    {T::none, "none", K::none, P::lottery},
    {T::banner_game, "banner_game", K::banner, P::lottery},
    {T::native_end, "native_end", K::native, P::lottery},
    {T::native_continue, "native_continue", K::native, P::lottery},
    {T::inter_end, "inter_end", K::interstitial, P::unlockLevel},
    {T::inter_challenge_end, "inter_challenge_end", K::interstitial, P::unlockLevel},
    {T::inter_newyear_end, "inter_newyear_end", K::interstitial, P::unlockLevel},
    {T::reward_game_continue, "reward_game_continue", K::rewarded, P::revive},
    {T::reward_game_result_getfree, "reward_game_result_getfree", K::rewarded, P::multipleRewards},
    {T::reward_shop_motor, "reward_shop_motor", K::rewarded, P::unlockItem},
    {T::reward_shop_weapon, "reward_shop_weapon", K::rewarded, P::unlockItem},
    {T::reward_trial_motor, "reward_trial_motor", K::rewarded, P::unlockItem},
    {T::reward_trial_weapon, "reward_trial_weapon", K::rewarded, P::unlockItem},
    {T::reward_gem_getfree, "reward_gem_getfree", K::rewarded, P::getPower},
    {T::reward_gem_airdrop, "reward_gem_airdrop", K::rewarded, P::getPower},
    {T::reward_signin_getfree, "reward_signin_getfree", K::rewarded, P::multipleRewards},
    {T::reward_complete_task, "reward_complete_task", K::rewarded, P::skip},
    {T::reward_refresh_task, "reward_refresh_task", K::rewarded, P::skip},
    {T::reward_game_bonus_result_getfree, "reward_game_bonus_result_getfree", K::rewarded,
     P::multipleRewards},
    {T::reward_shop_weapon_upgrade, "reward_shop_weapon_upgrade", K::rewarded, P::upgrade},
    {T::reward_home_weapon_upgrade, "reward_home_weapon_upgrade", K::rewarded, P::upgrade},
    {T::reward_shop_motor_upgrade, "reward_shop_motor_upgrade", K::rewarded, P::upgrade},
    {T::reward_home_motor_upgrade, "reward_home_motor_upgrade", K::rewarded, P::upgrade},
    {T::reward_change_motor, "reward_change_motor", K::rewarded, P::unlockItem},
    {T::reward_change_weapon, "reward_change_weapon", K::rewarded, P::unlockItem},
    {T::reward_shield, "reward_shield", K::rewarded, P::unlockItem},
    {T::reward_challenge_continue, "reward_challenge_continue", K::rewarded, P::revive},
    {T::reward_game_result_lottery_addtimes, "reward_game_result_lottery_addtimes", K::rewarded, P::lottery},
    {T::reward_game_result_lottery_playagain, "reward_game_result_lottery_playagain", K::rewarded, P::revive},
    {T::reward_newyear_challenge, "reward_newyear_challenge", K::rewarded, P::lottery},
    {T::reward_newyear_continue, "reward_newyear_continue", K::rewarded, P::revive},
}};

// Catches a swapped row and also a missing one. With 30 rows the last element would be
// value-initialized, so its tag is 0 while its index is 30, and the build stops. A new tag needs
// its row and a higher kAdsTagCount together.
constexpr bool InValueOrder() {
    for (size_t i = 0; i < kPlacements.size(); ++i)
        if (static_cast<size_t>(kPlacements[i].tag) != i) return false;
    return true;
}
static_assert(InValueOrder(), "one placement row per eAdsTag value, in value order");

// Indexed by eTrackAdBehavior's number, so the order must follow that enum: gt_ad_show is 3 and
// reads the fourth name.
constexpr std::array<std::string_view, 5> kBehaviors = {"gt_ad_button_show", "gt_ad_button_click",
                                                        "gt_ad_click", "gt_ad_show", "gt_ad_show_end"};

}  // namespace

const AdsPlacement& AdsPlacementOf(eAdsTag tag) {
    const int i = static_cast<int>(tag);
    // A tag cast from a plain number can hold any int, so both ends are tested: 30 is the last
    // row, while -1 and 31 go on to the log line.
    if (i >= 0 && i < kAdsTagCount) return kPlacements[size_t(i)];
    LOG_ERROR("ads") << "no ad placement " << i << "; using none";
    return kPlacements[0];
}

std::string_view AdsTagName(eAdsTag tag) {
    return AdsPlacementOf(tag).name;
}

// Out of range answers the first name without a log line, so a value of 5 reads as
// gt_ad_button_show.
std::string_view TrackAdBehaviorName(eTrackAdBehavior behavior) {
    int i = static_cast<int>(behavior);
    return i >= 0 && i < int(kBehaviors.size()) ? kBehaviors[size_t(i)] : kBehaviors[0];
}
