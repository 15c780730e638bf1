// The popups the home page's buttons and gift box open. Each hides the page's layer while it
// is open and its close brings the layer back.
#include "app/game_application.h"
#include "app/zp_application.h"
#include "data/state/ads_tag.h"
#include "data/state/game_manager.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/object.h"
#include "features/activity_exchange_panel.h"
#include "features/challenge_panel.h"
#include "features/content_info_box.h"
#include "features/newyear_panel.h"
#include "features/setting_panel.h"
#include "features/signin_panel.h"
#include "features/task_panel.h"
#include "garage/gem_get_panel.h"
#include "race/game_scene.h"
#include "race/game_scene_home.h"

namespace {

// A close callback holding the scene weakly: the popup may outlive a scene switch.
std::function<void()> ShowBottomUIOf(GameSceneHome* scene) {
    engine::Weak<GameSceneHome> self(scene);
    return [self] {
        // The get is null once the page's component is gone, so a late close does nothing instead
        // of reaching freed memory.
        if (GameSceneHome* s = self.get()) s->ShowBottomUI();
    };
}

// The same weak handle, for popups that can hand out gear. A grant that lands while the page lives
// goes to OnGearGranted, which rebuilds the racer; after the page has gone nothing is rebuilt
// here.
std::function<void()> GearGrantedOf(GameSceneHome* scene) {
    engine::Weak<GameSceneHome> self(scene);
    return [self] {
        if (GameSceneHome* s = self.get()) s->OnGearGranted();
    };
}

}  // namespace

void GameSceneHome::OnClickSignin() {
    GameManager::TrackClickButton(GameManager::eTrackClickButtonType::signin);
    HideBottomUI(false);
    engine::Node* layer = FindNode("PopupLayer");
    if (!layer) LOG_ERROR("race") << "GameScene: no \"PopupLayer\" for the sign-in";
    auto granted = GearGrantedOf(this);
    // The panel reports its grant with a bool, which the wrapper drops: the racer is rebuilt
    // whichever value comes.
    SigninPanel::Create(layer, ShowBottomUIOf(this), [granted](bool) { granted(); });
}

void GameSceneHome::OnClickTask() {
    GameManager::TrackClickButton(GameManager::eTrackClickButtonType::task);
    // The tap itself takes the red dot away, before the panel opens and whatever is done inside
    // it.
    HideDotHint(FindNode("taskBtn"));
    HideBottomUI(false);
    TaskPanel::Create(FindNode("PopupLayer"), ShowBottomUIOf(this));
}

void GameSceneHome::OnClickExchange() {
    HideBottomUI(false);
    GameManager::TrackClickButton(GameManager::eTrackClickButtonType::ceremony);
    ActivityExchangePanel::Create(FindNode("PopupLayer"), ShowBottomUIOf(this), GearGrantedOf(this));
}

// Only the click report lives here, so a caller that opens the panel without a tap can use
// ShowChallengePanel and leave the click count alone.
void GameSceneHome::OnClickChallenge() {
    GameManager::TrackClickButton(GameManager::eTrackClickButtonType::challenge);
    ShowChallengePanel();
}

void GameSceneHome::ShowChallengePanel() {
    // The hint's pointer doubles as the sign that the guide is still running. Clearing it after
    // the destroy keeps a second opening from destroying the node again, and the guide flag is
    // written only when a hint was there.
    if (mChallengeFingerHint) {
        engine().Destroy(mChallengeFingerHint);
        mChallengeFingerHint = nullptr;
        GameManager::SetGuideFirstClickChallenge(false);
    }
    HideBottomUI(false);
    ChallengePanel::Create(FindNode("PopupLayer"), ShowBottomUIOf(this), GearGrantedOf(this));
}

void GameSceneHome::OnClickNewyear() {
    // Same rule as the challenge's finger hint: destroy, forget the pointer, and switch the guide
    // off once.
    if (mNewyearBeastFingerHint) {
        GameManager::SetGuideFirstClickNewyearBeast(false);
        engine().Destroy(mNewyearBeastFingerHint);
        mNewyearBeastFingerHint = nullptr;
    }
    GameManager::TrackClickButton(GameManager::eTrackClickButtonType::newyear);
    HideBottomUI(true);
    NewyearPanel::Create(FindNode("PopupLayer"), ShowBottomUIOf(this));
}

