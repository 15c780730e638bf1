#pragma once
// The in-race mission of one level: a target to reach during that race. Not stored.
#include <functional>
#include <string>
#include <vector>

struct UrgentTaskTemplate;
enum class UrgentTaskType;

class UrgentTask {
public:
    enum class State { processing = 0, completed = 1 };

    State state = State::processing;
    UrgentTaskTemplate* template_ = nullptr;
    int instanceValue = 0;
    // Raised after every counted call, with this task.
    std::vector<std::function<void(UrgentTask&)>> onExcute;

    explicit UrgentTask(UrgentTaskTemplate* row);

    std::string description() const;
    // "{count}/{target}".
    std::string progress() const;
    bool Excute(UrgentTaskType type) { return Excute(type, 1); }
    // False when the type is another or the target is already reached.
    bool Excute(UrgentTaskType type, int value);
};
