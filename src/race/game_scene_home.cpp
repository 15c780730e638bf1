// The home page around the racer on the start line, its buttons and offers, and how the racer is
// rebuilt when gear changes.
#include "race/game_scene_home.h"

#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "app/game_application.h"
#include "app/loading_scene.h"
#include "crosspromo/more_game_manager.h"
#include "data/state/challenge_manager.h"
#include "data/state/game_manager.h"
#include "data/state/shop_data_motorcycle.h"
#include "data/state/shop_data_weapon.h"
#include "data/state/shop_manager.h"
#include "data/state/theme_manager.h"
#include "data/tables/constant_template.h"
#include "data/tables/level_template.h"
#include "data/tables/main_template.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/weak_call.h"
#include "engine/services/device.h"
#include "features/task_panel.h"
#include "garage/game_attribute_panel.h"
#include "garage/item_change_panel.h"
#include "garage/motorcycle_scene.h"
#include "garage/trial_panel.h"
#include "garage/weapon_scene.h"
#include "race/game_scene.h"
#include "race/game_scene_airdrop_giftbox.h"
#include "race/game_scene_level_info.h"
#include "results/reward_box.h"
#include "ui/custom_button.h"
#include "ui/guide_hand.h"
#include "ui/sample_sound2d.h"
#include "ui/token_box.h"
#include "ui/zp_utils.h"
#include "world/motorcycle_host.h"
#include "world/player.h"

namespace {

constexpr const char* kDotLayout = "UI/Prefabs/HomeDotHint";
constexpr const char* kDotName = "HomeDotHint";
constexpr float kEffectSeconds = 2.f;
// The guide hand's tip from a button's middle: the icon's upper left, clear of the caption under it.
constexpr engine::Vec2 kGuideHandTip{-20.f, 12.f};
const engine::Vec3 kExplodeOffset(0.2f, 1.f, -0.6f);

using Handler = void (GameSceneHome::*)();
// Ties a node name in the layout to the method its tap runs. Registering and unregistering both
// walk the table, so a new button needs just one entry here.
struct HomeButton {
    const char* node;
    Handler handler;
};
const HomeButton kHomeButtons[] = {
    {"motorBtn", &GameSceneHome::OnClickMotor},
    {"weaponBtn", &GameSceneHome::OnClickWeapon},
    {"signinBtn", &GameSceneHome::OnClickSignin},
    {"taskBtn", &GameSceneHome::OnClickTask},
    {"shieldBtn", &GameSceneHome::OnClickShield},
    {"realNameBtn", &GameSceneHome::OnClickRealNameVerified},
    {"arvelEnter", &GameSceneHome::OnClickArvelEnter},
    {"exchangeBtn", &GameSceneHome::OnClickExchange},
    {"challengeBtn", &GameSceneHome::OnClickChallenge},
    {"newyearBtn", &GameSceneHome::OnClickNewyear},
    {"facebookBtn", &GameSceneHome::OnClickFacebookFansUrl},
};

// Accepts a missing node, so callers can pass a lookup result straight in.
void SetActive(engine::Node* n, bool active) {
    if (n) n->SetActive(active);
}

// The weapon or vehicle in the racer's hands: the lent item while a trial of its kind runs.
template <class Item>
Item* LentOr(ShopData* trial, Item* selected) {
    // The cast gives null both for no trial and for a trial of the other kind. A lent weapon
    // therefore replaces the selected weapon but leaves the selected motorcycle in place.
    if (auto* lent = dynamic_cast<Item*>(trial)) return lent;
    return selected;
}

}  // namespace

engine::Node* GameSceneHome::FindNode(std::string_view name) const {
    return mScene->FindNode(name);
}

