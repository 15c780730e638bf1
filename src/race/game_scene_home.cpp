// GameScene in normal mode before the first touch: the home page around the racer on the start line,
// its buttons and offers, and how the racer is rebuilt when gear changes.
#include <algorithm>
#include <string>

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
#include "ui/sample_sound2d.h"
#include "ui/token_box.h"
#include "ui/zp_utils.h"
#include "world/motorcycle_host.h"
#include "world/player.h"

namespace {

constexpr const char* kDotLayout = "UI/Prefabs/HomeDotHint";
constexpr const char* kDotName = "HomeDotHint";
constexpr float kEffectSeconds = 2.f;
const engine::Vec3 kExplodeOffset(0.2f, 1.f, -0.6f);

using Handler = void (GameScene::*)();
struct HomeButton {
    const char* node;
    Handler handler;
};
const HomeButton kHomeButtons[] = {
    {"motorBtn", &GameScene::OnClickMotor},
    {"weaponBtn", &GameScene::OnClickWeapon},
    {"signinBtn", &GameScene::OnClickSignin},
    {"taskBtn", &GameScene::OnClickTask},
    {"shieldBtn", &GameScene::OnClickShield},
    {"realNameBtn", &GameScene::OnClickRealNameVerified},
    {"arvelEnter", &GameScene::OnClickArvelEnter},
    {"exchangeBtn", &GameScene::OnClickExchange},
    {"challengeBtn", &GameScene::OnClickChallenge},
    {"newyearBtn", &GameScene::OnClickNewyear},
    {"facebookBtn", &GameScene::OnClickFacebookFansUrl},
};

void SetActive(engine::Node* n, bool active) {
    if (n) n->SetActive(active);
}

// The weapon or vehicle in the racer's hands: the lent item while a trial of its kind runs.
template <class Item>
Item* LentOr(ShopData* trial, Item* selected) {
    if (auto* lent = dynamic_cast<Item*>(trial)) return lent;
    return selected;
}

}  // namespace

