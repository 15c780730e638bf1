/*
 * Opens the New-Year revive panel under a parent, or takes the fallback with its reason and ad tag
 * when none could be attached.
 */
#include "race/game_scene_newyear_continue_panel.h"

void GameSceneNewyearContinuePanel::Build(engine::Node* parent, BehaviorCallback continueCallback,
                                          BehaviorCallback trackCallback) {
    auto* panel = Attach<GameSceneNewyearContinuePanel>(parent);
    if (!panel) {
        GiveUpWithoutPanel(parent ? "the layout did not load" : "no parent to open under", trackCallback,
                           eAdsTag::inter_newyear_end);
        return;
    }
    // No coins are at stake in a New-Year race.
    panel->Init(0, false, std::move(continueCallback), std::move(trackCallback));
}
