#pragma once
// One row of the task list: a daily task's description, gem reward, bar and count, the button that
// finishes it for a rewarded advert, and the collected stamp. Drawing a completed task plays the
// collect animation, which pays its gems and then tells the list (the list marks it collected).
#include <functional>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"

class TaskNode;
class TaskPanel;

class TaskPanelItem : public engine::Component {
public:
    static constexpr float kFillSeconds = 0.6f;
    static constexpr float kTintSeconds = 0.3f;
    static constexpr float kStampSeconds = 0.6f;

    engine::Event<TaskPanelItem*> onGetTaskBegin;
    engine::Event<TaskPanelItem*> onGetTaskOver;

    TaskNode* taskNode() const { return taskNode_; }
    // Binds the task and redraws the row.
    void SetTaskNode(TaskNode* node);
    // The list whose buttons a "complete" advert holds; without one the row guards its advert itself.
    void SetOwner(TaskPanel* panel);

    void ResetState();
    void SetProgress(int value);
    void OnClickComplete();

    // From the start of the collect animation until the gems are paid.
    bool collecting() const { return collecting_; }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    // The "complete" button's label within its box, right of the video icon, in every language.
    void FitCompleteLabel();
    void Collect();
    void Pay();
    int target() const;

    TaskNode* taskNode_ = nullptr;
    engine::Weak<TaskPanel> owner_;
    bool collecting_ = false;
    bool adPending_ = false;
};
