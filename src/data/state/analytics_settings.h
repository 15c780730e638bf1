#pragma once
// Identifiers the ad and analytics services issue for a build: the two ad slots reported as "rit_id"
// and the event tokens of the milestone events. The values live in analytics_settings.cpp.
#include <string_view>

namespace analytics_settings {

// The slot of inter_end and inter_challenge_end, and the one of every other placement.
std::string_view InterstitialRitId();
std::string_view OtherRitId();

// The token of "inter_{count}times", the same on every channel; empty outside 1..10.
std::string_view InterstitialToken(int count);

// One token event's token per channel slot, in TrackWithEventToken's order.
struct ChannelTokens {
    std::string_view iOS_appstore;
    std::string_view android_gp;
    std::string_view glimt1001;
    std::string_view glimt1003;
    std::string_view glimt1004;
    std::string_view glimt1002;
    std::string_view iOS_inland;
    std::string_view android_middleeast;
};
// For "reward_6times", "reward_9times", "reward_11times", "reward_13times", "level_10th",
// "level_15th", "level_20th", "level_28th" and "level_35th"; none for any other event.
const ChannelTokens* TokensOf(std::string_view eventName);

}  // namespace analytics_settings
