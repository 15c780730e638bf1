#pragma once
// The pause popup with the settings dashboard: continue closes it (closeCallback); main menu calls
// gobackCallback and leaves it open, to go with the scene the caller replaces. It works at time scale 0.
// One choice per panel: the first tap on either button switches both off, so a second main-menu tap
// reports no second end of play and a later continue cannot thaw the race under the loading cover.
#include <functional>

#include "engine/core/event.h"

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

    engine::Event<> onClickMainMenu;

    void OnClickContinue();
    void OnClickMainMenu();
    // True once continue or main menu was chosen.
    bool chosen() const { return chosen_; }

protected:
    void Awake() override;

private:
    // Switches both buttons off; false when a choice was made already.
    bool Choose();
    bool chosen_ = false;

    static PausePanel* Build(engine::Node* parent, Callback closeCallback, Callback gobackCallback);

public:
    static inline PanelFactory<PausePanel*(engine::Node*, Callback, Callback)> factory{&Build};
};
