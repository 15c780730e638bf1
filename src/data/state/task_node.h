#pragma once
// One daily task and its progress. The row is borrowed from the task table, which outlives every node.
#include <string>

#include <nlohmann/json_fwd.hpp>

struct TaskTemplate;
enum class TaskType;

class TaskNode {
public:
    enum class State { processing = 0, completed = 1, getted = 2 };

    State state = State::processing;
    TaskTemplate* template_ = nullptr;
    int instanceValue = 0;
    // The count at the last save or load; the task panel animates the bar from it.
    int initialValue = 0;
    float progress = 0.f;

    explicit TaskNode(TaskTemplate* row);

    std::string description() const;
    void Complete(TaskType type, int value);
    // After a rewarded ad: the task counts as reached.
    void CompleteImmediate();
    void Get();
    // Members in the stored order: "key", "state", "instanceValue".
    nlohmann::ordered_json ToJson();
    // The caller has checked the element (TaskManager's load); a bad element throws.
    static TaskNode Serialize(const nlohmann::json& json);

private:
    int target() const;
};
