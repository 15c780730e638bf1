#pragma once
// The New-Year event popup: spends a New-Year attempt (or a rewarded video resets the attempt clock
// first) and enters New-Year mode.
#include <functional>

#include "ui/panel_factory.h"
#include "ui/popup_panel.h"

namespace engine {
class Node;
}

class NewyearPanel : public PopupPanel {
public:
    using Callback = std::function<void()>;
    static constexpr const char* kLayout = "UI/Prefabs/NewyearPanel";

    static NewyearPanel* Create(engine::Node* parent, Callback closeCallback) {
        return factory(parent, std::move(closeCallback));
    }

private:
    static NewyearPanel* Build(engine::Node* parent, Callback closeCallback);

public:
    static inline PanelFactory<NewyearPanel*(engine::Node*, Callback)> factory{&Build};
};
