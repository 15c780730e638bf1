/*
 * Opens the New-Year popup, refreshes its countdown and attempt count once a second and sends the
 * player into the race for one attempt. OnTick shows either the challenge or the getfree button,
 * depending on the attempts left. Both lead to the same end: take the exit, spend an attempt,
 * enter the race. The free way first asks for a rewarded ad and refills the attempts in its
 * callback.
 */
#include "features/newyear_panel.h"

// GCC 12 takes the inlined text arguments ({left, most}) for uninitialized once more of the node
// lookups inline here; it is a known false alarm of its variant destructor.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <cstdio>
#include <string>

#include "app/game_scene_entry.h"
#include "app/loading_scene.h"
#include "data/state/game_manager.h"
#include "data/state/player_store.h"
#include "data/state/shop_data_motorcycle.h"
#include "data/state/shop_manager.h"
#include "data/tables/main_template.h"
#include "data/tables/motorcycle_template.h"
#include "data/tables/newyear_lottery_template.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "ui/custom_button.h"
#include "ui/panel_nodes.h"
#include "ui/widget_atlas.h"
#include "ui/zp_utils.h"

namespace {

using panel_nodes::Find;
using panel_nodes::FindC;
using panel_nodes::SetText;
using panel_nodes::Show;

// Registering, repeating and cancelling the tick all go by this one name.
constexpr const char* kTick = "OnTick";

// Null without a configuration or without its row; Awake and OnTick then fall back to 0 for the
// numbers they print.
const NewyearLotteryTemplate* Row() {
    return GameManager::config ? GameManager::config->newyearLottery : nullptr;
}

}  // namespace

NewyearPanel* NewyearPanel::Build(engine::Node* parent, Callback closeCallback) {
    engine::Node* n = parent ? ZPUtils::Instantiate(kLayout, parent) : nullptr;
    if (!n) {
        LOG_ERROR("ui") << "NewyearPanel: "
                        << (parent ? "the layout did not load" : "no parent to open under")
                        << "; closed at once, no attempt spent";
        if (closeCallback) closeCallback();
        return nullptr;
    }
    auto* panel = n->AddComponent<NewyearPanel>();
    if (closeCallback) panel->onClose.Subscribe(std::move(closeCallback), panel);
    return panel;
}

// Minutes are not folded into hours: 65 s reads 01:05 and 3725 s reads 62:05. A negative rest
// reads 00:00.
std::string NewyearPanel::Clock(int64_t seconds) {
    if (seconds < 0) seconds = 0;
    // Room to spare: the largest int64_t gives 18 digits of minutes, 22 bytes with colon, seconds
    // and terminator.
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
    return text;
}

void NewyearPanel::Awake() {
    RewardedPopupPanel::Awake();
    // Shaped like every other label: the raw table text reads wrong on the right-to-left edition.
    FillLabels();
    engine::Node* root = node();
    const NewyearLotteryTemplate* row = Row();
    if (!row) LOG_ERROR("ui") << "NewyearPanel: no New-Year row in the active configuration";
    const int lotteryTimes = row ? row->lotteryTimes : 0;
    const int maxTimes = row ? row->maxChallengeTimes : 0;
    SetText(root, "rewardTips", GameManager::GetText("@29004", {lotteryTimes}));
    SetText(root, "lotteryTimes", GameManager::GetText("@29005", {GameManager::newyearLotteryTimes()}));
    SetText(root, "getfreeText", GameManager::GetText("@29007", {maxTimes}));

    ShopManager* shop = ShopManager::Instance();
    if (row && row->motor && shop) {
        auto it = shop->motorcycleDic.find(row->motor->key);
        if (it != shop->motorcycleDic.end()) mMotorcycleData = it->second;
    }
    if (!mMotorcycleData) LOG_ERROR("ui") << "NewyearPanel: the player has no entry of the prize motorcycle";
    if (auto* icon = FindC<engine::Image>(root, "icon")) {
        // A missing shop entry counts as not owned, so the motorcycle's icon still shows as long
        // as the row names one. The diamond box stands in when it is owned or no prize is known.
        const bool owned = mMotorcycleData && mMotorcycleData->getted;
        const std::string sprite =
            owned || !row || !row->motor ? std::string("newyear_diamondbox") : row->motor->icon;
        icon->SetSprite(WidgetAtlas::GetSprite(sprite));
        icon->SetNativeSize();
    }

    // Closing claims the exit as the race paths do, and those stop at exited(), so a race cannot
    // be started from a panel already closing.
    OnTap(FindC<CustomButton>(root, "close"), [this] {
        if (TakeExit()) Close();
    });
    OnTap(FindC<CustomButton>(root, "getfree"), [this] { OnClickGetfree(); });
    OnTap(FindC<CustomButton>(root, "challenge"), [this] { OnClickChallenge(); });
    RegisterMethod(kTick, &NewyearPanel::OnTick);
    // No initial delay, so the buttons and the countdown need not wait a second for their first
    // state.
    InvokeRepeating(kTick, 0.f, 1.f);
}

