#pragma once
// The three daily tasks as three rows: a completed task pays while its row animates, and once all
// three are collected the next three come at the first local midnight after the last collection, or
// at once for a rewarded advert. After a race it opens only when a task is completed and waiting for
// its reward; otherwise the task state is saved and the caller goes on at once.
#include <functional>
#include <vector>

#include "ui/panel_factory.h"
#include "ui/rewarded_popup_panel.h"

namespace engine {
class Node;
}
class TaskManager;
class TaskPanelItem;

class TaskPanel : public RewardedPopupPanel {
public:
    using Callback = std::function<void()>;
    static constexpr const char* kLayout = "UI/Prefabs/TaskPanel";
    static constexpr int kRows = 3;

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

    // Writes the task store but leaves each bar's start at the count the player last saw, so that a
    // save before a row is drawn does not rob its collect animation of its run.
    static void SaveKeepingBarStarts(TaskManager& tasks);

    TaskManager* mTaskMgr = nullptr;
    std::vector<TaskPanelItem*> mItems;

    void ResetPage();
    void ResetTask();
    void OnTickBySecond();
    void OnClickRefresh();
    void OnGetTaskBegin(TaskPanelItem* row);
    void OnGetTaskOver(TaskPanelItem* row);

    // A row's "complete" advert, holding the panel's buttons until its answer.
    bool RequestRowAd(std::function<void(bool)> kept, std::function<void(bool)> answer);

protected:
    void Awake() override;
    // The home page's own native card stays: this popup never shows one.
    void OnDestroy() override { PopupPanel::OnDestroy(); }

private:
    // Rows 0..2 show today's tasks 0..2.
    void BindRows();
    void SetCloseOn(bool on);
};