// Sets up the page in two stages. First come buttons, dots, the strip and the guide hands, opened
// by the number of plays. Then exactly one of four greetings is chosen, which also settles when
// the racer is built: at once, or by the answer to a trial offer.
void GameSceneHome::InitNormalMode() {
    ShowSetting();
    RegistHomePageButtonEvent();

    ShopManager* shop = ShopManager::Instance();
    if (shop) {
        if (shop->purchasableMotorcycle()) ShowDotHint(FindNode("motorBtn"));
        if (shop->purchasableWeapon()) ShowDotHint(FindNode("weaponBtn"));
    }
    if (GameManager::isFullChallengeTimes()) ShowDotHint(FindNode("newyearBtn"));

    ThemeManager* themes = ThemeManager::Instance();
    // The number of plays decides what is open; without a ThemeManager it counts as 0, like a
    // first visit.
    const int p = themes ? themes->playTimes : 0;
    const ConstantTemplate* constant = GameManager::config ? GameManager::config->constant : nullptr;
    if (!constant) LOG_ERROR("race") << "GameScene: no constant row; every home button stays closed";
    // A missing row opens nothing rather than everything.
    auto opens = [&](int ConstantTemplate::*column) { return constant && p >= constant->*column; };

    // A column holding 3 keeps its feature closed at 2 plays and opens it from 3 on.
    if (opens(&ConstantTemplate::Home_AttributePanel_OpenLevel)) {
        mGameAttributePanel = GameAttributePanel::Create(
            FindNode("HomePage"), engine::WeakCall(this, &GameSceneHome::OnAttributeLevelUpgrade),
            engine::WeakCall(this, &GameSceneHome::OnRecommendWeapon),
            engine::WeakCall(this, &GameSceneHome::OnRecommendMotor));
        // Both flags are false because the strip starts with the player's own gear; a loan taken
        // up later is shown by RefreshAttributePanel.
        if (mGameAttributePanel && shop)
            mGameAttributePanel->SetData(shop->selectedWeapon(), false, shop->selectedMotorcycle(), false);
    }
    // Set in both directions, so the result does not depend on how the layout left each button.
    // This has to precede the guide hands below, which look at activeSelf.
    SetActive(FindNode("motorBtn"), opens(&ConstantTemplate::Home_Motor_OpenLevel));
    SetActive(FindNode("weaponBtn"), opens(&ConstantTemplate::Home_Weapon_OpenLevel));
    SetActive(FindNode("signinBtn"), opens(&ConstantTemplate::Home_Signin_OpenLevel));
    SetActive(FindNode("taskBtn"), opens(&ConstantTemplate::Home_Task_OpenLevel));
    SetActive(FindNode("exchangeBtn"), opens(&ConstantTemplate::Home_Exchange_OpenLevel));
    SetActive(FindNode("challengeBtn"), opens(&ConstantTemplate::Home_Challenge_OpenLevel));
    SetActive(FindNode("newyearBtn"), opens(&ConstantTemplate::Home_Newyear_OpenLevel));
    SetActive(FindNode("facebookBtn"),
              GameManager::facebookFansEnable() && !GameManager::facebookFansRewardGetted());

    // The box is created in TopLayer and not in HomePage, so hiding the page does not cover it:
    // HideBottomUI, ShowBottomUI and HideHomePage each handle it separately.
    mAirdropGiftbox = GameSceneAirdropGiftbox::Create(FindNode("TopLayer"));
    if (mAirdropGiftbox) {
        mAirdropGiftbox->onClick.Subscribe(engine::WeakCall(this, &GameSceneHome::OnClickAirdropGiftbox));
    }

    // At most one hand appears: this one needs guideFirstClickChallenge to be false, the next one
    // needs it to be true. Both wait while guideFirstUpgrade is still set.
    engine::Node* newyear = FindNode("newyearBtn");
    if (newyear && newyear->activeSelf() && !GameManager::guideFirstClickChallenge() &&
        !GameManager::guideFirstUpgrade() && GameManager::guideFirstClickNewyearBeast())
        mNewyearBeastFingerHint = GuideHand::ShowFromTheSide(newyear, kGuideHandTip);
    engine::Node* challenge = FindNode("challengeBtn");
    if (challenge && challenge->activeSelf() && GameManager::guideFirstClickChallenge() &&
        !GameManager::guideFirstUpgrade())
        mChallengeFingerHint = GuideHand::ShowFromTheSide(challenge, kGuideHandTip);

    // The order of the branches is their priority: the tracking reward, then a challenge with
    // rewards waiting, then the usual page for a returning player, and last the first play with
    // its drag hint.
    ZPApplication* bridge = GameApplication::_instance;
    ChallengeManager* challengeRun = ChallengeManager::instance();
    if (bridge && bridge->appTrackingTransparencyEnable() && GameManager::attGiftpackEnable() &&
        !GameManager::attGiftpackRewardsGetted() && GameManager::attGiftpackDisplayTimes() > 0) {
        // The token box stays visible while the gem reward is pending; OnSceneStarted opens the
        // box or brings the page back.
        HideBottomUI(false);
        // The root canvas the box opens under is found once the scene is up: on its first frame.
        mTrackingRewardPending = true;
        mScene->mHost = mScene->CreateHost(0.f, 0.f, 0.f);
    } else if (challengeRun && challengeRun->state() == ChallengeManager::State::rewards) {
        mScene->mHost = mScene->CreateHost(0.f, 0.f, 0.f);
        ShowChallengePanel();
    } else if (p > 0) {
        // The drag hint belongs to the very first play.
        SetActive(FindNode("drag2Play"), false);
        if (MoreGameManager* cards = MoreGameManager::Instance())
            cards->ShowNativeWithSite("Moregame_home", "UI/Prefabs/MoreGame", FindNode("MoreGameNode"));
        // The static flag outlives the scene: the first visit that gets here shows the tasks and
        // makes no trial offer, and later visits go on to the trial. TriggerTrialPanel sees to the
        // racer itself, so none is created in that branch.
        if (GameScene::sHasDisplayTaskPanel) {
            TriggerTrialPanel();
        } else {
            GameScene::sHasDisplayTaskPanel = true;
            mScene->mHost = mScene->CreateHost(0.f, 0.f, 0.f);
            // After a single play the tasks are merely pointed out with a dot; from the second on
            // the panel opens by itself.
            if (p > 1)
                OnClickTask();
            else
                ShowDotHint(FindNode("taskBtn"));
        }
    } else {
        mScene->mHost = mScene->CreateHost(0.f, 0.f, 0.f);
        SetActive(FindNode("drag2Play"), true);
    }
}

