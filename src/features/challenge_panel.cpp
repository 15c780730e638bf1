/*
 * Opens the challenge popup, draws it for the state of the run and carries out the tap that state
 * allows. Awake resolves the activity's reward rows and the prize vehicle, and ResetUI then
 * redraws items, buttons and frame from the state it is handed plus the manager's level counters.
 * Start and continue lock the panel through Leave before the race scene is entered. Collecting
 * pays inside one save scope and leaves the redraw, or the close, to a delayed call by method
 * name.
 */
#include "features/challenge_panel.h"

#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "app/game_scene_entry.h"
#include "app/loading_scene.h"
#include "data/state/game_manager.h"
#include "data/state/game_platform.h"
#include "data/state/player_store.h"
#include "data/state/shop_data_motorcycle.h"
#include "data/state/shop_manager.h"
#include "data/tables/activity_challenge_reward_template.h"
#include "data/tables/activity_challenge_template.h"
#include "data/tables/motorcycle_template.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/tween/tween_shortcuts.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_tweens.h"
#include "garage/shop_tag_box.h"
#include "ui/text_labels.h"
#include "ui/tips.h"
#include "ui/widget_atlas.h"
#include "ui/zp_utils.h"

namespace {
// Tint of a passed level whose reward is still to be collected; collecting tweens it on to one of
// the two tints below.
constexpr engine::Color kGold{1.f, 0.9f, 0.f, 1.f};
constexpr engine::Color kGemCollected{0.9411765f, 0.9411765f, 0.9411765f, 1.f};
constexpr engine::Color kBigCollected{0.80784315f, 0.92941177f, 0.95686275f, 1.f};
constexpr float kCollectTween = 0.6f;
// Longer than the 0.6 s tint, so the colours have settled before the panel is redrawn.
constexpr float kResetDelay = 1.f;
constexpr float kCloseDelay = 2.f;
// The selection frame stands this far outside each edge of the item it marks.
constexpr float kFrameMargin = 4.f;
const char* const kSource = "challenge";

void Show(engine::Node* n, bool show) {
    if (n) n->SetActive(show);
}
// A missing widget becomes a null node, which Show ignores.
template <class C>
engine::Node* NodeOf(C* c) {
    return c ? c->node() : nullptr;
}
void SetText(engine::Text* text, const std::string& value) {
    if (text) text->SetText(value);
}
}  // namespace

ChallengePanel* ChallengePanel::Build(engine::Node* parent, Callback closeCallback, Callback motorChanged) {
    engine::Node* n = parent ? ZPUtils::Instantiate(kLayout, parent) : nullptr;
    if (!n) {
        LOG_ERROR("ui") << "ChallengePanel: "
                        << (parent ? "the layout did not load" : "no parent to open under")
                        << "; taken as closed";
        if (closeCallback) closeCallback();
        return nullptr;
    }
    auto* panel = n->AddComponent<ChallengePanel>();
    // An empty callback is not subscribed: calling an empty std::function when the event is raised
    // would throw.
    if (closeCallback) panel->onClose.Subscribe(std::move(closeCallback));
    if (motorChanged) panel->onMotorChanged.Subscribe(std::move(motorChanged));
    return panel;
}

// The order matters: the activity, the vehicle and the shop tag have to be in place before ResetUI
// at the end, because the Reset methods read all three.
void ChallengePanel::Awake() {
    PopupPanel::Awake();
    TextLabels::Fill(node());
    // OnClickGetRewards schedules and cancels these two by name, so the strings have to match
    // there.
    RegisterMethod("OnResetState", [this] { OnResetState(); });
    RegisterMethod("Close", [this] { Close(); });
    if (CustomButton* close = ccclose_CustomButton.get()) close->onClick.Subscribe([this] { Close(); }, this);

    ChallengeManager* challenge = ChallengeManager::instance();
    mActivityChallenge = challenge ? challenge->currentChallengeTemplate() : nullptr;
    // Rows 0 to 7 belong to the gem items, so index 8 is the ninth row, the prize of the big item.
    if (ActivityChallengeRewardTemplate* prize = Reward(kGemItemCount)) {
        ShopManager* shop = ShopManager::Instance();
        if (prize->motor && shop) {
            // An unknown key leaves mShopDataMotorcycle null, and motorOwned then answers true.
            auto it = shop->motorcycleDic.find(prize->motor->key);
            if (it != shop->motorcycleDic.end()) mShopDataMotorcycle = it->second;
        }
    }
    // Without one the big item pays its gems, as for an owned vehicle.
    if (!mShopDataMotorcycle)
        LOG_ERROR("ui") << "ChallengePanel: the last stage names no vehicle of the shop";

    SetText(ccchallengeFlagCount_Text.get(), GameManager::KM(ChallengeManager::cost()));
    SetText(cctimelimit_Text.get(), GameManager::GetTimeLimitDescription());
    if (CustomButton* b = cccontinue_CustomButton.get())
        b->onClick.Subscribe([this] { OnClickContinue(); }, this);
    if (CustomButton* b = ccgetRewards_CustomButton.get())
        b->onClick.Subscribe([this] { OnClickGetRewards(); }, this);
    if (CustomButton* b = ccchallenge_CustomButton.get())
        b->onClick.Subscribe([this] { OnClickChallenge(); }, this);

    if (engine::Node* holder = ccShopTagNode.get()) {
        mShopTagBox = ShopTagBox::Create(holder);
        if (mShopTagBox && mShopDataMotorcycle) mShopTagBox->SetShopData(mShopDataMotorcycle);
    }
    // Kept invisible by its alpha until a granted vehicle fades it in.
    if (engine::CanvasGroup* show = ccrewardShow_CanvasGroup.get()) show->SetAlpha(0.f);
    ResetUI(challenge ? challenge->state() : State::waitChallenge);
}