void GameScene::InitNormalMode() {
    ShowSetting();
    RegistHomePageButtonEvent();

    ShopManager* shop = ShopManager::Instance();
    if (shop) {
        if (shop->purchasableMotorcycle()) ShowDotHint(FindNode("motorBtn"));
        if (shop->purchasableWeapon()) ShowDotHint(FindNode("weaponBtn"));
    }
    if (GameManager::isFullChallengeTimes()) ShowDotHint(FindNode("newyearBtn"));

    ThemeManager* themes = ThemeManager::Instance();
    const int p = themes ? themes->playTimes : 0;
    const ConstantTemplate* constant = GameManager::config ? GameManager::config->constant : nullptr;
    if (!constant) LOG_ERROR("race") << "GameScene: no constant row; every home button stays closed";
    // A missing row opens nothing rather than everything.
    auto opens = [&](int ConstantTemplate::*column) { return constant && p >= constant->*column; };

    if (opens(&ConstantTemplate::Home_AttributePanel_OpenLevel)) {
        mGameAttributePanel = GameAttributePanel::Create(
            FindNode("HomePage"), engine::WeakCall(this, &GameScene::OnAttributeLevelUpgrade),
            engine::WeakCall(this, &GameScene::OnRecommendWeapon),
            engine::WeakCall(this, &GameScene::OnRecommendMotor));
        if (mGameAttributePanel && shop)
            mGameAttributePanel->SetData(shop->selectedWeapon(), false, shop->selectedMotorcycle(), false);
    }
    SetActive(FindNode("motorBtn"), opens(&ConstantTemplate::Home_Motor_OpenLevel));
    SetActive(FindNode("weaponBtn"), opens(&ConstantTemplate::Home_Weapon_OpenLevel));
    SetActive(FindNode("signinBtn"), opens(&ConstantTemplate::Home_Signin_OpenLevel));
    SetActive(FindNode("taskBtn"), opens(&ConstantTemplate::Home_Task_OpenLevel));
    SetActive(FindNode("exchangeBtn"), opens(&ConstantTemplate::Home_Exchange_OpenLevel));
    SetActive(FindNode("challengeBtn"), opens(&ConstantTemplate::Home_Challenge_OpenLevel));
    SetActive(FindNode("newyearBtn"), opens(&ConstantTemplate::Home_Newyear_OpenLevel));
    SetActive(FindNode("facebookBtn"),
              GameManager::facebookFansEnable() && !GameManager::facebookFansRewardGetted());

    mAirdropGiftbox = GameSceneAirdropGiftbox::Create(FindNode("TopLayer"));
    if (mAirdropGiftbox) {
        mAirdropGiftbox->onClick.Subscribe(engine::WeakCall(this, &GameScene::OnClickAirdropGiftbox));
    }

    engine::Node* newyear = FindNode("newyearBtn");
    if (newyear && newyear->activeSelf() && !GameManager::guideFirstClickChallenge() &&
        !GameManager::guideFirstUpgrade() && GameManager::guideFirstClickNewyearBeast())
        mNewyearBeastFingerHint = GameManager::ShowFingerHint(newyear);
    engine::Node* challenge = FindNode("challengeBtn");
    if (challenge && challenge->activeSelf() && GameManager::guideFirstClickChallenge() &&
        !GameManager::guideFirstUpgrade())
        mChallengeFingerHint = GameManager::ShowFingerHint(challenge);

    ZPApplication* bridge = GameApplication::_instance;
    ChallengeManager* challengeRun = ChallengeManager::instance();
    if (bridge && bridge->appTrackingTransparencyEnable() && GameManager::attGiftpackEnable() &&
        !GameManager::attGiftpackRewardsGetted() && GameManager::attGiftpackDisplayTimes() > 0) {
        HideBottomUI(false);
        // The root canvas the box opens under is found once the scene is up: on its first frame.
        mTrackingRewardPending = true;
        mHost = CreateHost(0.f, 0.f, 0.f);
    } else if (challengeRun && challengeRun->state() == ChallengeManager::State::rewards) {
        mHost = CreateHost(0.f, 0.f, 0.f);
        ShowChallengePanel();
    } else if (p > 0) {
        SetActive(FindNode("drag2Play"), false);
        if (MoreGameManager* cards = MoreGameManager::Instance())
            cards->ShowNativeWithSite("Moregame_home", "UI/Prefabs/MoreGame", FindNode("MoreGameNode"));
        if (sHasDisplayTaskPanel) {
            TriggerTrialPanel();
        } else {
            sHasDisplayTaskPanel = true;
            mHost = CreateHost(0.f, 0.f, 0.f);
            if (p > 1)
                OnClickTask();
            else
                ShowDotHint(FindNode("taskBtn"));
        }
    } else {
        mHost = CreateHost(0.f, 0.f, 0.f);
        SetActive(FindNode("drag2Play"), true);
    }
}

void GameScene::Start() {
    if (!mTrackingRewardPending) return;
    mTrackingRewardPending = false;
    RewardBox* box = RewardBox::Create(RewardBox::RewardType::gem, GameManager::attGiftpackRewardCount(),
                                       "@30001", "@30004", "adtrack");
    if (!box) {
        ShowBottomUI();
        return;
    }
    // Marked with the grant, in its save: a quit before the box closes neither loses the mark nor
    // grants the gems again on the next launch.
    box->onGranted.Subscribe([] { GameManager::SetAttGiftpackRewardsGetted(true); });
    engine::Weak<GameScene> self(this);
    box->onClose.Subscribe([self] {
        if (GameScene* s = self.get()) s->ShowBottomUI();
        GameManager::TrackClickButton(GameManager::eTrackClickButtonType::trackcollect);
    });
}