void GameSceneHome::OnSceneStarted() {
    // Does its work once, and only when InitNormalMode chose the tracking reward.
    if (!mTrackingRewardPending) return;
    mTrackingRewardPending = false;
    RewardBox* box = RewardBox::Create(RewardBox::RewardType::gem, GameManager::attGiftpackRewardCount(),
                                       "@30001", "@30004", "adtrack");
    // The page was hidden for the box, so it must come back when none opens. Nothing is marked as
    // granted, and the reward can still be offered another time.
    if (!box) {
        ShowBottomUI();
        return;
    }
    // Marked with the grant, in its save: a quit before the box closes neither loses the mark nor
    // grants the gems again on the next launch.
    box->onGranted.Subscribe([] { GameManager::SetAttGiftpackRewardsGetted(true); });
    // The click is tracked even if the page no longer exists; only showing the page again needs it
    // alive.
    engine::Weak<GameSceneHome> self(this);
    box->onClose.Subscribe([self] {
        if (GameSceneHome* s = self.get()) s->ShowBottomUI();
        GameManager::TrackClickButton(GameManager::eTrackClickButtonType::trackcollect);
    });
}

void GameSceneHome::RegistHomePageButtonEvent() {
    // Drops earlier subscriptions first, so a second call does not make one tap run its handler
    // twice.
    UnregistHomePageButtonEvent();
    for (const HomeButton& b : kHomeButtons) {
        engine::Node* n = FindNode(b.node);
        auto* button = n ? n->GetComponent<CustomButton>() : nullptr;
        if (!button) continue;
        engine::Weak<GameSceneHome> self(this);
        const Handler handler = b.handler;
        // The page is passed as the owner, which lets UnregistHomePageButtonEvent remove just
        // these handlers. The weak reference covers a tap that arrives after the page is gone.
        button->onClick.Subscribe(
            [self, handler] {
                if (GameSceneHome* s = self.get()) (s->*handler)();
            },
            this);
    }
}

void GameSceneHome::UnregistHomePageButtonEvent() {
    for (const HomeButton& b : kHomeButtons) {
        engine::Node* n = FindNode(b.node);
        if (auto* button = n ? n->GetComponent<CustomButton>() : nullptr)
            button->onClick.UnsubscribeOwner(this);
    }
}

