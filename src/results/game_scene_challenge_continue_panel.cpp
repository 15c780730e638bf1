/*
 * Shows the offer after a death in a challenge run and turns the player's answer into one of two
 * outcomes, a revive or the end of the run. Build makes the node and stores the callbacks; Awake
 * reads the level and the revives left from ChallengeManager and wires only the buttons that fit
 * them. Both outcomes pass TakeExit, so whichever comes first shuts out the other. A revive
 * destroys the panel and calls back into the race, while an end goes through EndChallenge, which
 * Build also uses when it has no panel to show.
 */
#include "results/game_scene_challenge_continue_panel.h"

#include "app/game_scene_entry.h"
#include "data/state/challenge_manager.h"
#include "data/state/game_manager.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/text_shaper.h"
#include "results/challenge_levels_info.h"
#include "ui/zp_utils.h"

namespace {

// Right-to-left texts read from the right: the icon before a label sits on its right.
void MirrorX(engine::Node* n) {
    // Negates the anchored x, so -40 becomes 40; a second call on the same node would undo the
    // first. A null node or one without a RectTransform is left alone.
    if (auto* rt = n ? n->GetComponent<engine::RectTransform>() : nullptr) {
        engine::Vec2 p = rt->anchoredPosition();
        p.x = -p.x;
        rt->SetAnchoredPosition(p);
    }
}

// The end of the run: stopped at once, reported and left once the interstitial is over.
void EndChallenge(GameSceneChallengeContinuePanel::TrackCallback track) {
    if (ChallengeManager* challenge = ChallengeManager::instance()) challenge->Stop();
    // The closure owns the track callback and holds nothing of the panel, so it also works for
    // Build, where no panel exists.
    GameManager::PlayInterstitialAd(eAdsTag::inter_challenge_end, [track = std::move(track)] {
        if (track) track("nothanks");
        GameSceneEntry::Enter(GameSceneEntry::SceneMode::normal);
    });
}

}  // namespace

GameSceneChallengeContinuePanel* GameSceneChallengeContinuePanel::Build(engine::Node* parent,
                                                                        Callback continueCallback,
                                                                        TrackCallback trackCallback) {
    engine::Node* n = parent ? ZPUtils::Instantiate(kLayout, parent) : nullptr;
    if (!n) {
        LOG_ERROR("ui") << "GameSceneChallengeContinuePanel: "
                        << (parent ? "the layout did not load" : "no parent to open under")
                        << "; the challenge is ended";
        EndChallenge(std::move(trackCallback));
        return nullptr;
    }
    auto* panel = n->AddComponent<GameSceneChallengeContinuePanel>();
    // Awake does not read the callbacks, so they can be set after AddComponent; the button
    // handlers look them up at tap time.
    panel->onContinue = std::move(continueCallback);
    panel->onTrack = std::move(trackCallback);
    return panel;
}

void GameSceneChallengeContinuePanel::Awake() {
    RewardedPopupPanel::Awake();
    FillLabels();
    if (engine::TextShaper::enabled())
        for (const char* name : {"adsIcon", "@12004"})
            MirrorX(ZPUtils::FindSceneNodeByNameInAllChildren(node(), name));
    if (engine::Text* nothanks = ccnothanks_Text.get()) nothanks->SetText(GameManager::GetText("@12005"));
    ChallengeManager* challenge = ChallengeManager::instance();
    // Counted from 0 but shown from 1: index 4 reads as level 5. Without a manager the panel shows
    // level 1.
    const int levelIndex = challenge ? challenge->levelIndex() : 0;
    if (engine::Text* level = cclevel_Text.get())
        level->SetText(GameManager::GetText("@26025", {levelIndex + 1}));
    if (ChallengeLevelsInfo* strip = ChallengeLevelsInfo::Create(ccLevelsInfoNode.get())) strip->MarkDeath();

    // No manager counts as no revives, which leaves only the button that ends the challenge.
    const int revives = challenge ? challenge->remainingTimes() : 0;
    if (revives > 0) {
        if (engine::Text* times = ccchallengeTimes_Text.get())
            times->SetText(GameManager::GetText("@26028", {revives}));
        if (CustomButton* end = ccendChallenge_CustomButton.get()) end->node()->SetActive(false);
        OnTap(ccnothanks_CustomButton.get(), [this] { OnClickNothanks(); });
        OnTap(cccontinue_CustomButton.get(), [this] { OnClickContinue(); });
    } else {
        // The decline sits in "continueNode" and goes with it: no button is left that does nothing.
        if (engine::Node* offer = cccontinueNode.get()) offer->SetActive(false);
        OnTap(ccendChallenge_CustomButton.get(), [this] { OnClickEndChallenge(); });
    }
    ShowNativeCard(eAdsTag::native_continue);
}

void GameSceneChallengeContinuePanel::SwitchButtonsOff() {
    for (CustomButton* b :
         {cccontinue_CustomButton.get(), ccnothanks_CustomButton.get(), ccendChallenge_CustomButton.get()})
        if (b) b->SetEnabled(false);
}

void GameSceneChallengeContinuePanel::OnClickContinue() {
    RequestRewardedAd(eAdsTag::reward_challenge_continue, [this](bool success) {
        // A failed ad returns before TakeExit is called, so the exit stays unused and the player
        // can try again or decline.
        if (!success || !TakeExit()) return;
        // Moved to locals first, because no member may be used once the node is destroyed.
        // Continue runs before revive, so the race's callback finds the manager already updated.
        Callback revive = std::move(onContinue);
        TrackCallback track = std::move(onTrack);
        onContinue = nullptr;
        onTrack = nullptr;
        engine().Destroy(node());
        if (ChallengeManager* challenge = ChallengeManager::instance()) challenge->Continue();
        if (revive) revive();
        if (track) track("ads");
    });
}

void GameSceneChallengeContinuePanel::OnClickEndChallenge() {
    // A second tap would ask a second interstitial and report the end twice.
    if (!TakeExit()) return;
    SwitchButtonsOff();
    EndChallenge(onTrack);
}

void GameSceneChallengeContinuePanel::OnClickNothanks() {
    OnClickEndChallenge();
}
