/*
 * Runs the challenge as a small state machine whose values live in memory and are mirrored in the
 * player store. The level list is built before the stored index is applied, because the index is
 * clamped to that list. Start, Stop and Complete write their values with the Put calls and end in
 * one Save. Without levels those steps are refused before they change anything, and state() is
 * derived from the values instead of being stored.
 */
#include "data/state/challenge_manager.h"

#include <algorithm>
#include <string>

#include "data/state/game_platform.h"
#include "data/tables/activity_challenge_template.h"
#include "data/tables/main_template.h"
#include "data/tables/theme_template.h"
#include "engine/core/log.h"

namespace {

constexpr const char* kLevelIndexKey = "challengeLevelIndex";
constexpr const char* kRemainingTimesKey = "remainingChallengeTimes";
constexpr const char* kIsChallengingKey = "isChallenging";
constexpr const char* kCompletedLevelCountKey = "completedLevelCount";
constexpr int kContinuesPerRun = 3;

// The text is a stored key, its odd spelling included, so changing it would lose the counts
// already saved. Level index 4 reads "ChallengefailedTimes_4".
std::string FailedTimesKey(int levelIndex) {
    return "ChallengefailedTimes_" + std::to_string(levelIndex);
}

// True means the caller must return at once. It keeps PutLevelIndex away from an empty list, where
// the upper bound would be -1 and there is no element to take.
bool Refused(bool hasLevels, const char* what) {
    if (!hasLevels) LOG_WARN("challenge") << what << " ignored: the challenge theme has no level";
    return !hasLevels;
}

}  // namespace

ChallengeManager::ChallengeManager() {
    BuildLevels(GameManager::config ? GameManager::config->activityChallenge : nullptr);
    PlayerStore store = GameManager::store();
    if (hasLevels()) {
        // An index beyond the theme is pulled back and written back: a stored 7 with five levels
        // becomes 4. Without levels the raw number is kept and the store is not touched.
        const int stored = store.GetInt(kLevelIndexKey, 0);
        SetLevelIndex(stored);
        if (stored != mLevelIndex)
            LOG_WARN("challenge") << "the stored " << kLevelIndexKey << " " << stored << " is outside 0.."
                                  << mMaxLevelIndex << "; " << mLevelIndex << " is used instead";
    } else
        mLevelIndex = store.GetInt(kLevelIndexKey, 0);
    mRemainingTimes = store.GetInt(kRemainingTimesKey, 0);
    mIsChallenging = store.GetFlag(kIsChallengingKey);
    mCompletedLevelCount = store.GetInt(kCompletedLevelCountKey, 0);
}

int ChallengeManager::cost() {
    // A negative cost would pay flags for starting.
    return GameManager::platform().GetRemoteAmount("challengeCost", 3, 0);
}

// Leaves mCurrentLevel empty, since the old pointer belongs to the former list; the caller has to
// put the index again to get a level. An empty list gives a maximum index of -1.
void ChallengeManager::BuildLevels(ActivityChallengeTemplate* value) {
    mCurrentActivityChallengeTemplate = value;
    ThemeTemplate* row = value ? value->theme : nullptr;
    mCurrentTheme = std::make_unique<Theme>(row);
    mCurrentLevels = row ? row->levelList : std::vector<LevelTemplate*>{};
    mMaxLevelIndex = static_cast<int>(mCurrentLevels.size()) - 1;
    mCurrentLevel = nullptr;
    if (!hasLevels())
        LOG_ERROR("challenge") << "the challenge "
                               << (value ? "activity '" + value->key + "'"
                                         : std::string("of the configuration"))
                               << " has " << (row ? "a theme without levels" : "no theme")
                               << "; no challenge level can be played";
}

void ChallengeManager::SetCurrentChallengeTemplate(ActivityChallengeTemplate* value) {
    BuildLevels(value);
    // The index reached in the former theme is kept where the new one is long enough, otherwise it
    // becomes the new last level.
    if (hasLevels()) SetLevelIndex(mLevelIndex);
}

