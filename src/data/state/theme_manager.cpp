/*
 * Turns one stored counter, playTimes, into the theme and level to play. The constructor links the
 * channel's themes into a ring, reads the counter, makes up a step lost after payment and then
 * calls RefreshData. Later CompleteGame and JumpToPreLevel each move the counter, store it and
 * refresh again. MarkLevelPaid records the counter as it stands, so it has to run before
 * CompleteGame moves it.
 */
#include "data/state/theme_manager.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

#include "data/state/game_platform.h"
#include "data/tables/main_template.h"
#include "data/tables/theme_list_template.h"
#include "data/tables/theme_template.h"
#include "engine/core/log.h"

namespace {

constexpr const char* kPlayTimesKey = "gamePlayTimes";
constexpr const char* kNativeLevelKey = "play_lev";
// The playTimes whose result was paid; stale once the campaign has moved past it.
constexpr const char* kPaidPlayTimesKey = "gamePaidPlayTimes";

// The counter is part of the key, so each level of each cycle has its own failure count, and
// stepping back finds the earlier level's count again.
std::string FailedTimesKey(int playTimes) {
    return "failedTimes_" + std::to_string(playTimes);
}

}  // namespace

const std::vector<ThemeTemplate*>& ThemeManager::ThemesOfChannel(const ThemeListTemplate& lists,
                                                                 const std::string& channel) {
    if (channel == "android_googleplay") return lists.Android_overseaList;
    if (channel == "ios_appstore") return lists.iOS_overseaList;
    if (channel == "ios_selq" || channel == "ios_inland") return lists.iOS_inlandList;
    return lists.Android_inlandList;
}

ThemeManager::ThemeManager() {
    GamePlatform& bridge = GameManager::platform();
    const std::string channel = bridge.channel();
    const MainTemplate* config = GameManager::config;
    if (config && config->themes) {
        for (ThemeTemplate* row : ThemesOfChannel(*config->themes, channel)) {
            // A row the tables could not find was logged by them; the ring closes over the rest.
            if (row) themes.push_back(std::make_unique<Theme>(row));
        }
    }
    const size_t n = themes.size();
    for (size_t i = 0; i < n; ++i) {
        // The modulo closes the ring: of three themes, index 2 links to index 0, and a single
        // theme links to itself. With no themes the loop does not run, so there is no division by
        // zero.
        themes[i]->next = themes[(i + 1) % n].get();
        mTotalLevelCount += themes[i]->levelCount();
    }
    if (mTotalLevelCount == 0)
        LOG_ERROR("campaign") << "the campaign of channel '" << channel << "' holds no level ("
                              << (config && config->themes ? "its theme list is empty" : "no theme lists")
                              << "); no normal level can be played";

    playTimes = GameManager::store().GetInt(kPlayTimesKey, 0);
    if (playTimes < 0) {
        LOG_ERROR("campaign") << "saved " << kPlayTimesKey << " " << playTimes
                              << " is negative; playing from 0";
        playTimes = 0;
    }
    // With a paid mark of 7 and a stored counter of 7 the campaign moves to 8. The mark then no
    // longer matches, so another start does not skip a second level.
    if (levelPaid() && playTimes < INT_MAX) {
        // The step CompleteGame makes after the interstitial, lost with the process. Not CompleteGame
        // itself: its report asks for the campaign, which is still being made here.
        LOG_INFO("campaign") << "level " << playTimes + 1
                             << " was paid before the game closed; the campaign moves on";
        ++playTimes;
        GameManager::store().SetInt(kPlayTimesKey, playTimes);
    }
    // The native side gets the level number counted from 1. Adding in 64 bits keeps a counter at
    // the int limit from overflowing.
    bridge.SetKeyValue2NativeCode(kNativeLevelKey, std::to_string(int64_t{playTimes} + 1));
    RefreshData();
}

int ThemeManager::cycleIndex() const {
    // With 30 levels in all, a counter of 65 gives 2 finished cycles.
    return mTotalLevelCount > 0 ? playTimes / mTotalLevelCount : 0;
}

int ThemeManager::currentLevelfailedTimes() const {
    return GameManager::store().GetInt(FailedTimesKey(playTimes), 0);
}

void ThemeManager::SetCurrentLevelfailedTimes(int value) {
    GameManager::store().SetInt(FailedTimesKey(playTimes), value);
}

void ThemeManager::RefreshData() {
    if (mTotalLevelCount <= 0 || playTimes < 0) return;
    // Takes the position within the cycle and subtracts whole themes until it falls inside one.
    // With themes of 10, 5 and 8 levels a counter of 36 gives 13, then 3 after the first theme:
    // the fourth level of the second theme. A theme without levels is passed over, since no index
    // is below 0.
    int index = playTimes % mTotalLevelCount;
    for (const auto& theme : themes) {
        const int count = theme->levelCount();
        if (index < count) {
            currentTheme = theme.get();
            currentLevel = theme->template_->levelList[static_cast<size_t>(index)];
            currentLevelIndexInTheme = index;
            return;
        }
        index -= count;
    }
}

void ThemeManager::CompleteGame() {
    const int finished = playTimes;
    // The reported level is the one after the finished one, counted from 1: finishing with a
    // counter of 4 reports 6 and stores 5.
    GameManager::TrackLevelMilestone(static_cast<int>(std::min<int64_t>(int64_t{finished} + 2, INT_MAX)));
    GameManager::platform().SetKeyValue2NativeCode(kNativeLevelKey, std::to_string(int64_t{finished} + 2));
    // A count at the int limit (a damaged store) stays there instead of wrapping to negative levels.
    if (finished == INT_MAX) LOG_WARN("campaign") << "gamePlayTimes is at its limit; it stays there";
    playTimes = finished < INT_MAX ? finished + 1 : finished;
    GameManager::store().SetInt(kPlayTimesKey, playTimes);
    RefreshData();
}

void ThemeManager::MarkLevelPaid() {
    GameManager::store().SetInt(kPaidPlayTimesKey, playTimes);
}

bool ThemeManager::levelPaid() const {
    const PlayerStore store = GameManager::store();
    // A store without the mark counts as unpaid. The -1 written by JumpToPreLevel cannot match
    // either, because the counter is kept at 0 or above on load.
    return store.HasKey(kPaidPlayTimesKey) && store.GetInt(kPaidPlayTimesKey, -1) == playTimes;
}

void ThemeManager::JumpToPreLevel() {
    if (playTimes <= 0) return;
    // Puts the counter and the mark into one save, so they are not stored apart.
    PlayerStore::SaveScope oneSave;
    --playTimes;
    GameManager::store().SetInt(kPlayTimesKey, playTimes);
    // The level stepped back to is played and paid again.
    if (levelPaid()) GameManager::store().SetInt(kPaidPlayTimesKey, -1);
    RefreshData();
}
