// GameManager: the analytics envelope, the game-play events and the milestones of the first 24 hours.
#include <string>

#include <nlohmann/json.hpp>

#include "core/ab_test_manager.h"
#include "data/state/analytics_settings.h"
#include "data/state/game_manager.h"
#include "data/state/game_platform.h"
#include "data/state/report_sources.h"
#include "data/tables/quality_template.h"
#include "engine/core/log.h"

namespace {

// Indexed by the numeric value of EndPlayType, so the order here has to follow the enum.
constexpr std::string_view kEndPlayTypeNames[] = {"incomplete", "success", "fail"};
// Slot 0 is a filler that lets activity ids 1 and 2 index the array directly.
constexpr std::string_view kActivityNames[] = {"", "signin", "task"};

std::string_view EndPlayTypeName(GameManager::EndPlayType type) {
    const int i = static_cast<int>(type);
    // A value outside the table yields an empty name instead of a read past the array.
    return i >= 0 && i < 3 ? kEndPlayTypeNames[i] : std::string_view{};
}

void TrackToken(std::string_view eventName, const analytics_settings::ChannelTokens* t) {
    // Without a token row the event is not sent at all, not even as a plain one.
    if (!t) {
        LOG_ERROR("analytics") << "no event tokens for " << eventName;
        return;
    }
    // The arguments are matched by position, and 1002 comes after 1004 here as it does in the
    // parameter list. All of them are text, so a swapped pair would still compile and report under
    // the wrong token.
    GameManager::TrackWithEventToken(eventName, t->iOS_appstore, t->android_gp, t->glimt1001, t->glimt1003,
                                     t->glimt1004, t->glimt1002, t->iOS_inland, t->android_middleeast);
}

}  // namespace

// The other Track overloads and TrackWithEventToken all end here. A non-empty token selects the
// token event, which carries only the name and the token; otherwise the parameters go out with the
// envelope added.
void GameManager::Track(std::string_view eventName, const TrackParams* parameters,
                        std::string_view eventToken) {
    GamePlatform& bridge = GamePlatform::Installed();
    if (!bridge.hasBridge()) {
        LOG_DEBUG("analytics") << "no application object: the event is dropped";
        return;
    }
    if (!eventToken.empty()) {
        bridge.AnalyticsCustomWithEventToken(std::string(eventName), std::string(eventToken));
        return;
    }
    // The envelope is written into a copy, so the caller's object stays untouched. Parameters that
    // are not a JSON object are replaced by an empty one, because setting a named key on an array
    // or a number would throw.
    TrackParams sent = parameters && parameters->is_object() ? *parameters : TrackParams::object();
    const int64_t level = int64_t{report_sources::PlayTimes()} + 1;  // also at the int limit
    // Set after the caller's parameters, so an envelope key wins over one of the same name. With 4
    // levels played, both level fields carry 5.
    sent["play_lev"] = level;
    sent["ectype_name"] = level;
    sent["ABT"] = ABTestManager::abtValue();
    sent["AppTag"] = bridge.appTag();
    bridge.AnalyticsCustom(std::string(eventName), sent);
}

void GameManager::Track(std::string_view eventName, TrackParams parameters) {
    Track(eventName, &parameters, {});
}

void GameManager::Track(std::string_view eventName, std::string_view key, TrackParams value) {
    TrackParams parameters = TrackParams::object();
    parameters[std::string(key)] = std::move(value);
    Track(eventName, &parameters, {});
}

void GameManager::Track(std::string_view eventName) {
    // No parameters and no token: the event goes out with the envelope alone.
    Track(eventName, nullptr, {});
}

