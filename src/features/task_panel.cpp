#include "features/task_panel.h"

#include "data/state/task_manager.h"
#include "ui/panel_stand_in.h"

TaskPanel* TaskPanel::Build(engine::Node* parent, Callback closeCallback) {
    (void)parent;
    panel_stand_in::Log("TaskPanel", "closed at once, nothing paid");
    if (closeCallback) closeCallback();
    return nullptr;
}

TaskPanel* TaskPanel::BuildWhenCompleted(engine::Node* parent, Callback closeCallback) {
    TaskManager* tasks = TaskManager::Instance();
    // The race's progress is kept whether the panel opens or not.
    if (tasks) tasks->Save();
    if (tasks && tasks->hasCompletedTask()) return Create(parent, std::move(closeCallback));
    if (closeCallback) closeCallback();
    return nullptr;
}