// A missing activity, an index out of range and a null row all end in the same null result, so
// callers need one check. With eight rows in the table, index 8 gives null and the big item has no
// prize. The sign is tested before the cast, since -1 as size_t would be a huge index.
ActivityChallengeRewardTemplate* ChallengePanel::Reward(int i) {
    if (mActivityChallenge && i >= 0 && static_cast<size_t>(i) < mActivityChallenge->rewardsList.size())
        if (ActivityChallengeRewardTemplate* row = mActivityChallenge->rewardsList[static_cast<size_t>(i)])
            return row;
    if (!reportedShortTable_) {
        reportedShortTable_ = true;
        LOG_ERROR("ui") << "ChallengePanel: the challenge activity has no reward row " << i
                        << "; its items show and pay nothing";
    }
    return nullptr;
}

// Item i is the i-th child of the grid, so the order of the children in the layout has to follow
// the order of the reward rows.
engine::Node* ChallengePanel::GridItem(int i) const {
    engine::Node* grids = ccgrids.get();
    return grids ? grids->child(static_cast<size_t>(i)) : nullptr;
}

// An unresolved vehicle counts as owned, which steers the callers to the gem payout. A false
// result therefore guarantees that mShopDataMotorcycle is not null, and ResetBigItem and
// OnClickGetRewards dereference it on that ground.
bool ChallengePanel::motorOwned() const {
    return !mShopDataMotorcycle || mShopDataMotorcycle->getted;
}

void ChallengePanel::ResetUI(State state) {
    for (int i = 0; i < kGemItemCount; ++i)
        ResetItem(i, state);
    ResetBigItem(state);
    ResetButtonState(state);

    engine::Node* frame = ccselected.get();
    if (!frame) return;
    // With rewards pending there is no level to point at, so the frame is hidden until a later
    // reset in another state shows it again.
    if (state == State::rewards) {
        frame->SetActive(false);
        return;
    }
    frame->SetActive(true);
    ChallengeManager* challenge = ChallengeManager::instance();
    const int level = challenge ? challenge->levelIndex() : 0;
    engine::Node* target = nullptr;
    // Before a run the frame marks the first item whatever the level index says. During a run
    // index 3 picks the fourth gem item and index 8 the big item; a negative index is raised to 0.
    if (state == State::waitChallenge)
        target = GridItem(0);
    else
        target = level < kGemItemCount ? GridItem(std::max(level, 0)) : NodeOf(ccbigItem_Image.get());
    if (!target) return;
    frame->SetParent(target, false);
    if (auto* rect = frame->GetComponent<engine::RectTransform>()) {
        // Anchors in the corners of the parent stretch the frame with the item, so the offsets
        // alone make the margin: an item 100 wide gets a frame 108 wide.
        rect->SetAnchorMin(engine::Vec2(0.f, 0.f));
        rect->SetAnchorMax(engine::Vec2(1.f, 1.f));
        rect->SetOffsetMin(engine::Vec2(-kFrameMargin, -kFrameMargin));
        rect->SetOffsetMax(engine::Vec2(kFrameMargin, kFrameMargin));
    }
}

