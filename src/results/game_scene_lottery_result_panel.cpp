/*
 * Runs the prize lottery as a small state machine: mState decides which controls show and what a
 * tap may do. Awake finds the prize vehicle, wires the buttons and grid cells, and enters lottery,
 * or tryPlayAgain when the configuration has no lottery row. OpenBox draws, pays and counts inside
 * one save, then moves the state on; a rewarded ad can bring it back to lottery once. The button
 * exits pass through Leave, so a single one takes effect. The draw count lives in GameManager,
 * where the chance, the tip and the reset all use the same number.
 */
#include "results/game_scene_lottery_result_panel.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/game_scene_entry.h"
#include "data/state/game_manager.h"
#include "data/state/shop_data_motorcycle.h"
#include "data/state/shop_manager.h"
#include "data/tables/main_template.h"
#include "data/tables/motorcycle_template.h"
#include "data/tables/newyear_lottery_reward_template.h"
#include "data/tables/newyear_lottery_template.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/tween/tween_shortcuts.h"
#include "engine/tween/tweens.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/text_shaper.h"
#include "ui/sample_sound2d.h"
#include "ui/tips.h"
#include "ui/widget_atlas.h"
#include "ui/zp_utils.h"

namespace {

constexpr float kGemBoxSize = 140.f;
constexpr float kVehicleSize = 250.f;
// The big prize's icon is anchored at 0, so this shifts the gem count 80 units off the icon's
// centre.
constexpr float kGemCountY = -80.f;
constexpr float kOpenEffectScale = 100.f;

// Right-to-left texts read from the right: the icon before a label sits on its right.
void MirrorX(engine::Node* n) {
    // A missing node or one without a RectTransform is skipped. A second call on the same node
    // would put it back, so each node must be mirrored once.
    if (auto* rt = n ? n->GetComponent<engine::RectTransform>() : nullptr) {
        engine::Vec2 p = rt->anchoredPosition();
        p.x = -p.x;
        rt->SetAnchoredPosition(p);
    }
}

void SetActive(engine::Node* n, bool on) {
    if (n) n->SetActive(on);
}

void SetText(engine::Text* t, const std::string& s) {
    if (t) t->SetText(s);
}

void Anchor(engine::Node* n, engine::Vec2 at) {
    if (auto* rt = n ? n->GetComponent<engine::RectTransform>() : nullptr) rt->SetAnchoredPosition(at);
}

// The sprite at its native size, or at a fixed size when one is given; false when the atlas lacks it.
bool ShowSprite(engine::Image* image, const std::string& name, float size = 0.f) {
    if (!image) return false;
    auto sprite = WidgetAtlas::GetSprite(name);
    // On a missing sprite the image keeps its earlier picture and size, and the caller goes on: a
    // gap in the atlas must not stop a prize from being paid.
    if (!sprite) {
        LOG_WARN("ui") << "GameSceneLotteryResultPanel: no sprite \"" << name << "\" in the UI atlas";
        return false;
    }
    image->SetSprite(std::move(sprite));
    if (size > 0.f) {
        if (auto* rt = image->node()->GetComponent<engine::RectTransform>())
            rt->SetSizeDelta(engine::Vec2(size, size));
    } else {
        // The native size comes from the sprite, so this has to follow SetSprite.
        image->SetNativeSize();
    }
    return true;
}

// Two numbers for a text; built one by one, since a braced list of two trips a false warning of GCC 12.
FormatArgs Numbers(int64_t a, int64_t b) {
    FormatArgs args;
    args.emplace_back(a);
    args.emplace_back(b);
    return args;
}

void GoHome() {
    // The scene change is handed to the ad as its callback, so callers must not count on the scene
    // having changed when GoHome returns.
    GameManager::PlayInterstitialAd(eAdsTag::inter_newyear_end,
                                    [] { GameSceneEntry::Enter(GameSceneEntry::SceneMode::normal); });
}

}  // namespace

