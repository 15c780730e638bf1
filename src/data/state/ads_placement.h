#pragma once
// What the ad facade knows of each placement: its name, how it is shown and the position type its
// reports carry. One row per eAdsTag value, in value order (ads_tag.cpp).
#include <string_view>

#include "data/state/ads_tag.h"

// The reported ad position types; their labels are AdType2Description's.
enum class eTrack_ad_position_type {
    lottery = 1,
    revive = 2,
    multipleRewards = 3,
    getPower = 4,
    unlockItem = 5,
    unlockLevel = 6,
    accelerate = 7,
    upgrade = 8,
    skip = 9,
    save = 10,
    task = 11,
    share = 12
};

enum class eAdsKind { none, banner, native, interstitial, rewarded };

struct AdsPlacement {
    eAdsTag tag;
    std::string_view name;
    eAdsKind kind;
    eTrack_ad_position_type positionType;
};

// The placement's row; a value outside the table is logged and answers the row of none.
const AdsPlacement& AdsPlacementOf(eAdsTag tag);
