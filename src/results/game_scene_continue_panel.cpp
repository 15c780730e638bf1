/*
 * Runs the revive offer after a death in a race, with a countdown that declines for a player who
 * does not answer. Build attaches the panel, Awake sets up what depends on the free revive, and
 * Init adds the race's own values, the button handlers and the countdown. Continue, decline and
 * timeout all end in GetRewards, which lets only the first through, stops the countdown and
 * reports the outcome. After that it either gives the race up or passes the behaviour to Revive,
 * which destroys the panel before calling the race back.
 */
#include "results/game_scene_continue_panel.h"

#include <utility>

#include "app/game_scene_entry.h"
#include "data/state/game_manager.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/text_shaper.h"
#include "engine/ui/ui_tweens.h"

namespace {

// Added to the anchored y of the button and of the decline when the coin row is hidden, to take up
// the room it leaves.
constexpr float kContinueRiseWithoutCoins = 170.f;
constexpr float kNoThanksRiseWithoutCoins = 130.f;

// The shift is relative, so each call moves the node again: y -300 raised by 170 gives -130, and a
// second call would give 40. Init should therefore run once per panel.
void RaiseAnchored(engine::Node* n, float dy) {
    if (!n) return;
    if (auto* rt = n->GetComponent<engine::RectTransform>()) {
        engine::Vec2 p = rt->anchoredPosition();
        p.y += dy;
        rt->SetAnchoredPosition(p);
    }
}

// Right-to-left texts read from the right: the icon before a label sits on its right.
void MirrorX(engine::Node* n) {
    if (!n) return;
    if (auto* rt = n->GetComponent<engine::RectTransform>()) {
        engine::Vec2 p = rt->anchoredPosition();
        p.x = -p.x;
        rt->SetAnchoredPosition(p);
    }
}

void SetText(engine::Text* text, std::string_view key) {
    if (text) text->SetText(GameManager::GetText(key));
}

// Captures nothing of a panel, so it serves both GetRewards and the case where no panel could be
// made.
void GiveUp(eAdsTag interTag) {
    GameManager::PlayInterstitialAd(interTag,
                                    [] { GameSceneEntry::Enter(GameSceneEntry::SceneMode::normal); });
}

}  // namespace

bool GameSceneContinuePanel::sFirstContinue() {
    // A missing key reads as 1, so a new installation starts with the free revive;
    // SetFirstContinue(false) stores 0 and ends it.
    return GameManager::store().GetInt(kFirstContinueKey, 1) == 1;
}

void GameSceneContinuePanel::SetFirstContinue(bool value) {
    GameManager::store().SetInt(kFirstContinueKey, value ? 1 : 0);
}

GameSceneContinuePanel* GameSceneContinuePanel::Build(engine::Node* parent, int coinRewardCount, bool beSlain,
                                                      BehaviorCallback continueCallback,
                                                      BehaviorCallback trackCallback) {
    auto* panel = Attach<GameSceneContinuePanel>(parent);
    // The track callback has not been moved yet and can still report. The tag is named outright
    // because there is no object whose interAdTag() could be asked.
    if (!panel) {
        GiveUpWithoutPanel(parent ? "the layout did not load" : "no parent to open under", trackCallback,
                           eAdsTag::inter_end);
        return nullptr;
    }
    panel->Init(coinRewardCount, beSlain, std::move(continueCallback), std::move(trackCallback));
    return panel;
}

void GameSceneContinuePanel::GiveUpWithoutPanel(const char* why, const BehaviorCallback& trackCallback,
                                                eAdsTag interTag) {
    LOG_ERROR("ui") << "GameSceneContinuePanel: " << why << "; the race is given up";
    // Reported before the race is given up, the same order as in GetRewards.
    if (trackCallback) trackCallback("autoskip");
    GiveUp(interTag);
}

std::vector<engine::Node*> GameSceneContinuePanel::popupTransforms() {
    return {ccpart1.node(), cccontinue_CustomButton.node()};
}

void GameSceneContinuePanel::Awake() {
    RewardedPopupPanel::Awake();
    FillLabels();
    SetText(ccnothanks_Text.get(), "@12005");
    engine::Node* nothanks = ccnothanks_Text.node();
    // Scaled to nothing at first. Only the paid branch below calls PopInNoThanks, so with the free
    // revive the label stays at zero scale.
    if (nothanks) nothanks->transform().SetLocalScale(engine::Vec3(0.f));
    if (engine::TextShaper::enabled())
        for (const char* name : {"adsIcon", "continueText", "coin", "coinCount"})
            MirrorX(ZPUtils::FindSceneNodeByNameInAllChildren(node(), name));
    if (sFirstContinue()) {
        // The free revive offers no way to decline: only the button and the countdown.
        if (engine::Node* bg = ccnothanksBg.get()) bg->SetActive(false);
        if (engine::Node* icon = ccadsIcon.get()) icon->SetActive(false);
        // With the ads icon hidden the label moves to its anchor point. This must follow the
        // mirroring above, since it replaces the mirrored position.
        if (engine::Text* label = cccontinueText_Text.get())
            if (auto* rt = label->node()->GetComponent<engine::RectTransform>())
                rt->SetAnchoredPosition(engine::Vec2(0.f));
    } else {
        // The tag comes from the virtual continueAdTag(), the same source OnClickContinue uses, so
        // a subclass changes both together.
        if (CustomButton* button = cccontinue_CustomButton.get()) button->SetAdsTag(continueAdTag());
        PopInNoThanks(kNoThanksDelay);
    }
}