void GameSceneHome::ShowSetting() {
    engine::Node* setting = FindNode("setting");
    if (!setting) return;
    if (auto* button = setting->GetComponent<CustomButton>()) {
        // The scene's subscription: the button is also the back arrow of the other modes.
        button->onClick.UnsubscribeOwner(mScene);
        // ShowBottomUI runs this each time the page returns, so the old handler is removed before
        // the new one is added. With mScene as the owner, it is untouched by
        // UnregistHomePageButtonEvent.
        button->onClick.Subscribe(engine::WeakCall(this, &GameSceneHome::OnClickSetting), mScene);
    }
    mScene->ShowBtn(setting, true, 0.15f);
}

// Clears the page for a popup, to be undone by ShowBottomUI. With false the token box stays in
// view.
void GameSceneHome::HideBottomUI(bool hideTokenBox) {
    if (mAirdropGiftbox) mAirdropGiftbox->Hide();
    if (mScene->mLevelInfo) mScene->mLevelInfo->Hide();
    if (hideTokenBox)
        if (TokenBox* box = mScene->tokenBox()) box->Hide();
    SetActive(FindNode("HomePage"), false);
    mScene->HideSetting();
}

// Shows the token box whichever way HideBottomUI was called, so each popup can end with the same
// call.
void GameSceneHome::ShowBottomUI() {
    if (mAirdropGiftbox) mAirdropGiftbox->Show();
    if (mScene->mLevelInfo) mScene->mLevelInfo->Show();
    if (TokenBox* box = mScene->tokenBox()) box->Show();
    SetActive(FindNode("HomePage"), true);
    ShowSetting();
}

void GameSceneHome::HideHomePage() {
    // Unlike HideBottomUI this is final for the buttons and the gift box: the handlers are dropped
    // and the box is destroyed, and ShowBottomUI restores neither.
    UnregistHomePageButtonEvent();
    SetActive(FindNode("HomePage"), false);
    SetActive(FindNode("drag2Play"), false);
    // The gift box belongs to the page: a tap on it during the race would open a popup over the race.
    if (mAirdropGiftbox) engine().Destroy(mAirdropGiftbox->node());
    // Cleared together with the node, because HideBottomUI and ShowBottomUI use the pointer
    // whenever it is set.
    mAirdropGiftbox = nullptr;
}

void GameSceneHome::ShowDotHint(engine::Node* button) {
    // A button carries one dot at most: a second request finds the first by its name and stops.
    if (!button || button->Find(kDotName)) return;
    engine::Node* dot = ZPUtils::Instantiate(kDotLayout, button);
    if (!dot) {
        LOG_ERROR("race") << "GameScene: no layout '" << kDotLayout << "'; no red dot on " << button->name();
        return;
    }
    // Find looks for exactly this name, here and in HideDotHint, so the new node must carry it.
    dot->SetName(kDotName);
}

void GameSceneHome::HideDotHint(engine::Node* button) {
    if (!button) return;
    // At once: a dot shown again in the same frame must not find the old one on its way out.
    if (engine::Node* dot = button->Find(kDotName)) engine().DestroyImmediate(dot);
}

// --- The racer ---

MotorcycleHost* GameSceneHome::RebuildHost() {
    // The shield has to be read before the old racer is destroyed. Destroying it at once, not at
    // the end of the frame, keeps two racers from standing on the start line together.
    if (MotorcycleHost* old = mScene->LiveHost()) {
        // A shield paid for on this page stays with the page's racer, whichever racer that is.
        if (old->hasShield()) mScene->SetShieldPending();
        engine().DestroyImmediate(old->node());
    }
    // Cleared before CreateHost runs, so that nothing can reach the destroyed racer through mHost
    // during the build.
    mScene->mHost = nullptr;
    MotorcycleHost* host = mScene->CreateHost(0.f, 0.f, 0.f);
    mScene->mHost = host;
    return host;
}

// Rebuilds the racer with a burst and a sound; if no racer could be built, both are left out.
void GameSceneHome::ResetHostPlayer() {
    MotorcycleHost* host = RebuildHost();
    if (!host) return;
    if (engine::Node* effect = GameManager::PlayEffect("Explode", host->node())) {
        // The effect hangs under the racer, so the offset is relative to it. It is removed after
        // kEffectSeconds.
        effect->transform().SetLocalPosition(kExplodeOffset);
        effect->transform().SetLocalScale(engine::Vec3(1.f));
        engine().Destroy(effect, kEffectSeconds);
    }
    SampleSound2D::PlayEffect("1013");
}