GameSceneLotteryResultPanel* GameSceneLotteryResultPanel::Build(engine::Node* parent) {
    engine::Node* n = parent ? ZPUtils::Instantiate(kLayout, parent) : nullptr;
    if (!n) {
        LOG_ERROR("ui") << "GameSceneLotteryResultPanel: "
                        << (parent ? "the layout did not load" : "no parent to open under")
                        << "; no lottery, back to the home page";
        GoHome();
        return nullptr;
    }
    return n->AddComponent<GameSceneLotteryResultPanel>();
}

bool GameSceneLotteryResultPanel::IsBigPrize(int n, int lotteryTimes, int draw) {
    // A cycle of 0 would divide by zero.
    const int cycle = std::max(1, lotteryTimes);
    // The second modulo brings a negative count into range: with a cycle of 10, n = -1 gives -1,
    // then 9, and stays 9.
    const int step = ((n % cycle) + cycle) % cycle;
    const double p = double(step + 1) / double(cycle);
    // With a cycle of 10, n = 4 gives p = 0.5 and p^10 x 1000000 = 976.56, so draws 0 to 976 win.
    // At n = 0 the product is 0.0001 and draw 0 alone wins. At n = 9 it is 1000000, above the
    // highest draw of 999999, so the prize is certain.
    return std::pow(p, 10) * double(kDrawRange) > double(draw);
}

// Null when the configuration is absent or holds no lottery; each caller checks for it.
const NewyearLotteryTemplate* GameSceneLotteryResultPanel::lottery() const {
    return GameManager::config ? GameManager::config->newyearLottery : nullptr;
}

bool GameSceneLotteryResultPanel::ownsPrizeVehicle() const {
    return !mMotorcycleData || mMotorcycleData->getted;
}

// Empty when the layout has no grid, in which case Awake wires no boxes.
std::vector<engine::Node*> GameSceneLotteryResultPanel::cells() const {
    std::vector<engine::Node*> out;
    if (engine::Node* grid = ccgrids.get())
        for (size_t i = 0; i < grid->childCount(); ++i)
            out.push_back(grid->child(i));
    return out;
}

void GameSceneLotteryResultPanel::Awake() {
    RewardedPopupPanel::Awake();
    // Shaped like every other text: the table's raw row shows Farsi as loose letters.
    FillLabels();
    if (engine::TextShaper::enabled())
        for (const char* name : {"light", "image", "rewardIcon", "@50130", "stamp", "@50133", "Image",
                                 "@50131", "adsIcon", "getfreeTryAgainText"})
            MirrorX(ZPUtils::FindSceneNodeByNameInAllChildren(node(), name));
    SetActive(ccrewardGetted.get(), false);
    // Kept from before the first draw, so both boxes of one panel are reported under the same
    // number, although the stored count has moved on by the second.
    mNewyearLevelIndex = GameManager::newyearLotteryTimes();
    const NewyearLotteryTemplate* row = lottery();
    if (!row)
        LOG_ERROR("ui")
            << "GameSceneLotteryResultPanel: the configuration has no New-Year lottery; only the way home";
    const MotorcycleTemplate* motor = row ? row->motor : nullptr;
    // Without a shop, a motor or a matching record the pointer stays null, which ownsPrizeVehicle
    // reads as owned.
    if (ShopManager* shop = ShopManager::Instance(); shop && motor) {
        auto it = shop->motorcycleDic.find(motor->key);
        if (it != shop->motorcycleDic.end()) mMotorcycleData = it->second;
    }
    if (row && !mMotorcycleData)
        LOG_ERROR("ui") << "GameSceneLotteryResultPanel: the prize vehicle \""
                        << (motor ? motor->key : std::string())
                        << "\" is no shop vehicle; its prize is paid in gems";
    // The preview follows the same ownership test as the payment in OpenBox, so the picture
    // promises what a big prize would pay.
    ShowSprite(ccrewardIcon_Image.get(),
               ownsPrizeVehicle() || !motor ? std::string("newyear_diamondbox") : motor->icon);

    const int maxTimes = row ? row->maxChallengeTimes : 0;
    SetText(cclotteryTips_Text.get(), GameManager::GetText("@29011"));
    SetText(ccnothanks_Text.get(), GameManager::GetText("@29013"));
    SetText(ccgetfreeTryAgainText_Text.get(), GameManager::GetText("@29007", {maxTimes}));

    OnTap(ccnothanks_CustomButton.get(), [this] { OnClickNothanks(); });
    OnTap(ccchallenge_CustomButton.get(), [this] { OnClickPlayAgain(); });
    OnTap(ccgetfreeTryAgain_CustomButton.get(), [this] { OnClickGetfreePlayAgain(); });
    OnTap(ccgetfreeLottery_CustomButton.get(), [this] { OnClickLotteryAgain(); });
    for (engine::Node* cell : cells()) {
        auto* button = cell->GetComponent<CustomButton>();
        // A cell that comes without a button gets one here, so each child of the grid can be
        // tapped.
        if (!button) button = cell->AddComponent<CustomButton>();
        // The boxes share one handler and need the sender to tell which was tapped, so they
        // subscribe here instead of through OnTap.
        button->onClickWithSender.Subscribe(
            [this](CustomButton* sender) {
                // Drops taps that come after an exit, while an ad is awaited or during
                // destruction: a box opened then could pay a prize on a panel that is already
                // leaving.
                if (exited() || adPending() || isBeingDestroyed()) return;
                OnClickItem(sender);
            },
            this);
    }
    ResetProbabilityTips();
    // The lottery state shows no button, and without a row no box can be opened. Starting at
    // tryPlayAgain gives the player a way out.
    SetState(row ? State::lottery : State::tryPlayAgain);
}

