// The in-game rating question: at most twice, the second only after an unlike and on a later day.
#include "data/state/game_manager.h"
#include "data/state/game_platform.h"
#include "data/state/game_presentation.h"
#include "data/state/theme_manager.h"
#include "engine/core/log.h"

void GameManager::RateInGame(std::function<void()> callback) {
    auto done = [callback] {
        if (callback) callback();
    };
    const int today = nowDay();
    const int times = RateInGameTimes();
    ThemeManager* themes = ThemeManager::Instance();
    // The levels finished before the one just won: the campaign advances after the result panel.
    const int played = themes ? themes->playTimes : 0;
    const std::string channel = platform().channel();
    const bool canAsk = channel == "android_googleplay" || GamePlatform::Installed().CanRateInGame();
    if (!canAsk || !ratingsGuide() || LastRateInGameDay() >= today || times > 1 ||
        played + 1 < 6 * times + 6) {
        done();
        return;
    }
    // Counted before the question, so a kill while it shows does not ask again that day.
    SetRateInGameTimes(times + 1);
    SetLastRateInGameDay(today);
    GamePresentation::Installed().AskRating([done, channel](bool like) {
        if (like) {
            SetRateInGameTimes(RateInGameTimes() + 1);
            GamePlatform& bridge = GamePlatform::Installed();
            if (channel == "ios_appstore")
                bridge.RateInGame();
            else
                bridge.RateByUrl();
        }
        done();
    });
}