void GameManager::TrackWithEventToken(std::string_view eventName, std::string_view iOS_appstore_eventToken,
                                      std::string_view android_gp_eventToken,
                                      std::string_view glimt1001_eventToken,
                                      std::string_view glimt1003_eventToken,
                                      std::string_view glimt1004_eventToken,
                                      std::string_view glimt1002_eventToken,
                                      std::string_view iOS_inland_eventToken,
                                      std::string_view android_middleeast_eventToken) {
    // The bridge's own channel picks the token, whatever answers a test injected.
    const std::string channel = GamePlatform::Installed().channel();
    // The fallback for every channel not named below, and for android_glimt when its main row is
    // none of the four listed.
    std::string_view token = android_gp_eventToken;
    if (channel == "ios_appstore") {
        token = iOS_appstore_eventToken;
    } else if (channel == "ios_inland") {
        token = iOS_inland_eventToken;
    } else if (channel == "android_middleeast") {
        token = android_middleeast_eventToken;
    } else if (channel == "android_glimt") {
        // The row key is asked of the manager's own platform, unlike the channel above. An empty
        // key matches no row and keeps the fallback token.
        const std::string row = platform().mainTemplateKey();
        if (row == "1001")
            token = glimt1001_eventToken;
        else if (row == "1002")
            token = glimt1002_eventToken;
        else if (row == "1003")
            token = glimt1003_eventToken;
        else if (row == "1004")
            token = glimt1004_eventToken;
    }
    // If the chosen token is empty, Track takes its other path and sends a plain event with the
    // envelope.
    Track(eventName, nullptr, token);
}

int GameManager::DurationOf(float duration) {
    // Adding a half and cutting the fraction rounds a non-negative duration to the nearest whole
    // number: 12.4 gives 12 and 12.5 gives 13.
    return static_cast<int>(duration + 0.5f);
}

std::string GameManager::PercentageOf(float percentage) {
    // In float, as the value is one: 0.29f * 100 is 29 there, 28.999... once widened to double.
    const float hundredths = percentage * 100.f;
    // The fraction is cut, not rounded, so 0.999 reads "99%" and "100%" appears only once the
    // product reaches 100.
    return std::to_string(static_cast<int>(hundredths)) + "%";
}

void GameManager::TrackActivity(eTrackActivityType type, std::string_view reward_name, int reward_num,
                                std::string_view ext) {
    const int id = static_cast<int>(type);
    TrackParams p = TrackParams::object();
    p["activity_id"] = id;
    // Only ids 1 and 2 have a name. Any other id is still reported, with an empty name beside it.
    p["activity_name"] = id > 0 && id < 3 ? kActivityNames[id] : std::string_view{};
    p["reward_name"] = reward_name;
    p["reward_num"] = reward_num;
    p["ext"] = ext;
    Track("gt_activity", std::move(p));
}

void GameManager::TrackEndPlay(EndPlayType endPlayType, float duration, int kill_num, float percentage,
                               int rank, std::string_view deathType, int continueTimes,
                               std::string_view behavior, int leveldiamond, int multipleCoin,
                               int levelEndCoin) {
    TrackParams p = TrackParams::object();
    // The level type, the equipment and the fail count are read from report_sources during the
    // call instead of being passed in, so they describe the state at this moment, not at the start
    // of the run.
    p["play_type"] = report_sources::CurrentLevelTypeName();
    p["result"] = EndPlayTypeName(endPlayType);
    p["duration"] = DurationOf(duration);
    p["kill_num"] = kill_num;
    p["passed"] = "no";
    p["percentage"] = PercentageOf(percentage);
    // Ranks count from 0 in the game and from 1 in the reports, so the leader is sent as 1.
    p["rank"] = rank + 1;
    p["equ1_id"] = report_sources::SelectedWeaponKey();
    p["equ2_id"] = report_sources::SelectedMotorKey();
    p["playermotorlevel"] = report_sources::SelectedMotorLevel();
    p["playerweaponlevel"] = report_sources::SelectedWeaponLevel();
    p["deathType"] = deathType;
    p["continueTimes"] = continueTimes;
    p["behavior"] = behavior;
    p["leveldiamond"] = leveldiamond;
    p["multipleCoin"] = multipleCoin;
    p["levelEndCoin"] = levelEndCoin;
    p["failTimes"] = report_sources::CurrentLevelFailedTimes();
    Track("gt_end_play", std::move(p));
}