void GameSceneLotteryResultPanel::ResetProbabilityTips() {
    const NewyearLotteryTemplate* row = lottery();
    const int cycle = std::max(1, row ? row->lotteryTimes : 1);
    // Shows the place within the cycle and its length: a count of 13 with a cycle of 10 gives 3
    // and 10. The count is read from the store, so call this after saving a new one.
    SetText(ccprobabilityTips_Text.get(),
            GameManager::GetText("@29015", Numbers(GameManager::newyearLotteryTimes() % cycle, cycle)));
}

void GameSceneLotteryResultPanel::SetState(State value) {
    mState = value;
    // Everything is hidden first and each case switches on its own controls. A new control that
    // depends on the state must join this list, or it would stay visible after its state ends.
    for (engine::Node* n :
         {ccnothanksBg.get(), ccnothanks_Text.node(), ccgetfreeLottery_CustomButton.node(),
          ccgetfreeTryAgain_CustomButton.node(), ccchallenge_CustomButton.node(), cclotteryTips_Text.node()})
        SetActive(n, false);
    switch (value) {
        case State::lottery:
            SetActive(cclotteryTips_Text.node(), true);
            break;
        case State::tryLotteryAgain:
            SetActive(ccnothanksBg.get(), true);
            SetActive(ccnothanks_Text.node(), true);
            SetActive(ccgetfreeLottery_CustomButton.node(), true);
            break;
        case State::tryPlayAgain: {
            SetActive(ccnothanksBg.get(), true);
            SetActive(ccnothanks_Text.node(), true);
            // Read afresh on each entry: with 1 or more attempts left the plain challenge button
            // shows, with none the one that costs an ad.
            const int64_t remaining = GameManager::newyearRemainChallengeTimes();
            if (remaining >= 1) {
                SetActive(ccchallenge_CustomButton.node(), true);
                const NewyearLotteryTemplate* row = lottery();
                SetText(ccchallengeText_Text.get(),
                        GameManager::GetText("@29014", Numbers(remaining, row ? row->maxChallengeTimes : 0)));
            } else {
                SetActive(ccgetfreeTryAgain_CustomButton.node(), true);
            }
            break;
        }
    }
}

