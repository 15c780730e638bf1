/*
 * Shows a cleared challenge level and moves the run on with a single button. Awake picks the
 * handler from the level index: OnClickNext while levels remain, OnClickCompleted on the last one.
 * Both must pass Leave, then call Complete on the manager before a scene is entered. If the panel
 * cannot be made, Build does the completing itself and lets the manager's state choose the scene.
 */
#include "results/game_scene_challenge_result_panel.h"

#include "app/game_scene_entry.h"
#include "data/state/challenge_manager.h"
#include "data/state/game_manager.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/ui/text.h"
#include "ui/zp_utils.h"

namespace {

void EnterNextOrHome(ChallengeManager* challenge) {
    // Must be read after Complete, when isChallenging tells whether the run goes on. No manager
    // means the normal scene.
    GameSceneEntry::Enter(challenge && challenge->isChallenging() ? GameSceneEntry::SceneMode::challenge
                                                                  : GameSceneEntry::SceneMode::normal);
}

}  // namespace

GameSceneChallengeResultPanel* GameSceneChallengeResultPanel::Build(engine::Node* parent) {
    engine::Node* n = parent ? ZPUtils::Instantiate(kLayout, parent) : nullptr;
    if (!n) {
        LOG_ERROR("ui") << "GameSceneChallengeResultPanel: "
                        << (parent ? "the layout did not load" : "no parent to open under")
                        << "; the level is completed without the panel";
        // The scene is entered directly on this path, without the interstitial that OnClickNext
        // plays.
        ChallengeManager* challenge = ChallengeManager::instance();
        if (challenge) challenge->Complete();
        EnterNextOrHome(challenge);
        return nullptr;
    }
    return n->AddComponent<GameSceneChallengeResultPanel>();
}

std::vector<engine::Node*> GameSceneChallengeResultPanel::popupTransforms() {
    return {ccpart1.get(), ccconfirm_CustomButton.node()};
}

void GameSceneChallengeResultPanel::Awake() {
    RewardedPopupPanel::Awake();
    FillLabels();
    ChallengeManager* challenge = ChallengeManager::instance();
    const int levelIndex = challenge ? challenge->levelIndex() : 0;
    if (engine::Text* title = cctitle_Text.get())
        title->SetText(GameManager::GetText("@26031", {levelIndex + 1}));
    // Index 2 is titled level 3 and leaves 8 - 2 = 6 levels; index 8 leaves 0 and takes the branch
    // that ends the run.
    const int left = kLastLevelIndex - levelIndex;
    engine::Text* desc = ccdesc_Text.get();
    engine::Text* label = ccconfirmDesc_Text.get();
    // The handler is fixed here, from the index as it stands before Complete is called; the tap
    // does not work it out again.
    if (left == 0) {
        if (desc) desc->SetText(GameManager::GetText("@26035"));
        if (label) label->SetText(GameManager::GetText("@26030"));
        OnTap(ccconfirm_CustomButton.get(), [this] { OnClickCompleted(); });
    } else {
        if (desc) desc->SetText(GameManager::GetText("@26026", {left}));
        if (label) label->SetText(GameManager::GetText("@26033"));
        OnTap(ccconfirm_CustomButton.get(), [this] { OnClickNext(); });
    }
    ShowNativeCard(eAdsTag::native_end);
}

bool GameSceneChallengeResultPanel::Leave() {
    // A second tap during the interstitial or the fade would complete the level again and skip one.
    if (!TakeExit()) return false;
    if (CustomButton* confirm = ccconfirm_CustomButton.get()) confirm->SetEnabled(false);
    return true;
}

void GameSceneChallengeResultPanel::OnClickNext() {
    if (!Leave()) return;
    // Completed before the ad is asked for, so the challenge scene is entered with the run already
    // moved on. The ad's lambda captures nothing and does not need the panel.
    if (ChallengeManager* challenge = ChallengeManager::instance()) challenge->Complete();
    GameManager::PlayInterstitialAd(eAdsTag::inter_challenge_end,
                                    [] { GameSceneEntry::Enter(GameSceneEntry::SceneMode::challenge); });
}

void GameSceneChallengeResultPanel::OnClickCompleted() {
    if (!Leave()) return;
    if (ChallengeManager* challenge = ChallengeManager::instance()) challenge->Complete();
    GameSceneEntry::Enter(GameSceneEntry::SceneMode::normal);
}