void GameSceneHome::RefreshAttributePanel() {
    // The strip exists only once enough plays have opened it.
    if (!mGameAttributePanel) return;
    ShopManager* shop = ShopManager::Instance();
    if (!shop) return;
    ShopDataWeapon* weapon = LentOr<ShopDataWeapon>(mScene->mLastTrialShopData, shop->selectedWeapon());
    // An item that differs from the shop's selection is a loan, and the flag beside it says so.
    // With weapon A selected and B lent, the strip gets B with true and the own motorcycle with
    // false.
    ShopDataMotorcycle* motor =
        LentOr<ShopDataMotorcycle>(mScene->mLastTrialShopData, shop->selectedMotorcycle());
    mGameAttributePanel->SetData(weapon, weapon != shop->selectedWeapon(), motor,
                                 motor != shop->selectedMotorcycle());
}

void GameSceneHome::OnGearGranted() {
    // The granted item is already the selection for later races; a lent item stays in the racer's
    // hands for this one, and the strip shows what the racer rides.
    ResetHostPlayer();
    RefreshAttributePanel();
}

void GameSceneHome::TriggerTrialPanel() {
    ThemeManager* themes = ThemeManager::Instance();
    // One more than the plays so far: after 4 plays n is 5. It serves as the key under which the
    // offer and its answer are remembered.
    const int n = (themes ? themes->playTimes : 0) + 1;
    // No new offer when one was already drawn for this n, or when the level is unknown or
    // recommends nothing. The racer is then built at once.
    if (GameScene::sLastShowTrialLevel == n || !mScene->mCurrentLevel ||
        mScene->mCurrentLevel->recommend == RecommendType::empty) {
        // A loan got for good meanwhile is the player's own, at its own level.
        if (GameScene::sLastShowTrialLevel == n && GameScene::sLastTrialShopData &&
            !GameScene::sLastTrialShopData->getted)
            mScene->mLastTrialShopData = GameScene::sLastTrialShopData;
        mScene->mHost = mScene->CreateHost(0.f, 0.f, 0.f);
        // InitNormalMode filled the strip with own gear, so it needs a refresh only when a loan
        // was carried over.
        if (mScene->mLastTrialShopData) RefreshAttributePanel();
        return;
    }
    // Noted before the draw, so a draw that yields nothing also counts for this n. The old loan is
    // forgotten along with it.
    GameScene::sLastShowTrialLevel = n;
    GameScene::sLastTrialShopData = nullptr;
    ShopManager* shop = ShopManager::Instance();
    // Each is a draw: read once.
    ShopData* weapon = shop ? shop->trialWeapon() : nullptr;
    ShopData* motor = shop ? shop->trialMotor() : nullptr;
    const bool preferWeapon = mScene->mCurrentLevel->recommend == RecommendType::weapon;
    // The recommended kind comes first and the other stands in for it: a level that recommends a
    // weapon still offers a motorcycle if no weapon was drawn.
    ShopData* item = preferWeapon ? (weapon ? weapon : motor) : (motor ? motor : weapon);
    mScene->mLastTrialShopData = item;
    if (!item) {
        mScene->mHost = mScene->CreateHost(0.f, 0.f, 0.f);
        return;
    }
    // The racer is not built yet: OfferTrial does that on the answer, when it is known what the
    // player rides.
    OfferTrial(item);
}

