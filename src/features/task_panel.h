#pragma once
// The three daily tasks. After a race it opens only when a task is completed and waiting for its
// reward; otherwise the task state is saved and the caller goes on at once.
#include <functional>

#include "ui/panel_factory.h"
#include "ui/popup_panel.h"

namespace engine {
class Node;
}

class TaskPanel : public PopupPanel {
public:
    using Callback = std::function<void()>;
    static constexpr const char* kLayout = "UI/Prefabs/TaskPanel";

    static TaskPanel* Create(engine::Node* parent, Callback closeCallback) {
        return factory(parent, std::move(closeCallback));
    }

private:
    static TaskPanel* Build(engine::Node* parent, Callback closeCallback);
    static TaskPanel* BuildWhenCompleted(engine::Node* parent, Callback closeCallback);

public:
    static inline PanelFactory<TaskPanel*(engine::Node*, Callback)> factory{&Build};

    // None when no task waits (closeCallback has run then).
    static TaskPanel* CreateWhenHasCompletedTask(engine::Node* parent, Callback closeCallback) {
        return whenCompletedFactory(parent, std::move(closeCallback));
    }
    static inline PanelFactory<TaskPanel*(engine::Node*, Callback)> whenCompletedFactory{&BuildWhenCompleted};
};
