#pragma once
// The challenge-mode popup: starts a run for flags (then a challenge race), re-enters a running one,
// and after a run pays its rewards; motorChanged when the run's vehicle was obtained and selected.
#include <functional>

#include "ui/panel_factory.h"
#include "ui/popup_panel.h"

namespace engine {
class Node;
}

class ChallengePanel : public PopupPanel {
public:
    using Callback = std::function<void()>;
    static constexpr const char* kLayout = "UI/Prefabs/ChallengePanel";

    static ChallengePanel* Create(engine::Node* parent, Callback closeCallback, Callback motorChanged) {
        return factory(parent, std::move(closeCallback), std::move(motorChanged));
    }

private:
    static ChallengePanel* Build(engine::Node* parent, Callback closeCallback, Callback motorChanged);

public:
    static inline PanelFactory<ChallengePanel*(engine::Node*, Callback, Callback)> factory{&Build};
};
