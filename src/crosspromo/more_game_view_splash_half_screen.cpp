/*
 * Fills the half-screen splash from two sources: the ad's title and jump tip come from the group's
 * format info, the game's own name and icon from the device service and the manager. With no icon,
 * the name moves into the description's column. There is no countdown here; the "Continue" button
 * closes the view.
 */
#include "crosspromo/more_game_view_splash_half_screen.h"

#include "crosspromo/more_game_ad_format_info.h"
#include "crosspromo/more_game_group.h"
#include "crosspromo/more_game_manager.h"
#include "engine/core/engine.h"
#include "engine/services/device.h"
#include "engine/services/service_settings.h"
#include "engine/ui/button.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/video/video_player.h"

void MoreGameViewSplashHalfScreen::Display(MoreGameGroup* group) {
    MoreGameView::Display(group);
    OnTap(FindAll(kFrameNode), [this] { Present(); });
    OnTap(FindAll("Continue"), [this] { Close(); });
    const MoreGameAdFormatInfo info =
        group ? group->adFormatInfo.value_or(MoreGameAdFormatInfo{}) : MoreGameAdFormatInfo{};
    std::string productName = engine::ServiceSettings::kDefaultProductName;
    // The default name stands only where the engine has no device service.
    if (const engine::Device* device = engine::Device::Of(engine())) productName = device->productName();
    SetText("appname", productName);
    SetText("description", info.jumpTips.value_or(""));
    SetText("title", info.adTitle.value_or(""));
    auto* icon = FindComponent<engine::RawImage>("appicon");
    if (icon) {
        MoreGameManager* manager = MoreGameManager::sInstance.get();
        icon->texture = manager ? manager->appIcon : nullptr;
        // The alpha follows the texture, so a missing icon draws nothing.
        icon->SetColor(engine::Color(1.f, 1.f, 1.f, icon->texture ? 1.f : 0.f));
    }
    // The desktop has no icon to give: an empty plate beside the name read as a picture that failed, so
    // the plate goes and the name takes the description's column, centred.
    if (icon && icon->texture) return;
    // The plate is optional: the layout check does not ask for it.
    if (engine::Node* plate = FindAll("iconPlate")) plate->SetActive(false);
    auto* name = FindComponent<engine::Text>("appname");
    auto* nameRect = name ? name->node()->GetComponent<engine::RectTransform>() : nullptr;
    const engine::Node* description = FindAll("description");
    const auto* column = description ? description->GetComponent<engine::RectTransform>() : nullptr;
    if (!nameRect || !column) return;
    // Only x and width are taken over; y and height stay the name's own. A name at (120, -40)
    // sized 200 x 60 and a column at (0, -90) sized 600 x 80 give a name at (0, -40) sized 600 x
    // 60. The two line up only while both rects share parent, anchors and pivot.
    nameRect->SetAnchoredPosition(engine::Vec2(column->anchoredPosition().x, nameRect->anchoredPosition().y));
    nameRect->SetSizeDelta(engine::Vec2(column->sizeDelta().x, nameRect->sizeDelta().y));
    name->alignment = engine::TextAnchor::MiddleCenter;
}

std::string MoreGameViewSplashHalfScreen::MissingNode() const {
    for (std::string missing :
         {MoreGameView::MissingNode(), Require<engine::Button>(kFrameNode, "button"),
          Require<engine::VideoPlayer>(kFrameNode, "video player"),
          Require<engine::Button>("Continue", "button"), Require<engine::Text>("appname", "text"),
          Require<engine::Text>("description", "text"), Require<engine::Text>("title", "text"),
          Require<engine::RawImage>("appicon", "raw image")})
        if (!missing.empty()) return missing;
    return {};
}