// Expects a non-null item that is either a motorcycle or a weapon: whatever fails the first cast
// is treated as a weapon without another check.
void GameSceneHome::OfferTrial(ShopData* item) {
    engine::Node* layer = FindNode("PopupLayer");
    TrialPanel* panel = nullptr;
    // An offer starts in the trialAds state; only a weapon whose template is in TrialWeaponList
    // changes it to trial.
    TrialPanel::State state = TrialPanel::State::trialAds;
    if (dynamic_cast<ShopDataMotorcycle*>(item)) {
        panel = MotorTrialPanel::Create(layer);
    } else {
        panel = WeaponTrialPanel::Create(layer);
        auto* weapon = static_cast<ShopDataWeapon*>(item);
        const MainTemplate* config = GameManager::config;
        if (config && weapon->template_) {
            const auto& list = config->TrialWeaponList;
            if (std::find(list.begin(), list.end(), weapon->template_) != list.end()) {
                state = TrialPanel::State::trial;
                // The index moves on when the offer is made, whether or not the player accepts it.
                if (ShopManager* shop = ShopManager::Instance())
                    shop->SetTrialWeaponIndex(shop->trialWeaponIndex() + 1);
            }
        }
    }
    HideBottomUI(true);
    engine::Weak<GameSceneHome> self(this);
    // Shared by the panel and by the failure path below. The loan is dropped or kept first, then
    // stored in the static for a return at the same level, and only then are racer and strip
    // renewed, since the strip reads that choice.
    auto answer = [self](bool isClose) {
        GameSceneHome* s = self.get();
        if (!s) return;
        s->ShowBottomUI();
        if (isClose) s->mScene->mLastTrialShopData = nullptr;
        GameScene::sLastTrialShopData = s->mScene->mLastTrialShopData;
        s->RebuildHost();
        s->RefreshAttributePanel();
    };
    if (!panel) {
        // Nothing to answer: the player races on own gear.
        LOG_ERROR("race") << "GameScene: the trial offer could not open; raced on own gear";
        // Answered as if closed: the page returns, the loan is dropped and a racer is still built.
        // Without this call the start line would stay empty.
        answer(true);
        return;
    }
    panel->shopData = item;
    panel->state = state;
    panel->onCallback = answer;
}

// --- The upgrade strip ---

void GameSceneHome::OnAttributeLevelUpgrade(ShopDataWeapon* weapon, ShopDataMotorcycle* motor) {
    // The upgrade is applied to the standing racer without a rebuild. Either argument may be null
    // and is then skipped; the sound plays even when no racer is there.
    MotorcycleHost* host = mScene->LiveHost();
    if (host) {
        if (motor && motor->attribute) host->SetAttribute(motor->attribute);
        if (weapon && host->player) host->player->SetWeapon(weapon);
        if (engine::Node* effect = GameManager::PlayEffect("levelup", host->node()))
            engine().Destroy(effect, kEffectSeconds);
    }
    SampleSound2D::PlayEffect("1013");
}

void GameSceneHome::OnRecommendMotor(ShopDataMotorcycle* item) {
    if (!item) return;
    HideBottomUI(false);
    engine::Weak<GameSceneHome> self(this);
    // The callback tells success by getted: an item still not owned means the panel was left
    // without getting it, so the page returns and the selection stays.
    MotorChangePanel::Create(item, FindNode("PopupLayer"), [self, item] {
        GameSceneHome* s = self.get();
        if (!s) return;
        s->ShowBottomUI();
        if (!item->getted) return;
        if (ShopManager* shop = ShopManager::Instance()) shop->SetSelectedMotorcycle(item);
        // A new vehicle needs a new racer, while OnRecommendWeapon only swaps what the rider
        // holds.
        s->RebuildHost();
        s->RefreshAttributePanel();
    });
}

void GameSceneHome::OnRecommendWeapon(ShopDataWeapon* item) {
    if (!item) return;
    HideBottomUI(false);
    engine::Weak<GameSceneHome> self(this);
    WeaponChangePanel::Create(item, FindNode("PopupLayer"), [self, item] {
        GameSceneHome* s = self.get();
        if (!s) return;
        s->ShowBottomUI();
        if (!item->getted) return;
        if (ShopManager* shop = ShopManager::Instance()) shop->SetSelectedWeapon(item);
        // A lent weapon stays in the rider's hands for this race.
        if (!dynamic_cast<ShopDataWeapon*>(s->mScene->mLastTrialShopData))
            if (MotorcycleHost* host = s->mScene->LiveHost())
                if (host->player) host->player->SetWeapon(item);
        // The strip follows the same rule as the rider: RefreshAttributePanel shows a lent weapon
        // ahead of the one just selected.
        s->RefreshAttributePanel();
    });
}

// --- Buttons ---

