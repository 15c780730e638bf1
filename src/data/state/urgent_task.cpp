/*
 * Counts calls of the matching type towards the template's target and notifies the handlers.
 * Without a template the description is empty, the target shows as 0 and nothing is counted.
 */
#include "data/state/urgent_task.h"

#include <algorithm>

#include "data/state/composite_format.h"
#include "data/state/game_manager.h"
#include "data/tables/urgent_task_template.h"

UrgentTask::UrgentTask(UrgentTaskTemplate* row) : template_(row) {}

std::string UrgentTask::description() const {
    if (!template_) return {};
    return GameManager::GetText(template_->description, {template_->value});
}

std::string UrgentTask::progress() const {
    return CompositeFormat("{0}/{1}", {instanceValue, template_ ? template_->value : 0});
}

bool UrgentTask::Excute(UrgentTaskType type, int value) {
    if (!template_ || type != template_->type || state == State::completed) return false;
    // Count 4 plus value 3 with target 5 gives 5, and a negative value stops at 0; the inner max
    // keeps clamp's bounds in order.
    instanceValue = std::clamp(instanceValue + value, 0, std::max(0, template_->value));
    if (instanceValue == template_->value) state = State::completed;
    // A copy: a handler may add another.
    const auto handlers = onExcute;
    // Handlers already see the completed state on the call that reaches the target.
    for (const auto& handler : handlers)
        handler(*this);
    return true;
}
