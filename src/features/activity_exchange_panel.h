#pragma once
// The event-currency exchange: flags for either of two event weapons (each once; the weapon is then
// obtained and made the selected weapon, weaponChanged) or for a coin or gem pack (as often as the
// flags allow). Every offer's button is on and white only while the balance covers its price, and
// follows the balance live while the panel is open.
#include <functional>

#include "engine/core/event.h"
#include "ui/panel_factory.h"
#include "ui/rewarded_popup_panel.h"

namespace engine {
class Node;
}
struct ActivityExchangeTemplate;
class ShopDataWeapon;

class ActivityExchangePanel : public RewardedPopupPanel {
public:
    using Callback = std::function<void()>;
    static constexpr const char* kLayout = "UI/Prefabs/ActivityExchangePanel";

    static ActivityExchangePanel* Create(engine::Node* parent, Callback closeCallback,
                                         Callback weaponChanged) {
        return factory(parent, std::move(closeCallback), std::move(weaponChanged));
    }

private:
    static ActivityExchangePanel* Build(engine::Node* parent, Callback closeCallback, Callback weaponChanged);

public:
    static inline PanelFactory<ActivityExchangePanel*(engine::Node*, Callback, Callback)> factory{&Build};

    engine::Event<> onWeaponChanged;
    ActivityExchangeTemplate* mExchangeTemplate = nullptr;
    ShopDataWeapon* mShopDataWeapon = nullptr;
    ShopDataWeapon* mShopDataWeapon2 = nullptr;

    void InitWeapon(engine::Node* root, ShopDataWeapon* sdw, int flagCost,
                    std::function<void()> clickCallback);
    void RefreshExchangeState(int flagCount);
    void RefreshWeaponState(engine::Node* root, ShopDataWeapon* sdw, int price, int flagCount);

    // Each checks the balance (and a weapon that it is not owned yet) itself: two taps can reach it
    // before the refresh that the first one's spend sets off.
    void OnClickExchangeWeapon();
    void OnClickExchangeWeapon2();
    void OnClickExchangeCoin();
    void OnClickExchangeGem();

protected:
    void Awake() override;
    // Leaves the flag event; the home page's own native card stays, this popup never shows one.
    void OnDestroy() override;

private:
    void ExchangeWeapon(ShopDataWeapon* sdw, int price);
};