// Needs at least one level; callers check hasLevels() first. It does not save, so that a step can
// add its other values before its single Save.
void ChallengeManager::PutLevelIndex(int value) {
    mLevelIndex = std::clamp(value, 0, mMaxLevelIndex);
    mCurrentLevel = mCurrentLevels[static_cast<size_t>(mLevelIndex)];
    GameManager::store().PutInt(kLevelIndexKey, mLevelIndex);
}

void ChallengeManager::SetLevelIndex(int value) {
    if (Refused(hasLevels(), "setting the level index")) return;
    PutLevelIndex(value);
    GameManager::store().Save();
}

void ChallengeManager::SetIsChallenging(bool value) {
    mIsChallenging = value;
    GameManager::store().SetFlag(kIsChallengingKey, value);
}

void ChallengeManager::SetRemainingTimes(int value) {
    mRemainingTimes = value;
    GameManager::store().SetInt(kRemainingTimesKey, value);
}

void ChallengeManager::SetCompletedLevelCount(int value) {
    mCompletedLevelCount = value;
    GameManager::store().SetInt(kCompletedLevelCountKey, value);
}

int ChallengeManager::currentLevelfailedTimes() const {
    return GameManager::store().GetInt(FailedTimesKey(mLevelIndex), 0);
}

void ChallengeManager::SetCurrentLevelfailedTimes(int value) {
    GameManager::store().SetInt(FailedTimesKey(mLevelIndex), value);
}

// The order of the tests matters: a theme without levels waits whatever was stored, and a run that
// is on hides the count of cleared levels.
ChallengeManager::State ChallengeManager::state() const {
    if (!hasLevels()) return State::waitChallenge;
    if (mIsChallenging) return State::challenging;
    return mCompletedLevelCount > 0 ? State::rewards : State::waitChallenge;
}

// The steps below change several values; each reaches the disk in one save, so a kill leaves the run
// as it was before the step or as it is after it, never half of one.

bool ChallengeManager::Start() {
    if (Refused(hasLevels(), "Start")) return false;
    PlayerStore store = GameManager::store();
    PutLevelIndex(0);
    mRemainingTimes = kContinuesPerRun;
    store.PutInt(kRemainingTimesKey, mRemainingTimes);
    mIsChallenging = true;
    store.PutInt(kIsChallengingKey, 1);
    // Whatever the last run left pending is gone after this, so a caller that still needs the
    // number must read completedLevelCount() before Start.
    mCompletedLevelCount = 0;
    store.PutInt(kCompletedLevelCountKey, 0);
    store.Save();
    return true;
}

void ChallengeManager::Continue() {
    if (Refused(hasLevels(), "Continue")) return;
    SetRemainingTimes(mRemainingTimes - 1);
}

void ChallengeManager::Stop() {
    if (Refused(hasLevels(), "Stop")) return;
    PlayerStore store = GameManager::store();
    mIsChallenging = false;
    store.PutInt(kIsChallengingKey, 0);
    // Indexes start at 0, so the index equals the number of levels before it: stopping at index 3
    // leaves levels 0, 1 and 2 pending. Stopping at index 0 leaves nothing, and state() goes back
    // to waitChallenge.
    mCompletedLevelCount = mLevelIndex;
    store.PutInt(kCompletedLevelCountKey, mCompletedLevelCount);
    store.Save();
}

void ChallengeManager::Complete() {
    if (Refused(hasLevels(), "Complete")) return;
    PlayerStore store = GameManager::store();
    // Kept because PutLevelIndex clamps: with five levels, completing index 4 asks for 5 and stays
    // at 4, so only old + 1 shows that the last level was passed. The count then becomes 5.
    const int old = mLevelIndex;
    PutLevelIndex(old + 1);
    if (old + 1 > mMaxLevelIndex) {
        mIsChallenging = false;
        store.PutInt(kIsChallengingKey, 0);
        mCompletedLevelCount = mMaxLevelIndex + 1;
        store.PutInt(kCompletedLevelCountKey, mCompletedLevelCount);
    }
    store.Save();
}
