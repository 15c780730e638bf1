/*
 * Keeps the current set of daily tasks in memory and in the player store. Awake restores the
 * stored set, or has ResetTask draw a new one when nothing usable is stored. Race events come in
 * through the small named methods, which all end in Complete; it offers the amount to each node
 * and saves nothing itself. The refresh time is kept apart from the set: ResetTask does not move
 * it, so whoever draws a new set for a new day also has to call ResetRefreshTime.
 */
#include "data/state/task_manager.h"

#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "data/state/game_manager.h"
#include "data/state/game_platform.h"
#include "data/state/player_store.h"
#include "data/tables/task_template.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/resources/json_values.h"

namespace {

constexpr size_t kTasksPerSet = 3;

// Leaves out untouched on failure. A fraction such as 1.5 or a quoted "1" is refused instead of
// being converted.
bool ReadInt(const nlohmann::json& object, const char* name, int& out) {
    const auto it = object.find(name);
    if (it == object.end() || !it->is_number_integer()) return false;
    out = it->get<int>();
    return true;
}

}  // namespace

TaskManager* TaskManager::Instance() {
    if (_instance) return _instance;
    if (!GameManager::CheckInitialized("TaskManager")) return nullptr;
    engine::Node* host = GamePlatform::Installed().taskManagerHost();
    if (!host) return nullptr;
    host->AddComponent<TaskManager>();
    // A test's new process forgets the old one; its node goes with the old engine.
    GameManager::AtResetForTests([] { _instance = nullptr; });
    // This is the pointer Awake stored while the component was being added, not a result of
    // AddComponent, so Awake must go on setting _instance before anything else can use the
    // manager.
    return _instance;
}

int TaskManager::taskSeekIndex() {
    return GameManager::store().GetInt(task_seekindex_key, 0);
}

void TaskManager::SetTaskSeekIndex(int value) {
    GameManager::store().PutInt(task_seekindex_key, value);
}

void TaskManager::Awake() {
    _instance = this;
    PlayerStore store = GameManager::store();
    mNextRefreshTime = store.GetTime(task_refresh_time_key, 0);
    const std::string text = store.GetString(task_archives_key);
    // An empty array needs its own test: Load finds nothing in it to refuse and would accept a set
    // without tasks. ResetTask stores just that when the table has no rows, so the next start
    // tries to draw again.
    if (text.empty() || text == "[]" || !Load(text)) ResetTask();
}

void TaskManager::OnDestroy() {
    // The test keeps a component that is no longer the current one from clearing the pointer of
    // its successor.
    if (_instance == this) _instance = nullptr;
}

bool TaskManager::Load(const std::string& text) {
    nlohmann::json list;
    std::string error;
    const bool read = engine::json::Parse(text, list, error);
    auto refuse = [&](const std::string& why) {
        LOG_ERROR("task") << "the stored task list " << why << "; a new set is drawn";
        return false;
    };
    if (!read) return refuse("does not parse (" + error + ")");
    if (!list.is_array()) return refuse("is not an array");
    std::vector<TaskNode> nodes;
    for (const nlohmann::json& element : list) {
        if (!element.is_object()) return refuse("holds an element that is not an object");
        const auto key = element.find("key");
        int state = 0;
        int count = 0;
        // Types are checked before TaskNode::Serialize runs, because its at() and get() calls
        // throw on a missing or mistyped member.
        if (key == element.end() || !key->is_string() || !ReadInt(element, "state", state) ||
            !ReadInt(element, "instanceValue", count))
            return refuse("holds an element without a key, a state and a count");
        TaskTemplate* row = TaskTemplate::Tem(key->get<std::string>());
        if (!row) return refuse("names the task '" + key->get<std::string>() + "' the table no longer has");
        // Serialize casts this number straight to the enum, so the range has to be settled here. A
        // new state added after getted needs this bound moved with it.
        if (state < 0 || state > static_cast<int>(TaskNode::State::getted))
            return refuse("holds the unknown state " + std::to_string(state));
        TaskNode node = TaskNode::Serialize(element);
        // The inner max keeps the upper bound from falling below 0, which std::clamp does not
        // allow. With a target of 5, a stored 9 becomes 5 and a stored -2 becomes 0.
        const int clamped = std::clamp(node.instanceValue, 0, std::max(0, row->value));
        if (clamped != node.instanceValue) {
            LOG_WARN("task") << "the stored count " << node.instanceValue << " of task '" << row->key
                             << "' is outside 0.." << row->value << "; clamped";
            // Both counts move together, so the panel's bar does not start from a value outside
            // the range.
            node.instanceValue = node.initialValue = clamped;
            // As a race count would: reaching the target completes the task.
            if (node.state == TaskNode::State::processing) {
                node.progress =
                    row->value > 0 ? static_cast<float>(clamped) / static_cast<float>(row->value) : 1.f;
                if (node.progress == 1.f) node.state = TaskNode::State::completed;
            }
        }
        nodes.push_back(node);
    }
    // Reached only when each element has passed; a refusal halfway through drops the local list
    // and leaves the old set whole.
    taskNodes = std::move(nodes);
    return true;
}