void ChallengePanel::ResetItem(int i, State state) {
    engine::Node* item = GridItem(i);
    if (!item) return;
    ActivityChallengeRewardTemplate* row = Reward(i);
    SetText(ZPUtils::FindComponent<engine::Text>(item, "rewards"),
            row ? GameManager::KM(row->gemReward) : "");
    // No tint while waiting, so items just collected keep the colour their tween ended on.
    if (state == State::waitChallenge) return;
    ChallengeManager* challenge = ChallengeManager::instance();
    // Items below the current level are the passed ones: with index 3, items 0 to 2 turn gold.
    if (challenge && i < challenge->levelIndex())
        if (auto* image = item->GetComponent<engine::Image>()) image->SetColor(kGold);
}

// An owned vehicle shows the gem icon with its amount and no shop tag; one still to be won shows
// its own icon, the tag and an empty amount.
void ChallengePanel::ResetBigItem(State state) {
    const bool owned = motorOwned();
    if (mShopTagBox) Show(mShopTagBox->node(), !owned);
    ActivityChallengeRewardTemplate* prize = Reward(kGemItemCount);
    if (engine::Image* icon = ccbigIcon_Image.get()) {
        icon->SetSprite(
            WidgetAtlas::GetSprite(owned ? std::string("remind_dom") : mShopDataMotorcycle->template_->icon));
        icon->SetNativeSize();
    }
    SetText(ccbigRewards_Text.get(), owned && prize ? GameManager::KM(prize->gemReward) : "");
    ChallengeManager* challenge = ChallengeManager::instance();
    // Gold needs all nine levels, 8 + 1; a run that ended after five leaves the big item as it is.
    if (state == State::rewards && challenge && challenge->completedLevelCount() == kGemItemCount + 1)
        if (engine::Image* big = ccbigItem_Image.get()) big->SetColor(kGold);
}

// Each button belongs to one state, so at most one of the three is visible.
void ChallengePanel::ResetButtonState(State state) {
    Show(NodeOf(ccchallenge_CustomButton.get()), state == State::waitChallenge);
    Show(NodeOf(cccontinue_CustomButton.get()), state == State::challenging);
    Show(NodeOf(ccgetRewards_CustomButton.get()), state == State::rewards);
}

// True goes to the first caller alone. Nothing sets leaving_ back, so call it only when the race
// is certain to be entered.
bool ChallengePanel::Leave() {
    // A tap during the loading cover's fade: the scene below still takes it.
    if (leaving_ || closing() || LoadingScene::Loading) return false;
    leaving_ = true;
    for (CustomButton* b : {ccchallenge_CustomButton.get(), cccontinue_CustomButton.get(),
                            ccgetRewards_CustomButton.get(), ccclose_CustomButton.get()})
        if (b) b->SetEnabled(false);
    return true;
}

// All refusals come before the first change: a missing manager, too few flags or a failed start
// leave the panel usable and the flags untouched.
void ChallengePanel::OnClickChallenge() {
    if (leaving_ || closing() || LoadingScene::Loading) return;
    GameManager::TrackClickButton(GameManager::eTrackClickButtonType::challengenow);
    ChallengeManager* challenge = ChallengeManager::instance();
    if (!challenge) {
        LOG_ERROR("ui") << "ChallengePanel: no challenge to start";
        return;
    }
    const int cost = ChallengeManager::cost();
    // A balance equal to the cost is enough: at a cost of 5, 5 flags pass and 4 bring the tip.
    if (GameManager::flag() < cost) {
        Tips::Show(GameManager::GetText("@26034"), 500, 32, 2);
        return;
    }
    {
        // The run and its price reach the disk together.
        PlayerStore::SaveScope together;
        // A theme without levels starts no run: nothing to charge for, no race to enter.
        if (!challenge->Start()) {
            LOG_ERROR("ui") << "ChallengePanel: the challenge has no level to play; nothing charged";
            return;
        }
        // The same guard passed at the top, so this call is here for the lock. It follows Start
        // because a failed start must leave the buttons working.
        Leave();
        GameManager::ReduceFlag(cost, kSource);
    }
    // Outside the braces, so the save scope has ended before the scene change begins.
    GameSceneEntry::Enter(GameSceneEntry::SceneMode::challenge);
}

// Takes no flags, since the run was paid for at its start. Leave is guard and lock in one: a
// second tap gets false and does not enter twice.
void ChallengePanel::OnClickContinue() {
    if (!Leave()) return;
    GameSceneEntry::Enter(GameSceneEntry::SceneMode::challenge);
}

