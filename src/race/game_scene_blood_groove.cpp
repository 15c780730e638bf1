/*
 * Shows a racer's HP by comparing it each frame with the last value drawn, and touches the text,
 * the fill and the punch when the two differ. Whoever owns the bar sets the racer from outside,
 * and it is held weakly. Visibility is separate: Awake makes the group transparent, and Show and
 * Hide fade its alpha without stopping the updates.
 */
#include "race/game_scene_blood_groove.h"

#include <string>

#include "data/tables/motorcycle_attribute_template.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/tween/tweens.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_tweens.h"
#include "race/race_hud.h"
#include "ui/zp_utils.h"
#include "world/motorcycle.h"

GameSceneBloodGroove* GameSceneBloodGroove::Create(engine::Node* parent) {
    if (!parent) {
        LOG_ERROR("race") << "GameSceneBloodGroove: no parent node";
        return nullptr;
    }
    engine::Node* node = ZPUtils::Instantiate(kLayout, parent);
    if (!node) {
        LOG_ERROR("race") << "GameSceneBloodGroove: no layout '" << kLayout << "'; the race has no HP bar";
        return nullptr;
    }
    return node->AddComponent<GameSceneBloodGroove>();
}

void GameSceneBloodGroove::Awake() {
    if (auto* g = ccGameSceneBloodGroove_CanvasGroup.get()) g->SetAlpha(0.f);
}

void GameSceneBloodGroove::Update() {
    Motorcycle* racer = player.get();
    // The last value starts at -1, so a racer with 0 HP or more is drawn on the first update that
    // sees it.
    if (!racer || racer->isBeingDestroyed() || racer->HP == mLastHP) return;
    mLastHP = racer->HP;
    if (auto* text = ccHP_Text.get()) text->SetText(std::to_string(racer->HP));
    if (auto* fill = ccHPImage_Image.get())
        fill->SetFillAmount(RaceHud::Fraction(racer->HP, racer->attribute ? racer->attribute->maxHP : 0));
    RaceHud::PunchAgain(ccrootNode.get(), {0.f, 12.f, 0.f});
}

void GameSceneBloodGroove::Fade(float alpha) {
    engine::CanvasGroup* g = ccGameSceneBloodGroove_CanvasGroup.get();
    if (!g) return;
    // Without this, a Hide soon after a Show would leave two fades pulling the same alpha.
    engine::Tweens::Of(engine()).Kill(g);
    engine::tween::Fade(g, alpha, 0.15f).SetEase(engine::Ease::Linear).SetUnscaled();
}

void GameSceneBloodGroove::Show() {
    Fade(1.f);
}

void GameSceneBloodGroove::Hide() {
    Fade(0.f);
}