bool TaskManager::hasCompletedTask() const {
    return std::any_of(taskNodes.begin(), taskNodes.end(),
                       [](const TaskNode& n) { return n.state == TaskNode::State::completed; });
}

// True for an empty set as well, so without tasks canRefresh depends on the time alone.
bool TaskManager::allTaskGetted() const {
    return std::all_of(taskNodes.begin(), taskNodes.end(),
                       [](const TaskNode& n) { return n.state == TaskNode::State::getted; });
}

// Seconds left, held at 0 once the time has passed: 1000 against a present time of 940 gives 60,
// against 1200 gives 0.
int TaskManager::refreshRemainingTimes() const {
    return static_cast<int>(std::max<int64_t>(0, mNextRefreshTime - GameManager::nowTime()));
}

bool TaskManager::canRefresh() const {
    return refreshRemainingTimes() == 0 && allTaskGetted();
}

// Replaces the set with neighbouring rows from the stored seek index, then moves the index on by
// three. The old nodes are dropped whatever their state, so a caller that must not lose
// uncollected tasks asks canRefresh first.
void TaskManager::ResetTask() {
    const std::vector<TaskTemplate*> rows = TaskTemplate::Lis();
    taskNodes.clear();
    if (rows.size() < kTasksPerSet) {
        // No set of three can be drawn; the panel shows what there is.
        LOG_ERROR("task") << "the task table has " << rows.size() << " rows; a set takes " << kTasksPerSet;
        for (TaskTemplate* row : rows)
            taskNodes.emplace_back(row);
        SetTaskSeekIndex(0);
        Save();
        return;
    }
    // The sizes are unsigned; the early return above keeps this subtraction from wrapping.
    const int last = static_cast<int>(rows.size() - kTasksPerSet);
    // The clamp keeps all three rows inside the table, even if it has shrunk since the index was
    // stored. With 10 rows last is 7: an index of 3 draws rows 3 to 5 and stores 6, while an index
    // of 9 is pulled back to 7 and draws rows 7 to 9.
    const int start = std::clamp(taskSeekIndex(), 0, last);
    for (size_t i = 0; i < kTasksPerSet; ++i)
        taskNodes.emplace_back(rows[static_cast<size_t>(start) + i]);
    SetTaskSeekIndex(start + static_cast<int>(kTasksPerSet));
    Save();
}

// Saving also changes the nodes: ToJson sets initialValue to the present count. Code that animates
// from the old count has to read it before this call.
void TaskManager::Save() {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (TaskNode& node : taskNodes)
        list.push_back(node.ToJson());
    GameManager::store().SetString(task_archives_key, list.dump());
}

void TaskManager::ResetRefreshTime() {
    mNextRefreshTime = GameManager::nextDay00Time();
    GameManager::store().SetTime(task_refresh_time_key, mNextRefreshTime);
}

// Amounts of 0 or less are dropped, so progress cannot be taken back this way. Nodes pick by type
// themselves, so two tasks of one type both advance on the same event.
void TaskManager::Complete(TaskType type, int value) {
    if (value <= 0) return;
    for (TaskNode& node : taskNodes)
        node.Complete(type, value);
}

void TaskManager::BeatPlayer() {
    Complete(TaskType::beat, 1);
}
void TaskManager::Win() {
    Complete(TaskType::win, 1);
}
void TaskManager::Pass() {
    Complete(TaskType::pass, 1);
}
void TaskManager::PassWithFullBlood() {
    Complete(TaskType::fullBloodPass, 1);
}
void TaskManager::Accelerate() {
    Complete(TaskType::accelerate, 1);
}
// Takes the coins gained since the last call, not a running total, because the nodes add it up:
// 100 followed by 150 counts as 250.
void TaskManager::GetCoin(int count) {
    Complete(TaskType::coin, count);
}
void TaskManager::DriveMeters(int count) {
    Complete(TaskType::meters, count);
}
void TaskManager::HitTreasure() {
    Complete(TaskType::treasure, 1);
}
