#pragma once
// The challenge run: the levels of the challenge activity's theme, paid with flags, played in order
// with three continues. Keeps the level being played, the continues left, whether a run is on, how many
// levels the last run cleared (their stage rewards pending) and the failures per level index; all of it
// stored and saved at once, so a run survives a restart. Made on first access after GameManager::Init.
//
// A challenge theme without levels is logged once at construction; the manager then answers no level,
// stays in waitChallenge and leaves the stored run alone.
#include <memory>
#include <vector>

#include "data/state/game_singleton.h"
#include "data/state/theme.h"

struct ActivityChallengeTemplate;
struct LevelTemplate;

class ChallengeManager {
public:
    enum class State { waitChallenge = 0, challenging = 1, rewards = 2 };

    static inline GameSingleton<ChallengeManager> sInstance{"ChallengeManager"};
    // None, logged, before GameManager::Init.
    static ChallengeManager* instance() { return sInstance.Get(); }

    ChallengeManager();
    ChallengeManager(const ChallengeManager&) = delete;
    ChallengeManager& operator=(const ChallengeManager&) = delete;

    // Entry price in flags: the remote "challengeCost" (3), read at every access.
    static int cost();

    bool isChallenging() const { return mIsChallenging; }
    void SetIsChallenging(bool value);
    int remainingTimes() const { return mRemainingTimes; }
    void SetRemainingTimes(int value);
    int completedLevelCount() const { return mCompletedLevelCount; }
    void SetCompletedLevelCount(int value);
    // Clamped to the theme's levels, then stored.
    int levelIndex() const { return mLevelIndex; }
    void SetLevelIndex(int value);

    Theme* currentTheme() const { return mCurrentTheme.get(); }
    // None when the challenge theme has no level.
    LevelTemplate* currentLevel() const { return mCurrentLevel; }
    ActivityChallengeTemplate* currentChallengeTemplate() const { return mCurrentActivityChallengeTemplate; }
    // Rebuilds theme and levels, then puts the level index back into them.
    void SetCurrentChallengeTemplate(ActivityChallengeTemplate* value);

    // Failures at the current level index ("ChallengefailedTimes_" + index); never cleared.
    int currentLevelfailedTimes() const;
    void SetCurrentLevelfailedTimes(int value);

    State state() const;

    // A new run: level 0, 3 continues, on, nothing cleared. False, logged, when the theme has no
    // level to play: no run started, so nothing is to be charged for it.
    bool Start();
    // One continue spent (no floor).
    void Continue();
    // The run ends where it stands; the levels cleared before it are pending rewards.
    void Stop();
    // The current level cleared: the next one, or after the last the whole theme pending.
    void Complete();

private:
    bool hasLevels() const { return !mCurrentLevels.empty(); }
    // The theme and level list of the template, without touching the level index.
    void BuildLevels(ActivityChallengeTemplate* value);
    // Clamped index and its level in memory; the store is left to the caller.
    void PutLevelIndex(int value);

    bool mIsChallenging = false;
    int mLevelIndex = 0;
    int mRemainingTimes = 0;
    std::unique_ptr<Theme> mCurrentTheme;
    LevelTemplate* mCurrentLevel = nullptr;
    int mMaxLevelIndex = -1;
    std::vector<LevelTemplate*> mCurrentLevels;
    ActivityChallengeTemplate* mCurrentActivityChallengeTemplate = nullptr;
    int mCompletedLevelCount = 0;
};