void GameSceneLotteryResultPanel::OnClickItem(CustomButton* sender) {
    engine::Node* cell = sender ? sender->node() : nullptr;
    if (!cell) return;
    // OpenBox changes the state before it returns, so a second tap, even on the same box, ends up
    // here and is refused.
    if (mState != State::lottery) {
        Refuse(cell);
        return;
    }
    OpenBox(cell);
}

void GameSceneLotteryResultPanel::Refuse(engine::Node* cell) {
    Tips::Show(GameManager::GetText("@29016"), 500.f, 32, 2.f);
    if (cell->childCount() == 0) return;
    engine::Node* box = cell->child(0);
    // Finishes a shake still running, so the new one starts from the box's resting place;
    // otherwise quick taps could leave it shifted.
    engine::Tweens::Of(engine()).Complete(box);
    engine::tween::PunchPosition(box, engine::Vec3(16.f, 0.f, 0.f), 1.f, 10, 1.f).SetUnscaled();
}

void GameSceneLotteryResultPanel::OpenBox(engine::Node* cell) {
    const NewyearLotteryTemplate* row = lottery();
    // Checked before anything changes: on failure the state stays lottery, nothing is paid and the
    // count is untouched.
    if (!row || cell->childCount() < 2) {
        LOG_ERROR("ui") << "GameSceneLotteryResultPanel: the box \"" << cell->name()
                        << "\" has no closed and opened part; nothing drawn";
        return;
    }
    engine::Node* closed = cell->child(0);
    engine::Node* opened = cell->child(1);
    closed->SetActive(false);
    opened->SetActive(true);
    SampleSound2D::PlayEffect("1013");
    if (engine::Node* burst = ZPUtils::Instantiate(kOpenEffect, opened))
        burst->transform().SetLocalScale(engine::Vec3(kOpenEffectScale));
    engine::Node* countNode = ZPUtils::FindSceneNodeByNameInAllChildren(opened, "count");
    engine::Node* iconNode = ZPUtils::FindSceneNodeByNameInAllChildren(opened, "icon");
    // Either part may be missing from the layout. The helpers above accept null, so the picture or
    // number is then left out.
    engine::Text* count = countNode ? countNode->GetComponent<engine::Text>() : nullptr;
    engine::Image* icon = iconNode ? iconNode->GetComponent<engine::Image>() : nullptr;

    // The prize and the count of draws in one save: a kill between them would keep the count that
    // makes the big prize certain, and pay it a second time.
    PlayerStore::SaveScope oneSave;
    // Read once: the chance and the new count after a small prize must rest on the same number.
    const int n = GameManager::newyearLotteryTimes();
    const int draw = GameManager::random().Range(0, kDrawRange);
    // With no small prizes to draw from, every box holds the big one.
    const bool big = row->smallRewardsList.empty() || IsBigPrize(n, row->lotteryTimes, draw);
    std::string rewardType, rewardId;
    if (big) {
        Anchor(iconNode, engine::Vec2(0.f));
        SetActive(countNode, true);
        // False here means that Awake found a shop record through row->motor, so the other branch
        // can use both pointers without a check.
        if (ownsPrizeVehicle()) {
            ShowSprite(icon, "newyear_diamondbox", kGemBoxSize);
            GameManager::FlyGemFrom(iconNode);
            GameManager::AddGem(row->gemReward, "lottery");
            SetText(count, "+" + std::to_string(row->gemReward));
            Anchor(countNode, engine::Vec2(0.f, kGemCountY));
        } else {
            ShowSprite(icon, row->motor->icon, kVehicleSize);
            SetActive(countNode, false);
            mMotorcycleData->Get("lottery");
            // The vehicle just won also becomes the selected one.
            if (ShopManager* shop = ShopManager::Instance()) shop->SetSelectedMotorcycle(mMotorcycleData);
        }
        SetActive(ccrewardGetted.get(), true);
        SetActive(ccbigReward.get(), false);
        // A big prize ends the lottery: the extra box is not offered, even if it was not used.
        SetState(State::tryPlayAgain);
        // Starts a new cycle, with the chance back at its lowest.
        GameManager::SetNewyearLotteryTimes(0);
        SetText(ccprobabilityTips_Text.get(), GameManager::GetText("@29017"));
        rewardType = "bigreward";
        rewardId = "none";
    } else {
        const NewyearLotteryRewardTemplate* prize =
            row->smallRewardsList[size_t(GameManager::random().Range(0, int(row->smallRewardsList.size())))];
        SetActive(countNode, true);
        SetText(count, "+" + std::to_string(prize->count));
        // Any type other than gem is paid in coins.
        const bool gem = prize->type == NewyearRewardType::gem;
        ShowSprite(icon, gem ? "game_diamond1" : "game_coin1");
        if (gem) {
            GameManager::FlyGemFrom(iconNode);
            GameManager::AddGem(prize->count, "lottery");
        } else {
            GameManager::FlyCoinFrom(iconNode);
            GameManager::AddCoin(prize->count, "lottery");
        }
        // The first small prize offers the extra box; after that box mLotteryAddTimes is 1 and the
        // offer is gone.
        SetState(mLotteryAddTimes == 0 ? State::tryLotteryAgain : State::tryPlayAgain);
        // Stored without wrapping, since IsBigPrize and the tip take the modulo themselves.
        GameManager::SetNewyearLotteryTimes(n + 1);
        ResetProbabilityTips();
        rewardType = "smallreward";
        rewardId = prize->key;
    }
    GameManager::Track("gt_newyear_reward", {{"newyear_lev", mNewyearLevelIndex},
                                             {"newyear_rewardType", rewardType},
                                             {"newyear_rewardid", rewardId}});
}

