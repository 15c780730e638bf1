#pragma once
// The pause popup with the settings dashboard: continue closes it (closeCallback); main menu calls
// gobackCallback and leaves it open.
#include <functional>

#include "ui/panel_factory.h"
#include "ui/popup_panel.h"

namespace engine {
class Node;
}

class PausePanel : public PopupPanel {
public:
    using Callback = std::function<void()>;
    static constexpr const char* kLayout = "UI/Prefabs/PausePanel";

    static PausePanel* Create(engine::Node* parent, Callback closeCallback, Callback gobackCallback) {
        return factory(parent, std::move(closeCallback), std::move(gobackCallback));
    }

private:
    static PausePanel* Build(engine::Node* parent, Callback closeCallback, Callback gobackCallback);

public:
    static inline PanelFactory<PausePanel*(engine::Node*, Callback, Callback)> factory{&Build};
};