void GameSceneHome::OnClickMotor() {
    GameManager::TrackClickButton(GameManager::eTrackClickButtonType::motor);
    // A preselected vehicle lasts for the day of the last visit; on another day it is dropped. An
    // empty selection falls back to one the player can buy, and may stay null if there is none.
    if (MotorcycleScene::lastEnterDays() != GameManager::nowDay()) MotorcycleScene::selected = nullptr;
    if (!MotorcycleScene::selected)
        if (ShopManager* shop = ShopManager::Instance())
            MotorcycleScene::selected = shop->purchasableMotorcycle();
    LoadingScene::GotoScene(MotorcycleScene::kSceneName, "LoadingScene");
}

void GameSceneHome::OnClickWeapon() {
    GameManager::TrackClickButton(GameManager::eTrackClickButtonType::weapon);
    // The same rule as for the motorcycles: the choice is kept within the day, and otherwise a
    // purchasable weapon is suggested.
    if (WeaponScene::lastEnterDays() != GameManager::nowDay()) WeaponScene::selected = nullptr;
    if (!WeaponScene::selected)
        if (ShopManager* shop = ShopManager::Instance()) WeaponScene::selected = shop->purchasableWeapon();
    LoadingScene::GotoScene(WeaponScene::kSceneName, "LoadingScene");
}

void GameSceneHome::OnClickShield() {
    engine::Weak<GameSceneHome> self(this);
    // The answer comes when the ad ends, so the page is checked again. A failed ad leaves the
    // button in place for another try; a success hides it.
    GameManager::PlayRewardsVideoAds(GameManager::eAdsTag::reward_shield, [self](bool success) {
        GameSceneHome* s = self.get();
        if (!s || !success) return;
        SampleSound2D::PlayEffect("1033");
        SetActive(s->FindNode("shieldBtn"), false);
        if (MotorcycleHost* host = s->mScene->LiveHost())
            host->AppendShield();
        else
            s->mScene->SetShieldPending();  // the trial offer is open: the next racer built takes it
    });
}

void GameSceneHome::OnClickArvelEnter() {
    if (ZPApplication* bridge = GameApplication::_instance) bridge->CallAndroid("JumpLeisureSubject", {});
}

void GameSceneHome::OnClickFacebookFansUrl() {
    GameManager::TrackClickButton(GameManager::eTrackClickButtonType::homefb);
    const std::string url = GameManager::facebookFansUrl();
    engine::Device* device = engine::Device::Of(engine());
    // The address is remote data: only a web address goes to the system's opener, and nothing waits
    // for a return that an address never opened cannot bring.
    if (!device || !device->OpenUrl(url)) {
        LOG_WARN("race") << "GameScene: the fan page '" << url << "' was not opened; no reward waits";
        return;
    }
    // Set only after the address was opened; OnFacebookFansReturn grants nothing without it.
    GameManager::justClickFacebookFansUrl = true;
    SetActive(FindNode("facebookBtn"), false);
}

void GameSceneHome::OnApplicationFocus(bool focused) {
    // Coming back from the browser gives the game its focus again. Every other return of focus
    // passes here too and is filtered out by the flag.
    if (focused) OnFacebookFansReturn();
}

void GameSceneHome::OnFacebookFansReturn() {
    // Two conditions for a box: a visit was just made and its reward has not been taken yet.
    if (!GameManager::justClickFacebookFansUrl || GameManager::facebookFansRewardGetted()) return;
    // One box for one visit: a second return while it is open opens none.
    GameManager::justClickFacebookFansUrl = false;
    SetActive(FindNode("facebookBtn"), false);
    RewardBox* box = RewardBox::Create(RewardBox::RewardType::gem, GameManager::facebookFansRewardCount(),
                                       "@30011", "@30012", "fb");
    if (!box) {
        SetActive(FindNode("facebookBtn"), true);  // nothing was granted: the visit can be made again
        return;
    }
    // Marked with the grant, in its save: a quit with the box open keeps the reward for a later visit.
    box->onGranted.Subscribe([] { GameManager::SetFacebookFansRewardGetted(true); });
    box->onClose.Subscribe(
        [] { GameManager::TrackClickButton(GameManager::eTrackClickButtonType::fbcollect); });
}