void GameScene::RegistHomePageButtonEvent() {
    UnregistHomePageButtonEvent();
    for (const HomeButton& b : kHomeButtons) {
        engine::Node* n = FindNode(b.node);
        auto* button = n ? n->GetComponent<CustomButton>() : nullptr;
        if (!button) continue;
        engine::Weak<GameScene> self(this);
        const Handler handler = b.handler;
        button->onClick.Subscribe(
            [self, handler] {
                if (GameScene* s = self.get()) (s->*handler)();
            },
            this);
    }
}

void GameScene::UnregistHomePageButtonEvent() {
    for (const HomeButton& b : kHomeButtons) {
        engine::Node* n = FindNode(b.node);
        if (auto* button = n ? n->GetComponent<CustomButton>() : nullptr)
            button->onClick.UnsubscribeOwner(this);
    }
}

void GameScene::ShowSetting() {
    engine::Node* setting = FindNode("setting");
    if (!setting) return;
    if (auto* button = setting->GetComponent<CustomButton>()) {
        button->onClick.UnsubscribeOwner(this);
        button->onClick.Subscribe(engine::WeakCall(this, &GameScene::OnClickSetting), this);
    }
    ShowBtn(setting, true, 0.15f);
}

void GameScene::HideBottomUI(bool hideTokenBox) {
    if (mAirdropGiftbox) mAirdropGiftbox->Hide();
    if (mLevelInfo) mLevelInfo->Hide();
    if (hideTokenBox)
        if (TokenBox* box = mTokenBox.get()) box->Hide();
    SetActive(FindNode("HomePage"), false);
    HideSetting();
}

void GameScene::ShowBottomUI() {
    if (mAirdropGiftbox) mAirdropGiftbox->Show();
    if (mLevelInfo) mLevelInfo->Show();
    if (TokenBox* box = mTokenBox.get()) box->Show();
    SetActive(FindNode("HomePage"), true);
    ShowSetting();
}

void GameScene::HideHomePage() {
    UnregistHomePageButtonEvent();
    SetActive(FindNode("HomePage"), false);
    SetActive(FindNode("drag2Play"), false);
    // The gift box belongs to the page: a tap on it during the race would open a popup over the race.
    if (mAirdropGiftbox) engine().Destroy(mAirdropGiftbox->node());
    mAirdropGiftbox = nullptr;
}

void GameScene::ShowDotHint(engine::Node* button) {
    if (!button || button->Find(kDotName)) return;
    engine::Node* dot = ZPUtils::Instantiate(kDotLayout, button);
    if (!dot) {
        LOG_ERROR("race") << "GameScene: no layout '" << kDotLayout << "'; no red dot on " << button->name();
        return;
    }
    dot->SetName(kDotName);
}

void GameScene::HideDotHint(engine::Node* button) {
    if (!button) return;
    // At once: a dot shown again in the same frame must not find the old one on its way out.
    if (engine::Node* dot = button->Find(kDotName)) engine().DestroyImmediate(dot);
}

// --- The racer ---

MotorcycleHost* GameScene::RebuildHost() {
    if (MotorcycleHost* old = LiveHost()) {
        // A shield paid for on this page stays with the page's racer, whichever racer that is.
        if (old->hasShield()) mShieldPending = true;
        engine().DestroyImmediate(old->node());
    } else if (mHost && !mHost->isBeingDestroyed()) {
        engine().DestroyImmediate(mHost->node());
    }
    mHost = nullptr;
    mHost = CreateHost(0.f, 0.f, 0.f);
    return mHost;
}

void GameScene::ResetHostPlayer() {
    MotorcycleHost* host = RebuildHost();
    if (!host) return;
    if (engine::Node* effect = GameManager::PlayEffect("Explode", host->node())) {
        effect->transform().SetLocalPosition(kExplodeOffset);
        effect->transform().SetLocalScale(engine::Vec3(1.f));
        engine().Destroy(effect, kEffectSeconds);
    }
    SampleSound2D::PlayEffect("1013");
}