// The reversible counterpart of Leave. The challenge and continue buttons are left out because
// ResetButtonState hides them while rewards are pending.
void ChallengePanel::SetCollectButtons(bool enabled) {
    for (CustomButton* b : {ccgetRewards_CustomButton.get(), ccclose_CustomButton.get()})
        if (b) b->SetEnabled(enabled);
}

void ChallengePanel::OnClickGetRewards() {
    // Two taps in one frame both reach here before the button is off.
    if (collecting_ || leaving_ || closing()) return;
    ChallengeManager* challenge = ChallengeManager::instance();
    // Tested before collecting_ is set: only OnResetState clears that flag, and on this early
    // return it is not scheduled.
    if (!challenge || challenge->completedLevelCount() <= 0) return;
    collecting_ = true;
    GamePlatform::Installed().TapticImpact(GamePlatform::TapticImpactType::Heavy);
    // Due in every case at first; a granted vehicle swaps it for Close further down.
    Invoke("OnResetState", kResetDelay);
    SetCollectButtons(false);

    const int n = challenge->completedLevelCount();
    int sum = 0;
    bool granted = false;
    {
        // The gems, the vehicle and the cleared count reach the disk in one save: a kill during the
        // animation leaves either all of it or none, never gems paid with the rewards still pending.
        PlayerStore::SaveScope together;
        // With n = 5, items 0 to 4 pay rows 0 to 4. With n = 9 the minimum stops at 8 and the
        // ninth level is left to the branch below.
        for (int i = 0; i < std::min(n, kGemItemCount); ++i) {
            engine::Node* item = GridItem(i);
            if (auto* image = item ? item->GetComponent<engine::Image>() : nullptr)
                engine::tween::ColorTo(image, kGemCollected, kCollectTween);
            GameManager::FlyGemFrom(item);
            // The amount comes from the row and not from the widget: an item without an image
            // still pays, a missing row adds nothing.
            if (ActivityChallengeRewardTemplate* row = Reward(i)) sum += row->gemReward;
        }
        if (n >= kGemItemCount + 1) {
            if (engine::Image* big = ccbigItem_Image.get())
                engine::tween::ColorTo(big, kBigCollected, kCollectTween);
            // With eight rows of 10 gems and a prize row of 50, an owned vehicle brings the sum to
            // 130; otherwise it stays at 80 and the vehicle itself is granted.
            if (motorOwned()) {
                GameManager::FlyGemFrom(NodeOf(ccbigIcon_Image.get()));
                if (ActivityChallengeRewardTemplate* prize = Reward(kGemItemCount)) sum += prize->gemReward;
            } else {
                mShopDataMotorcycle->Get(kSource);
                if (ShopManager* shop = ShopManager::Instance())
                    shop->SetSelectedMotorcycle(mShopDataMotorcycle);
                granted = true;
            }
        }
        challenge->SetCompletedLevelCount(0);
        GameManager::AddGem(sum, kSource);
    }
    if (granted) {
        if (engine::Image* icon = ccrewardIcon_Image.get()) {
            icon->SetSprite(WidgetAtlas::GetSprite(mShopDataMotorcycle->template_->icon));
            icon->SetNativeSize();
        }
        if (engine::CanvasGroup* show = ccrewardShow_CanvasGroup.get()) {
            // Starts small so that the tween has something to grow from; OutBack overshoots full
            // size a little before it settles.
            show->node()->transform().SetLocalScale(engine::Vec3(0.3f));
            engine::tween::Scale(show->node(), 1.f, 0.3f).SetEase(engine::Ease::OutBack);
            engine::tween::Fade(show, 1.f, 0.15f);
        }
        Show(ccframe.get(), false);
        // The reset would redraw the panel and switch the buttons on under the reward display.
        // Without it collecting_ stays true, so nothing more can be collected before Close runs.
        CancelInvoke("OnResetState");
        Invoke("Close", kCloseDelay);
    }
    // The level index counts from 0, so index 4 is reported as level 5.
    GameManager::Track("gt_challenge_reward", "challenge_lev", challenge->levelIndex() + 1);
    // Raised after the save scope, so listeners find the vehicle already granted.
    if (granted) onMotorChanged();
}

// Ends a collect that leaves the panel open. This is the one place that clears collecting_, so
// without this call no later tap could collect again.
void ChallengePanel::OnResetState() {
    ChallengeManager* challenge = ChallengeManager::instance();
    // Cleared with the payment already; a count that came back since is the race's business.
    ResetUI(challenge ? challenge->state() : State::waitChallenge);
    SetCollectButtons(true);
    collecting_ = false;
}
