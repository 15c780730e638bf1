#pragma once
// The event-currency exchange: flags for a weapon, which is then obtained and made the selected
// weapon (weaponChanged).
#include <functional>

#include "ui/panel_factory.h"
#include "ui/popup_panel.h"

namespace engine {
class Node;
}

class ActivityExchangePanel : public PopupPanel {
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
};
