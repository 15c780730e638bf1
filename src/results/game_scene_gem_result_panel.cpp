/*
 * Pays out the gems of a won race and passes control back to the race's owner. Init stores the
 * race's values, settles the multiple and wires two buttons, which both lead to GetRewards: times
 * the multiple after a successful ad, or times 1. GetRewards pays once, reports the race and
 * schedules OnResultCompleted, which plays the interstitial and then calls the owner. When the
 * layout is missing, Build sends a bare node down the same path with a plain payment, so the
 * lookups of labels and buttons must tolerate null.
 */
#include "results/game_scene_gem_result_panel.h"

#include <cstdint>
#include <string>
#include <utility>

#include "data/state/game_manager.h"
#include "data/state/theme_manager.h"
#include "data/tables/level_template.h"
#include "data/tables/table_enums.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/object.h"
#include "engine/ui/text.h"
#include "results/result_layout.h"
#include "ui/panel_stand_in.h"
#include "ui/zp_utils.h"

namespace {

void SetText(engine::Text* text, const std::string& value) {
    if (text) text->SetText(value);
}

// Uses the enum's value as an index into its table of names, so the two must keep the same order.
// A null level gives -1 and, like a value past the end, yields "None".
std::string TypeName(const LevelTemplate* level) {
    const int type = level ? static_cast<int>(level->type) : -1;
    const auto& names = tables::EnumInfo<LevelType>::members;
    return type >= 0 && type < static_cast<int>(names.size()) ? std::string(names[size_t(type)]) : "None";
}

}  // namespace

GameSceneGemResultPanel* GameSceneGemResultPanel::Build(engine::Node* parent, LevelTemplate* level,
                                                        int continueTimes, float gameTime, int gemCount,
                                                        Callback callback) {
    engine::Node* n = parent ? ZPUtils::Instantiate(kLayout, parent) : nullptr;
    const bool bare = n == nullptr;
    if (bare) {
        // The gems were won: they are paid plainly on an empty node, and the campaign goes on.
        LOG_ERROR("ui") << "GameSceneGemResultPanel: "
                        << (parent ? "the layout did not load" : "no parent to open under")
                        << "; the gems are paid without the offer";
        n = panel_stand_in::MakeNode("GameSceneGemResultPanel", parent);
        if (!n) {
            // Without even a bare node there is no panel to pass, so the owner is called at once
            // with nullptr.
            if (callback) callback(nullptr);
            return nullptr;
        }
    }
    auto* panel = n->AddComponent<GameSceneGemResultPanel>();
    panel->Init(level, continueTimes, gameTime, gemCount);
    // Set before GetRewards below, which starts the wait that ends in this callback.
    panel->onResultCompleted = std::move(callback);
    if (bare) panel->GetRewards(1);
    return panel;
}

std::vector<engine::Node*> GameSceneGemResultPanel::popupTransforms() {
    return {ccpart1.node(), ccgetfree_CustomButton.node()};
}

void GameSceneGemResultPanel::Awake() {
    RewardedPopupPanel::Awake();
    FillLabels();
    if (engine::Text* label = ccnothanks_Text.get()) label->SetText(GameManager::GetText("@12005"));
    PopInNoThanks(kNoThanksDelay);
    result_layout::MirrorForRightToLeft(node(), {"getfreeAd", "getfreeGem", "getfreeCount"});
}

