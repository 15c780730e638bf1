#pragma once
// The campaign: the levels of the channel's themes played one after the other, and the one number that
// says how far the player has come (playTimes, levels finished, "gamePlayTimes"). The theme and level
// to play next follow from it; after the last level of the last theme the campaign starts again at the
// first and counts on. Made on first access after GameManager::Init, at the latest at the end of Init.
//
// A campaign without levels is logged once at construction and answers no level (currentLevel none).
#include <memory>
#include <vector>

#include "data/state/game_singleton.h"
#include "data/state/theme.h"

struct LevelTemplate;
struct ThemeListTemplate;
struct ThemeTemplate;

class ThemeManager {
public:
    static inline GameSingleton<ThemeManager> sInstance{"ThemeManager"};
    // None, logged, before GameManager::Init.
    static ThemeManager* Instance() { return sInstance.Get(); }
    // The themes a channel plays: android_googleplay the Android oversea list, ios_appstore the iOS
    // oversea list, ios_selq and ios_inland the iOS inland list, any other the Android inland list.
    static const std::vector<ThemeTemplate*>& ThemesOfChannel(const ThemeListTemplate& lists,
                                                              const std::string& channel);

    ThemeManager();
    ThemeManager(const ThemeManager&) = delete;
    ThemeManager& operator=(const ThemeManager&) = delete;

    // Levels finished. Writing the field changes memory only; CompleteGame and JumpToPreLevel store it.
    int playTimes = 0;
    Theme* currentTheme = nullptr;
    LevelTemplate* currentLevel = nullptr;
    int currentLevelIndexInTheme = 0;
    // In play order, each one's next the following one, the last's the first.
    std::vector<std::unique_ptr<Theme>> themes;
    int mTotalLevelCount = 0;

    // Times the whole campaign was finished; 0 without levels.
    int cycleIndex() const;
    // Failures at the current level, "failedTimes_" + playTimes: a new level starts at 0.
    int currentLevelfailedTimes() const;
    void SetCurrentLevelfailedTimes(int value);

    // The current theme and level from playTimes; without levels they stay as they are.
    void RefreshData();
    // One campaign level finished: native "play_lev" to the level after it, playTimes + 1 stored.
    void CompleteGame();
    // The current level's result is paid. Called in the pay's save scope, so the mark reaches the disk
    // with the pay: a process ended before CompleteGame starts again on the next level, which neither
    // pays the level twice nor loses the step.
    void MarkLevelPaid();
    bool levelPaid() const;
    // One level back (stored); nothing at 0.
    void JumpToPreLevel();
};
