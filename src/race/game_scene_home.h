#pragma once
// The home page of the race scene: the scene in normal mode before the first touch. It owns the page's
// buttons, popups and offers and rebuilds the racer when gear changes; what the race shares with it
// (the level, the racer, the top bars, the lent item) it reaches on the scene. The scene makes it and
// puts it on its own node, so both live and go together.
#include <string_view>

#include "engine/core/component.h"

namespace engine {
class Node;
}

class GameAttributePanel;
class GameScene;
class GameSceneAirdropGiftbox;
class MotorcycleHost;
class ShopData;
class ShopDataMotorcycle;
class ShopDataWeapon;

class GameSceneHome : public engine::Component {
public:
    explicit GameSceneHome(GameScene* scene) : mScene(scene) {}

    // The page as the campaign has opened it, with the offer that comes by itself.
    void InitNormalMode();
    // The scene's first frame: the tracking gift box waits for the root canvas it opens under.
    void OnSceneStarted();

    // Every handler is removed before it is added, so a second registration does not double them.
    void RegistHomePageButtonEvent();
    void UnregistHomePageButtonEvent();
    void ShowSetting();
    // Before a popup: the gift box, the top bar, the currency bar when asked and the page hide, and the
    // settings button slides out. ShowBottomUI, every popup's close, brings them all back.
    void HideBottomUI(bool hideTokenBox);
    void ShowBottomUI();
    // The first touch: the page and its gift box go, the race keeps the screen.
    void HideHomePage();
    // The red dot "HomeDotHint" on a button; removing it takes it at once.
    void ShowDotHint(engine::Node* button);
    void HideDotHint(engine::Node* button);
    // The racer rebuilt after gear changed, with the burst and the sound of new gear.
    void ResetHostPlayer();
    // The trial offer of the next level, once per level number per process.
    void TriggerTrialPanel();
    // The upgrade strip's answers.
    void OnAttributeLevelUpgrade(ShopDataWeapon* weapon, ShopDataMotorcycle* motor);
    void OnRecommendWeapon(ShopDataWeapon* item);
    void OnRecommendMotor(ShopDataMotorcycle* item);
    // The strip shows what the racer rides: a lent item flagged as trial, else the selected one.
    void RefreshAttributePanel();
    // Gear granted on the home page (sign-in, exchange, a challenge's vehicle): the racer is rebuilt
    // and the strip follows it.
    void OnGearGranted();

    void OnClickMotor();
    void OnClickWeapon();
    void OnClickSignin();
    void OnClickTask();
    void OnClickShield();
    void OnClickRealNameVerified() {}
    void OnClickArvelEnter();
    void OnClickExchange();
    void OnClickChallenge();
    void ShowChallengePanel();
    void OnClickNewyear();
    void OnClickFacebookFansUrl();
    // The back arrow of a challenge or New-Year race returns to the campaign; on the home page the gear
    // opens the settings.
    void OnClickSetting();
    // The gift box's tap: the tracking gift pack, else the community gift pack, else the gem gift.
    void OnClickAirdropGiftbox();
    void ShowATTGiftpack();
    void ShowQQGiftpack();
    void ShowAirdropGiftpack();
    // Back from the fan page: its reward, once.
    void OnFacebookFansReturn();

    GameSceneAirdropGiftbox* mAirdropGiftbox = nullptr;
    GameAttributePanel* mGameAttributePanel = nullptr;
    engine::Node* mChallengeFingerHint = nullptr;
    engine::Node* mNewyearBeastFingerHint = nullptr;

protected:
    void OnApplicationFocus(bool focused) override;

private:
    engine::Node* FindNode(std::string_view name) const;
    // The old racer goes at once and a new one stands at the origin, keeping an unspent shield.
    MotorcycleHost* RebuildHost();
    // Read once per offer: both are drawn at random.
    void OfferTrial(ShopData* item);

    GameScene* mScene;
    bool mTrackingRewardPending = false;
};