void GameSceneContinuePanel::Init(int coinRewardCount, bool beSlain, BehaviorCallback continueCallback,
                                  BehaviorCallback trackCallback) {
    onContinue = std::move(continueCallback);
    onTrack = std::move(trackCallback);
    // Zero or a negative count hides the row. The button rises by 170, the decline's label and
    // background by 130 each, so those two stay aligned.
    if (coinRewardCount <= 0) {
        if (engine::Node* row = cccoinCollect.get()) row->SetActive(false);
        RaiseAnchored(cccontinue_CustomButton.node(), kContinueRiseWithoutCoins);
        RaiseAnchored(ccnothanks_Text.node(), kNoThanksRiseWithoutCoins);
        RaiseAnchored(ccnothanksBg.get(), kNoThanksRiseWithoutCoins);
    } else if (engine::Text* count = cccoinCount_Text.get()) {
        count->SetText(GameManager::KM(coinRewardCount));
    }
    OnTap(cccontinue_CustomButton.get(), [this] { OnClickContinue(); });
    OnTap(ccnothanks_CustomButton.get(), [this] { OnClickNoThanks(); });

    if (engine::Image* fill = cccountDownValue_Image.get()) {
        fill->SetFillAmount(1.f);
        // The ring empties evenly, from 1 to 0.5 after 5 s and to 0 after 10 s. Unscaled time
        // keeps it running when the game's time scale is 0, and its completion is what gives the
        // race up.
        countDown_ = engine::tween::FillAmount(fill, 0.f, kCountDownSeconds)
                         .SetEase(engine::Ease::Linear)
                         .SetUnscaled()
                         .OnComplete([this] { OnCountDownOver(); });
    } else {
        // Without its ring the offer would never end by itself.
        LOG_WARN("ui") << "GameSceneContinuePanel: no \"countDownValue\"; the countdown runs on a timer";
        // The name must match the one GetRewards passes to CancelInvoke, or the timer would
        // outlive the player's answer.
        RegisterMethod("OnCountDownOver", [this] { OnCountDownOver(); });
        InvokeUnscaled("OnCountDownOver", kCountDownSeconds);
    }

    SetText(cctitle_Text.get(), beSlain ? "@25002" : "@12001");
    SetText(ccdesc_Text.get(), beSlain ? "@25003" : "@12002");
    SetText(cccontinueText_Text.get(), beSlain ? "@25004" : "@12004");
    ShowNativeCard(eAdsTag::native_continue);
}

void GameSceneContinuePanel::OnClickContinue() {
    // Checked before anything changes: a late tap after another outcome would otherwise spend the
    // free revive for nothing.
    if (exited() || adPending()) return;
    countDown_.Pause();
    if (sFirstContinue()) {
        // Stored before the revive runs, so that the next death already offers the ad.
        SetFirstContinue(false);
        GetRewards("noads", false, [this](const std::string& b) { Revive(b); });
        return;
    }
    // The ring was paused above. A failed ad resumes it where it stopped, so 4 s left before the
    // ad are still 4 s after it, and the exit is not yet taken.
    RequestRewardedAd(continueAdTag(), [this](bool success) {
        if (!success) {
            countDown_.Play();
            return;
        }
        GetRewards("ads", false, [this](const std::string& b) { Revive(b); });
    });
}

void GameSceneContinuePanel::OnClickNoThanks() {
    // The null callback means Revive is not called, so onContinue never hears of a decline;
    // onTrack does.
    GetRewards("nothanks", true, nullptr);
}

void GameSceneContinuePanel::OnCountDownOver() {
    GetRewards("autoskip", true, nullptr);
}

void GameSceneContinuePanel::GetRewards(const std::string& behavior, bool resetGame,
                                        const BehaviorCallback& callback) {
    // The first outcome wins; the countdown must not give up again behind it.
    if (!TakeExit()) return;
    // Init starts either the tween or the named timer, so both are stopped here without asking
    // which one it was.
    countDown_.Kill();
    CancelInvoke("OnCountDownOver");
    if (onTrack) onTrack(behavior);
    if (CustomButton* b = cccontinue_CustomButton.get()) b->SetEnabled(false);
    if (CustomButton* b = ccnothanks_CustomButton.get()) b->SetEnabled(false);
    if (resetGame) GiveUp(interAdTag());
    // Last, because Revive destroys the node and the steps above still use members. The handlers
    // here ask for either resetGame or a callback, not both.
    if (callback) callback(behavior);
}

void GameSceneContinuePanel::Revive(const std::string& behavior) {
    // Taken out of the panel first, so that the callback can run after Destroy without touching a
    // member.
    BehaviorCallback revive = std::move(onContinue);
    onContinue = nullptr;
    engine().Destroy(node());
    if (revive) revive(behavior);
}