void GameSceneHome::OnClickSetting() {
    if (GameScene::sceneMode != GameScene::SceneMode::normal) {
        GameScene::Enter(GameScene::SceneMode::normal);
        // Without this return the settings would open over a page that is already being left.
        return;
    }
    HideBottomUI(true);
    SettingPanel::Create(FindNode("PopupLayer"), ShowBottomUIOf(this));
}

// Opening a pack sets its daily flag, so further taps fall through to the next choice. With both
// packs open to offer, the first tap shows the tracking pack, the second the community pack and
// the third the gem gift, as long as both flags stay set.
void GameSceneHome::OnClickAirdropGiftbox() {
    GameManager::TrackClickButton(GameManager::eTrackClickButtonType::airdrop);
    ZPApplication* bridge = GameApplication::_instance;
    // With no application bridge consent counts as not given, which leaves the tracking pack open
    // to offer.
    const bool consent = bridge && bridge->appTrackingTransparencyEnable();
    // Each pack is offered while its count is at most the maximum: maximum + 1 offers in all.
    if (GameManager::attGiftpackEnable() &&
        GameManager::attGiftpackDisplayTimes() <= GameManager::attGiftpackMaxDisplayTimes() && !consent &&
        !GameManager::attGiftpackRewardsGetted() && !GameManager::dailyAirdropATTGiftpackShowed()) {
        ShowATTGiftpack();
    } else if (GameManager::qqGiftpackEnable() && !GameManager::qqGiftpackQQGroupNumberHasCopied() &&
               GameManager::qqGiftpackDisplayTimes() <= GameManager::qqGiftpackMaxDisplayTimes() &&
               !GameManager::dailyAirdropQQGiftpackShowed()) {
        ShowQQGiftpack();
    } else {
        // The fallback keeps no count and no daily flag here, so it can open on every tap that
        // reaches it.
        ShowAirdropGiftpack();
    }
}

void GameSceneHome::ShowATTGiftpack() {
    // The offer is counted when it opens, not when its button is pressed: closing the box without
    // acting still uses one up.
    GameManager::SetAttGiftpackDisplayTimes(GameManager::attGiftpackDisplayTimes() + 1);
    GameManager::SetDailyAirdropATTGiftpackShowed(true);
    HideBottomUI(true);
    // Nothing is granted here: the reward comes on a later home page once tracking is allowed.
    ContentInfoBox::Create(
        GameManager::attGiftpackRewardCount(), GameManager::GetText("@30001"), GameManager::GetText("@30002"),
        GameManager::GetText("@30003"),
        [] {
            if (ZPApplication* bridge = GameApplication::_instance) bridge->GotoAppSettings();
            GameManager::TrackClickButton(GameManager::eTrackClickButtonType::trackset);
        },
        ShowBottomUIOf(this));
}

void GameSceneHome::ShowQQGiftpack() {
    GameManager::SetQqGiftpackDisplayTimes(GameManager::qqGiftpackDisplayTimes() + 1);
    GameManager::SetDailyAirdropQQGiftpackShowed(true);
    HideBottomUI(true);
    // Taken once, so the number shown in the text and the number put on the pasteboard are the
    // same string.
    const std::string number = GameManager::qqGiftpackQQGroupNumber();
    ContentInfoBox::Create(
        GameManager::qqGiftpackRewardCount(), GameManager::GetText("@30006"),
        GameManager::GetText("@30007", {number}), GameManager::GetText("@30008"),
        [number] {
            if (ZPApplication* bridge = GameApplication::_instance) bridge->WriteText2Pasteboard(number);
            // Reports the copy and shows the toast.
            GameManager::SetQqGiftpackQQGroupNumberHasCopied(true);
        },
        ShowBottomUIOf(this));
}

void GameSceneHome::ShowAirdropGiftpack() {
    HideBottomUI(false);
    GemGetPanel::Create(FindNode("PopupLayer"), ShowBottomUIOf(this), "@30009", eAdsTag::reward_gem_airdrop);
}