void GameScene::RefreshAttributePanel() {
    if (!mGameAttributePanel) return;
    ShopManager* shop = ShopManager::Instance();
    if (!shop) return;
    ShopDataWeapon* weapon = LentOr<ShopDataWeapon>(mLastTrialShopData, shop->selectedWeapon());
    ShopDataMotorcycle* motor = LentOr<ShopDataMotorcycle>(mLastTrialShopData, shop->selectedMotorcycle());
    mGameAttributePanel->SetData(weapon, weapon != shop->selectedWeapon(), motor,
                                 motor != shop->selectedMotorcycle());
}

void GameScene::OnGearGranted() {
    // The granted item is already the selection for later races; a lent item stays in the racer's
    // hands for this one, and the strip shows what the racer rides.
    ResetHostPlayer();
    RefreshAttributePanel();
}

void GameScene::TriggerTrialPanel() {
    ThemeManager* themes = ThemeManager::Instance();
    const int n = (themes ? themes->playTimes : 0) + 1;
    if (sLastShowTrialLevel == n || !mCurrentLevel || mCurrentLevel->recommend == RecommendType::empty) {
        // A loan got for good meanwhile is the player's own, at its own level.
        if (sLastShowTrialLevel == n && sLastTrialShopData && !sLastTrialShopData->getted)
            mLastTrialShopData = sLastTrialShopData;
        mHost = CreateHost(0.f, 0.f, 0.f);
        if (mLastTrialShopData) RefreshAttributePanel();
        return;
    }
    sLastShowTrialLevel = n;
    sLastTrialShopData = nullptr;
    ShopManager* shop = ShopManager::Instance();
    // Each is a draw: read once.
    ShopData* weapon = shop ? shop->trialWeapon() : nullptr;
    ShopData* motor = shop ? shop->trialMotor() : nullptr;
    const bool preferWeapon = mCurrentLevel->recommend == RecommendType::weapon;
    ShopData* item = preferWeapon ? (weapon ? weapon : motor) : (motor ? motor : weapon);
    mLastTrialShopData = item;
    if (!item) {
        mHost = CreateHost(0.f, 0.f, 0.f);
        return;
    }
    OfferTrial(item);
}

void GameScene::OfferTrial(ShopData* item) {
    engine::Node* layer = FindNode("PopupLayer");
    TrialPanel* panel = nullptr;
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
                if (ShopManager* shop = ShopManager::Instance())
                    shop->SetTrialWeaponIndex(shop->trialWeaponIndex() + 1);
            }
        }
    }
    HideBottomUI(true);
    engine::Weak<GameScene> self(this);
    auto answer = [self](bool isClose) {
        GameScene* s = self.get();
        if (!s) return;
        s->ShowBottomUI();
        if (isClose) s->mLastTrialShopData = nullptr;
        sLastTrialShopData = s->mLastTrialShopData;
        s->RebuildHost();
        s->RefreshAttributePanel();
    };
    if (!panel) {
        // Nothing to answer: the player races on own gear.
        LOG_ERROR("race") << "GameScene: the trial offer could not open; raced on own gear";
        answer(true);
        return;
    }
    panel->shopData = item;
    panel->state = state;
    panel->onCallback = answer;
}

// --- The upgrade strip ---

void GameScene::OnAttributeLevelUpgrade(ShopDataWeapon* weapon, ShopDataMotorcycle* motor) {
    MotorcycleHost* host = LiveHost();
    if (host) {
        if (motor && motor->attribute) host->SetAttribute(motor->attribute);
        if (weapon && host->player) host->player->SetWeapon(weapon);
        if (engine::Node* effect = GameManager::PlayEffect("levelup", host->node()))
            engine().Destroy(effect, kEffectSeconds);
    }
    SampleSound2D::PlayEffect("1013");
}

