#pragma once
// The settings popup.
#include <functional>

#include "ui/panel_factory.h"
#include "ui/popup_panel.h"

namespace engine {
class Node;
}

class SettingPanel : public PopupPanel {
public:
    using Callback = std::function<void()>;
    static constexpr const char* kLayout = "UI/Prefabs/SettingPanel";

    static SettingPanel* Create(engine::Node* parent, Callback closeCallback) {
        return factory(parent, std::move(closeCallback));
    }

private:
    static SettingPanel* Build(engine::Node* parent, Callback closeCallback);

public:
    static inline PanelFactory<SettingPanel*(engine::Node*, Callback)> factory{&Build};
};