void GameSceneLotteryResultPanel::OnClickLotteryAgain() {
    if (mState != State::tryLotteryAgain) return;
    RequestRewardedAd(eAdsTag::reward_game_result_lottery_addtimes, [this](bool success) {
        // One extra box per panel, however many answers come back.
        if (!success || mState != State::tryLotteryAgain || mLotteryAddTimes > 0) return;
        // Raised before the box is opened, so the next small prize leads to tryPlayAgain.
        ++mLotteryAddTimes;
        SetState(State::lottery);
    });
}

bool GameSceneLotteryResultPanel::Leave() {
    if (!TakeExit()) return false;
    // The grid cells are not in this list; their handler tests exited() itself.
    for (CustomButton* b : {ccnothanks_CustomButton.get(), ccchallenge_CustomButton.get(),
                            ccgetfreeTryAgain_CustomButton.get(), ccgetfreeLottery_CustomButton.get()})
        if (b) b->SetEnabled(false);
    return true;
}

void GameSceneLotteryResultPanel::OnClickPlayAgain() {
    // A second tap before the scene goes would spend a second attempt.
    if (mState != State::tryPlayAgain || !Leave()) return;
    GameManager::UseChallenge();
    GameSceneEntry::Enter(GameSceneEntry::SceneMode::newyear);
}

void GameSceneLotteryResultPanel::OnClickGetfreePlayAgain() {
    if (mState != State::tryPlayAgain) return;
    RequestRewardedAd(eAdsTag::reward_game_result_lottery_playagain, [this](bool success) {
        // Leave waits for a successful ad. After a failed one the exit is still free, and the
        // player can try again or go home.
        if (!success || !Leave()) return;
        // The clear comes before the use; the other way round, the attempt spent here would be
        // cleared too.
        GameManager::ClearChallengeTime();
        GameManager::UseChallenge();
        GameSceneEntry::Enter(GameSceneEntry::SceneMode::newyear);
    });
}

void GameSceneLotteryResultPanel::OnClickNothanks() {
    // Refused while a box is still to be opened, so the player cannot leave without a prize. From
    // tryLotteryAgain it gives up the extra box.
    if (mState == State::lottery || !Leave()) return;
    GoHome();
}