void GameSceneGemResultPanel::Init(LevelTemplate* level, int continueTimes, float gameTime, int gemCount) {
    mLevel = level;
    mContinueTimes = continueTimes;
    mGameTime = gameTime;
    mGemCount = gemCount;
    // Read once and kept, so the label, the offered total and the later payment use the same
    // number even if the remote value changes while the panel is open.
    mMultiple = GameManager::getfreeGemRewardMultiple();
    if (mMultiple < 1) {
        // 0 would pay nothing for the ad, and less would take gems away.
        LOG_WARN("ui") << "GameSceneGemResultPanel: remote getfreeGemRewardMultiple " << mMultiple
                       << " is below 1; the ad pays x1";
        mMultiple = 1;
    }
    SetText(ccmultiple_Text.get(), "x" + std::to_string(mMultiple));
    SetText(ccgemCount_Text.get(), GameManager::KM(mGemCount));
    // Widened before multiplying: 1,500,000,000 gems times 3 is 4,500,000,000, which does not fit
    // a 32-bit int.
    SetText(ccgetfreeCount_Text.get(), GameManager::KM(int64_t(mGemCount) * mMultiple));
    OnTap(ccgetfree_CustomButton.get(), [this] { OnClickGetfree(); });
    OnTap(ccnothanks_CustomButton.get(), [this] { OnClickNoThanks(); });
    // A null level counts as not bonus and gets the other title.
    const bool bonus = level && level->type == LevelType::bonus;
    SetText(cctitle_Text.get(), GameManager::GetText(bonus ? "@19002" : "@20003"));
    ShowNativeCard(eAdsTag::native_end);
}

void GameSceneGemResultPanel::OnClickGetfree() {
    // The kit holds both buttons until the answer: "nothanks" meanwhile would pay twice and call back twice.
    RequestRewardedAd(eAdsTag::reward_game_bonus_result_getfree, [this](bool success) {
        // A failed ad pays nothing and leaves the exit unused, so both choices remain.
        if (success) GetRewards(mMultiple);
    });
}

void GameSceneGemResultPanel::OnClickNoThanks() {
    GetRewards(1);
}

void GameSceneGemResultPanel::GetRewards(int multiple) {
    // Every payment passes here, so a second tap or a late ad answer cannot pay again.
    if (!TakeExit()) return;
    if (CustomButton* b = ccgetfree_CustomButton.get()) b->SetEnabled(false);
    if (CustomButton* b = ccnothanks_CustomButton.get()) b->SetEnabled(false);

    // The starting point follows the multiple, not the button tapped: 1 flies from the gem icon,
    // more from the ad button.
    GameManager::FlyGemFrom(multiple <= 1 ? ccgemIcon.get() : ccgetfree_CustomButton.node());
    {
        // The gems with the paid mark in one save: the campaign steps on only after the interstitial.
        PlayerStore::SaveScope oneSave;
        // For 40 gems at a multiple of 3 this adds 120. The reason is the level's type name plus
        // "_result", with "_ad" only when the multiple is above 1.
        GameManager::AddGem(int64_t{multiple} * mGemCount,
                            TypeName(mLevel) + "_result" + (multiple > 1 ? "_ad" : ""));
        if (ThemeManager* themes = ThemeManager::Instance()) themes->MarkLevelPaid();
    }
    RegisterMethod("OnResultCompleted", [this] { OnResultCompleted(); });
    // The gems are already added by now, so the wait delays only the interstitial and the owner's
    // callback.
    Invoke("OnResultCompleted", kResultDelay);
    // Reports the gems before the multiple and the multiple beside them, so 40 times 3 is sent as
    // 40 and 3, not 120.
    GameManager::TrackEndPlay(GameManager::EndPlayType::success, mGameTime, 0, 1.f, 1, "none", mContinueTimes,
                              "none", mGemCount, multiple, 0);
}

void GameSceneGemResultPanel::OnResultCompleted() {
    // Moved out and cleared, so a second call would find nothing to run and the owner cannot
    // advance twice.
    Callback done = std::move(onResultCompleted);
    onResultCompleted = nullptr;
    // The panel may be destroyed while the interstitial plays. The closure owns the callback but
    // only watches the panel, so the owner is still called, with nullptr if the panel is gone.
    engine::Weak<GameSceneGemResultPanel> self(this);
    GameManager::PlayInterstitialAd(eAdsTag::inter_end, [self, done = std::move(done)] {
        if (done) done(self.get());
    });
}