void NewyearPanel::OnTick() {
    engine::Node* root = node();
    const int64_t cd = GameManager::newyearRecoverCountdown();
    SetText(root, "countdown", GameManager::GetText("@29019", {Clock(cd)}));
    const int64_t left = GameManager::newyearRemainChallengeTimes();
    // Without attempts the count text is left alone, as its button is hidden; the countdown set
    // above stays in view.
    if (left < 1) {
        Show(root, "challenge", false);
        Show(root, "getfree", true);
        return;
    }
    Show(root, "challenge", true);
    Show(root, "getfree", false);
    const NewyearLotteryTemplate* row = Row();
    const int64_t most = row ? row->maxChallengeTimes : 0;
    SetText(root, "challengeText", GameManager::GetText("@29006", {left, most}));
    // Wipes the countdown written above, since with full attempts there is nothing to wait for.
    if (GameManager::isFullChallengeTimes()) SetText(root, "countdown", "");
}

// Changes only whether the two buttons respond; which of them is visible stays with OnTick.
void NewyearPanel::SwitchButtons(bool on) {
    for (const char* name : {"challenge", "getfree"})
        if (auto* b = FindC<CustomButton>(node(), name)) b->SetEnabled(on);
}

void NewyearPanel::EnterRace() {
    // Stops the tick first, or the attempt just spent could swap the buttons while the race loads.
    CancelInvoke(kTick);
    GameSceneEntry::Enter(GameSceneEntry::SceneMode::newyear);
}

void NewyearPanel::OnClickChallenge() {
    if (LoadingScene::Loading || exited() || adPending()) return;
    if (GameManager::newyearRemainChallengeTimes() < 1) {
        // The button showed from an earlier tick; redraw instead of entering for nothing.
        OnTick();
        return;
    }
    // The exit is claimed before the attempt is spent, so a second tap stops at exited() and
    // spends nothing.
    TakeExit();
    SwitchButtons(false);
    GameManager::UseChallenge();
    EnterRace();
}

void NewyearPanel::OnClickGetfree() {
    if (LoadingScene::Loading || exited() || adPending()) return;
    // Off while the ad is pending; each way out of the callback that keeps the panel in use has to
    // switch them on again.
    SwitchButtons(false);
    RequestRewardedAd(eAdsTag::reward_newyear_challenge, [this](bool success) {
        // The ad may end after a scene change has begun, so this is tested again; nothing is
        // refilled or spent then.
        if (LoadingScene::Loading) return;
        if (!success) {
            SwitchButtons(true);
            return;
        }
        {
            // The refill and the attempt it pays for reach the disk together.
            PlayerStore::SaveScope together;
            GameManager::ClearChallengeTime();
            // Tested before TakeExit, because this return keeps the panel open and its exit must
            // still be free.
            if (GameManager::newyearRemainChallengeTimes() < 1) {
                // A row without a cooldown gives no attempts: entering would be a race for nothing spent.
                LOG_ERROR("ui") << "NewyearPanel: the refill gave no attempt; the race is not entered";
                SwitchButtons(true);
                OnTick();
                return;
            }
            TakeExit();
            GameManager::UseChallenge();
        }
        EnterRace();
    });
}
