/*
 * Holds one task's count against the target in its table row and moves its state forward from
 * processing through completed to getted. Counting works only while processing and Get only from
 * completed, so repeated or late calls change nothing. Progress is derived and not stored;
 * Serialize works it out again.
 */
#include "data/state/task_node.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "data/state/game_manager.h"
#include "data/tables/task_template.h"

TaskNode::TaskNode(TaskTemplate* row) : template_(row) {}

int TaskNode::target() const {
    return template_ ? template_->value : 0;
}

std::string TaskNode::description() const {
    if (!template_) return {};
    return GameManager::GetText(template_->description, {template_->value});
}

void TaskNode::Complete(TaskType type, int value) {
    if (!template_ || type != template_->type || state != State::processing) return;
    // With a target of 5 and a count of 3, adding 4 stops at 5, which gives progress 1 and
    // completes the task.
    instanceValue = std::clamp(instanceValue + value, 0, std::max(0, target()));
    // A row with no target is reached by any count of its kind.
    progress = target() > 0 ? static_cast<float>(instanceValue) / static_cast<float>(target()) : 1.f;
    // The exact float comparison holds because the count is clamped to the target, and a number
    // divided by itself is exactly 1.
    if (progress == 1.f) state = State::completed;
}

void TaskNode::CompleteImmediate() {
    if (state != State::processing) return;
    progress = 1.f;
    state = State::completed;
    instanceValue = target();
}

void TaskNode::Get() {
    if (state == State::completed) state = State::getted;
}

nlohmann::ordered_json TaskNode::ToJson() {
    nlohmann::ordered_json out;
    out["key"] = template_ ? template_->key : std::string();
    out["state"] = static_cast<int>(state);
    out["instanceValue"] = instanceValue;
    initialValue = instanceValue;
    return out;
}

TaskNode TaskNode::Serialize(const nlohmann::json& json) {
    TaskNode node(TaskTemplate::Tem(json.at("key").get<std::string>()));
    node.instanceValue = node.initialValue = json.at("instanceValue").get<int>();
    node.state = static_cast<State>(json.at("state").get<int>());
    // A finished task shows a full bar whatever its stored count. A processing one with 2 of 5
    // gets 0.4, and one without a target gets 0 until its first count arrives.
    node.progress = node.state != State::processing ? 1.f
                    : node.target() > 0
                        ? static_cast<float>(node.instanceValue) / static_cast<float>(node.target())
                        : 0.f;
    return node;
}
