#pragma once
// The three daily tasks, drawn three rows at a time from the task table and stored as a JSON array.
// A component of the application object; progress counted in a race stays in memory until Save.
//
// A stored list that cannot be read back (not an array of task objects, a row the table no longer has,
// an unknown state) is logged and replaced by a new set, so one bad save never breaks later starts.
#include <cstdint>
#include <vector>

#include "data/state/task_node.h"
#include "engine/core/component.h"

class TaskManager : public engine::Component {
public:
    static inline const char* task_archives_key = "task_archives";
    static inline const char* task_refresh_time_key = "task_refresh_time";
    static inline const char* task_seekindex_key = "task_seekindex";
    static inline TaskManager* _instance = nullptr;

    // The live one, else a new one on the application object. None, logged, before GameManager::Init
    // or without an engine.
    static TaskManager* Instance();

    // Written without a save; the Save that follows in ResetTask saves it.
    static int taskSeekIndex();
    static void SetTaskSeekIndex(int value);

    std::vector<TaskNode> taskNodes;
    // Seconds of the time base: the earliest time of the next new set.
    int64_t mNextRefreshTime = 0;

    bool hasCompletedTask() const;
    bool allTaskGetted() const;
    int refreshRemainingTimes() const;
    bool canRefresh() const;

    void ResetTask();
    void Save();
    void ResetRefreshTime();
    void Complete(TaskType type, int value);

    void BeatPlayer();
    void Win();
    void Pass();
    void PassWithFullBlood();
    void Accelerate();
    void GetCoin(int count);
    void DriveMeters(int count);
    void HitTreasure();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    // False, logged, when the stored text is not a list of known tasks; taskNodes is then untouched.
    bool Load(const std::string& text);
};
