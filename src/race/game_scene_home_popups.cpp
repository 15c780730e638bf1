// GameScene: the popups of the home page's sign-in button and air-drop gift box.
#include "app/zp_application.h"
#include "data/state/game_bridge.h"
#include "data/state/game_manager.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/object.h"
#include "features/content_info_box.h"
#include "features/signin_panel.h"
#include "garage/game_attribute_panel.h"
#include "data/state/shop_manager.h"
#include "race/game_scene.h"

void GameScene::OnClickSignin() {
    GameManager::TrackClickButton(GameManager::eTrackClickButtonType::signin);
    engine::Node* layer = FindNode("PopupLayer");
    if (!layer) LOG_ERROR("race") << "GameScene: no \"PopupLayer\" for the sign-in";
    engine::Weak<GameScene> self(this);
    // The home page's layer hides while it is open and comes back on close (with the page).
    SigninPanel::Create(layer, [] {}, [self](bool isWeapon) {
        GameScene* scene = self.get();
        if (!scene || !scene->mGameAttributePanel) return;
        ShopManager* shop = ShopManager::Instance();
        if (!shop) return;
        if (isWeapon)
            scene->mGameAttributePanel->SetData(shop->selectedWeapon());
        else
            scene->mGameAttributePanel->SetData(shop->selectedMotorcycle());
    });
}

void GameScene::OnClickAirdropGiftbox() {
    GameManager::TrackClickButton(GameManager::eTrackClickButtonType::airdrop);
    ZPApplication* bridge = GameBridge();
    const bool consent = bridge && bridge->appTrackingTransparencyEnable();
    if (GameManager::attGiftpackEnable() &&
        GameManager::attGiftpackDisplayTimes() <= GameManager::attGiftpackMaxDisplayTimes() && !consent &&
        !GameManager::attGiftpackRewardsGetted() && !GameManager::dailyAirdropATTGiftpackShowed()) {
        ShowATTGiftpack();
    } else if (GameManager::qqGiftpackEnable() && !GameManager::qqGiftpackQQGroupNumberHasCopied() &&
               GameManager::qqGiftpackDisplayTimes() <= GameManager::qqGiftpackMaxDisplayTimes() &&
               !GameManager::dailyAirdropQQGiftpackShowed()) {
        ShowQQGiftpack();
    } else {
        LOG_INFO("race") << "GameScene: no gift pack applies; the air-drop gem gift comes with the home page";
    }
}

void GameScene::ShowATTGiftpack() {
    GameManager::SetAttGiftpackDisplayTimes(GameManager::attGiftpackDisplayTimes() + 1);
    GameManager::SetDailyAirdropATTGiftpackShowed(true);
    ContentInfoBox::Create(
        GameManager::attGiftpackRewardCount(), GameManager::GetText("@30001"), GameManager::GetText("@30002"),
        GameManager::GetText("@30003"),
        [] {
            if (ZPApplication* bridge = GameBridge()) bridge->GotoAppSettings();
            GameManager::TrackClickButton(GameManager::eTrackClickButtonType::trackset);
        },
        [] {});
}

void GameScene::ShowQQGiftpack() {
    GameManager::SetQqGiftpackDisplayTimes(GameManager::qqGiftpackDisplayTimes() + 1);
    GameManager::SetDailyAirdropQQGiftpackShowed(true);
    const std::string number = GameManager::qqGiftpackQQGroupNumber();
    ContentInfoBox::Create(
        GameManager::qqGiftpackRewardCount(), GameManager::GetText("@30006"),
        GameManager::GetText("@30007", {number}), GameManager::GetText("@30008"),
        [number] {
            if (ZPApplication* bridge = GameBridge()) bridge->WriteText2Pasteboard(number);
            // Reports the copy and shows the toast.
            GameManager::SetQqGiftpackQQGroupNumberHasCopied(true);
        },
        [] {});
}