void GameManager::TrackEndPlay_Incomplete(float duration, int kill_num, float percentage, int rank,
                                          int continueTimes) {
    // A run that was left early has no cause of death, no end behavior and no coins to report, so
    // those fields get "none" and 0 while the event keeps the same set of keys.
    TrackEndPlay(EndPlayType::incomplete, duration, kill_num, percentage, rank, "none", continueTimes, "none",
                 0, 0, 0);
}

void GameManager::TrackChallengeEndPlay(bool success, float duration, int kill_num, float percentage,
                                        int rank, std::string_view deathType, int continueTimes,
                                        std::string_view behavior) {
    TrackParams p = TrackParams::object();
    // The challenge index counts from 0 and is reported from 1, like the rank below.
    p["challenge_lev"] = report_sources::ChallengeLevelIndex() + 1;
    p["result"] = success ? "success" : "fail";
    p["duration"] = DurationOf(duration);
    p["kill_num"] = kill_num;
    p["percentage"] = PercentageOf(percentage);
    p["rank"] = rank + 1;
    p["deathType"] = deathType;
    p["continueTimes"] = continueTimes;
    p["behavior"] = behavior;
    p["failTimes"] = report_sources::ChallengeFailedTimes();
    Track("gt_challenge_end", std::move(p));
}

void GameManager::TrackNewyearEndPlay(bool success, float duration, float percentage, int continueTimes,
                                      std::string_view behavior) {
    TrackParams p = TrackParams::object();
    p["newyear_lev"] = newyearLotteryTimes();
    p["result"] = success ? "success" : "fail";
    p["duration"] = DurationOf(duration);
    p["percentage"] = PercentageOf(percentage);
    p["continueTimes"] = continueTimes;
    p["behavior"] = behavior;
    p["failTimes"] = newyearBeastCurrentLevelfailedTimes();
    Track("gt_newyear_end", std::move(p));
}

void GameManager::TrackGetEqu(std::string_view type, std::string_view key, const QualityTemplate* quality,
                              std::string_view method) {
    TrackParams p = TrackParams::object();
    p["equ_id"] = key;
    p["equ_position"] = type;
    // An item without a quality row is reported with quality 0.
    p["equ_qua"] = quality ? quality->level : 0;
    p["equ_lev"] = 1;
    p["method"] = method;
    Track("gt_get_equ", std::move(p));
}

void GameManager::TrackInterstitialMilestone(int count) {
    if (!isPlayIn24hours()) return;
    const std::string_view token = analytics_settings::InterstitialToken(count);
    // The settings decide which counts matter: a count without a token sends nothing. The check is
    // needed because Track would turn an empty token into a plain event.
    if (!token.empty()) Track("inter_" + std::to_string(count) + "times", nullptr, token);
}

void GameManager::TrackRewardMilestone(int count) {
    if (!isPlayIn24hours()) return;
    const std::string name = "reward_" + std::to_string(count) + "times";
    // Counts 1 to 5 go out as plain events, while 6, 9, 11 and 13 need a channel token. The counts
    // between them, such as 7, and those above 13 send nothing.
    if (count >= 1 && count <= 5)
        Track(name);
    else if (count == 6 || count == 9 || count == 11 || count == 13)
        TrackToken(name, analytics_settings::TokensOf(name));
}

void GameManager::TrackLevelMilestone(int nextLevel) {
    if (!isPlayIn24hours()) return;
    // The name is both the event and the key of the token lookup, so the suffix is "th" for every
    // number: level 2 gives "level_2th".
    const std::string name = "level_" + std::to_string(nextLevel) + "th";
    // Levels 2 to 9 are plain events and the five listed below are token events; any other level,
    // 1 and 11 among them, is not reported.
    if (nextLevel >= 2 && nextLevel <= 9)
        Track(name);
    else if (nextLevel == 10 || nextLevel == 15 || nextLevel == 20 || nextLevel == 28 || nextLevel == 35)
        TrackToken(name, analytics_settings::TokensOf(name));
}