void GameScene::OnRecommendMotor(ShopDataMotorcycle* item) {
    if (!item) return;
    HideBottomUI(false);
    engine::Weak<GameScene> self(this);
    MotorChangePanel::Create(item, FindNode("PopupLayer"), [self, item] {
        GameScene* s = self.get();
        if (!s) return;
        s->ShowBottomUI();
        if (!item->getted) return;
        if (ShopManager* shop = ShopManager::Instance()) shop->SetSelectedMotorcycle(item);
        s->RebuildHost();
        s->RefreshAttributePanel();
    });
}

void GameScene::OnRecommendWeapon(ShopDataWeapon* item) {
    if (!item) return;
    HideBottomUI(false);
    engine::Weak<GameScene> self(this);
    WeaponChangePanel::Create(item, FindNode("PopupLayer"), [self, item] {
        GameScene* s = self.get();
        if (!s) return;
        s->ShowBottomUI();
        if (!item->getted) return;
        if (ShopManager* shop = ShopManager::Instance()) shop->SetSelectedWeapon(item);
        // A lent weapon stays in the rider's hands for this race.
        if (!dynamic_cast<ShopDataWeapon*>(s->mLastTrialShopData))
            if (MotorcycleHost* host = s->LiveHost())
                if (host->player) host->player->SetWeapon(item);
        s->RefreshAttributePanel();
    });
}

// --- Buttons ---

void GameScene::OnClickMotor() {
    GameManager::TrackClickButton(GameManager::eTrackClickButtonType::motor);
    if (MotorcycleScene::lastEnterDays() != GameManager::nowDay()) MotorcycleScene::selected = nullptr;
    if (!MotorcycleScene::selected)
        if (ShopManager* shop = ShopManager::Instance())
            MotorcycleScene::selected = shop->purchasableMotorcycle();
    LoadingScene::GotoScene(MotorcycleScene::kSceneName, "LoadingScene");
}

void GameScene::OnClickWeapon() {
    GameManager::TrackClickButton(GameManager::eTrackClickButtonType::weapon);
    if (WeaponScene::lastEnterDays() != GameManager::nowDay()) WeaponScene::selected = nullptr;
    if (!WeaponScene::selected)
        if (ShopManager* shop = ShopManager::Instance()) WeaponScene::selected = shop->purchasableWeapon();
    LoadingScene::GotoScene(WeaponScene::kSceneName, "LoadingScene");
}

void GameScene::OnClickShield() {
    engine::Weak<GameScene> self(this);
    GameManager::PlayRewardsVideoAds(GameManager::eAdsTag::reward_shield, [self](bool success) {
        GameScene* s = self.get();
        if (!s || !success) return;
        SampleSound2D::PlayEffect("1033");
        SetActive(s->FindNode("shieldBtn"), false);
        if (MotorcycleHost* host = s->LiveHost())
            host->AppendShield();
        else
            s->mShieldPending = true;  // the trial offer is open: the next racer built takes it
    });
}

void GameScene::OnClickArvelEnter() {
    if (ZPApplication* bridge = GameApplication::_instance) bridge->CallAndroid("JumpLeisureSubject", {});
}

void GameScene::OnClickFacebookFansUrl() {
    GameManager::TrackClickButton(GameManager::eTrackClickButtonType::homefb);
    const std::string url = GameManager::facebookFansUrl();
    engine::Device* device = engine::Device::Of(engine());
    // The address is remote data: only a web address goes to the system's opener, and nothing waits
    // for a return that an address never opened cannot bring.
    if (!device || !device->OpenUrl(url)) {
        LOG_WARN("race") << "GameScene: the fan page '" << url << "' was not opened; no reward waits";
        return;
    }
    GameManager::justClickFacebookFansUrl = true;
    SetActive(FindNode("facebookBtn"), false);
}

void GameScene::OnApplicationFocus(bool focused) {
    if (focused) OnFacebookFansReturn();
}

void GameScene::OnFacebookFansReturn() {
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
