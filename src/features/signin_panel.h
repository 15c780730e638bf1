#pragma once
// The daily sign-in: when the day's reward is a weapon or a vehicle it is obtained and selected and
// changed gets true (weapon) or false (vehicle).
#include <functional>

#include "ui/panel_factory.h"
#include "ui/popup_panel.h"

namespace engine {
class Node;
}

class SigninPanel : public PopupPanel {
public:
    using Callback = std::function<void()>;
    using BoolCallback = std::function<void(bool)>;
    static constexpr const char* kLayout = "UI/Prefabs/SigninPanel";

    static SigninPanel* Create(engine::Node* parent, Callback closeCallback, BoolCallback changed) {
        return factory(parent, std::move(closeCallback), std::move(changed));
    }

private:
    static SigninPanel* Build(engine::Node* parent, Callback closeCallback, BoolCallback changed);

public:
    static inline PanelFactory<SigninPanel*(engine::Node*, Callback, BoolCallback)> factory{&Build};
};
