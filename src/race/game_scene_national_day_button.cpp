/*
 * Shows the holiday's remaining time and refreshes it once a second, but only if the component
 * wakes in the last day; a tick that finds the holiday over hides the node.
 */
#include "race/game_scene_national_day_button.h"

#include "data/state/game_manager.h"
#include "engine/core/node.h"
#include "engine/ui/text.h"

namespace {
constexpr const char* kTick = "OnTickBySecond";
}

void GameSceneNationalDayButton::Awake() {
    RegisterMethod(kTick, &GameSceneNationalDayButton::OnTickBySecond);
    if (engine::Text* text = countdownText.get()) text->SetText("");
    // With more than 86399 s left no tick is started.
    if (GameManager::remainingNationalDayTime() > kLastDaySeconds) return;
    OnTickBySecond();
    InvokeRepeating(kTick, 1.f, 1.f);
}

void GameSceneNationalDayButton::OnTickBySecond() {
    if (!GameManager::isInNationalDay()) {
        node()->SetActive(false);
        return;
    }
    if (engine::Text* text = countdownText.get()) text->SetText(GameManager::nationalDayCountdownString());
}
