/*
 * Shows the day's tasks in the layout's rows and leads them from collection to the next set. Each
 * row animates and pays by itself and reports its begin and end here, where the task is marked
 * collected, the refresh time is reset and the store is saved. ResetPage then shows either the
 * close button or, once all are collected, the refresh offer with a countdown. A new set comes
 * from the tick or from an advert, and the rows must be bound again after either, because they
 * hold pointers into the task manager's list.
 */
#include "features/task_panel.h"

#include <string>

#include "data/state/game_manager.h"
#include "data/state/task_manager.h"
#include "data/state/task_node.h"
#include "data/tables/task_template.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "features/task_panel_item.h"
#include "ui/custom_button.h"
#include "ui/panel_nodes.h"
#include "ui/zp_utils.h"

namespace {

using panel_nodes::Find;
using panel_nodes::FindC;
using panel_nodes::Show;

constexpr const char* kTick = "OnTickBySecond";

// An empty set counts as not collected: it can never be refreshed into a full one by the clock.
bool AllGetted(const TaskManager* tasks) {
    return tasks && !tasks->taskNodes.empty() && tasks->allTaskGetted();
}

}  // namespace

// The callback runs once on either path: immediately if nothing opened, otherwise when onClose is
// raised.
TaskPanel* TaskPanel::Build(engine::Node* parent, Callback closeCallback) {
    engine::Node* n = parent ? ZPUtils::Instantiate(kLayout, parent) : nullptr;
    if (!n) {
        LOG_ERROR("ui") << "TaskPanel: " << (parent ? "the layout did not load" : "no parent to open under")
                        << "; closed at once, nothing paid";
        if (closeCallback) closeCallback();
        return nullptr;
    }
    auto* panel = n->AddComponent<TaskPanel>();
    if (closeCallback) panel->onClose.Subscribe(std::move(closeCallback), panel);
    return panel;
}

// Only one branch uses the callback: either the panel takes it over, or it runs here because no
// completed task waits or there is no task manager.
TaskPanel* TaskPanel::BuildWhenCompleted(engine::Node* parent, Callback closeCallback) {
    TaskManager* tasks = TaskManager::Instance();
    // The race's progress is kept whether the panel opens or not, and even if it is never finished.
    if (tasks) SaveKeepingBarStarts(*tasks);
    if (tasks && tasks->hasCompletedTask()) return Create(parent, std::move(closeCallback));
    if (closeCallback) closeCallback();
    return nullptr;
}

// Save changes the initialValue fields in memory, so they are copied first and put back after it.
// A bar last seen at 3 with a count now at 8 still starts its animation from 3. The loop is
// bounded by both sizes, in case the list's length differs after the save.
void TaskPanel::SaveKeepingBarStarts(TaskManager& tasks) {
    std::vector<int> shown;
    for (const TaskNode& node : tasks.taskNodes)
        shown.push_back(node.initialValue);
    tasks.Save();
    for (size_t i = 0; i < shown.size() && i < tasks.taskNodes.size(); ++i)
        tasks.taskNodes[i].initialValue = shown[i];
}

void TaskPanel::Awake() {
    RewardedPopupPanel::Awake();
    FillLabels();
    engine::Node* root = node();
    mTaskMgr = TaskManager::Instance();
    mItems.clear();
    if (engine::Node* grid = Find(root, "grid")) {
        for (size_t i = 0; i < grid->childCount(); ++i) {
            engine::Node* child = grid->child(i);
            auto* item = child->GetComponent<TaskPanelItem>();
            // A row component already in the layout is reused; otherwise one is added to children
            // with this name, and other children are skipped.
            if (!item && child->name() == "TaskPanelItem") item = child->AddComponent<TaskPanelItem>();
            if (item) mItems.push_back(item);
        }
    } else {
        LOG_ERROR("ui") << "TaskPanel: the layout has no \"grid\"; no task is shown";
    }
    if (mItems.size() < kRows)
        LOG_ERROR("ui") << "TaskPanel: the layout has " << mItems.size() << " rows of " << kRows;
    if (!mTaskMgr) LOG_ERROR("ui") << "TaskPanel: no task manager; the rows stay empty";
    // Owner and handlers must be set before BindRows: binding a completed task starts its
    // collection at once and raises onGetTaskBegin within that call.
    for (TaskPanelItem* item : mItems) {
        item->SetOwner(this);
        item->onGetTaskBegin.Subscribe([this](TaskPanelItem* row) { OnGetTaskBegin(row); }, this);
        item->onGetTaskOver.Subscribe([this](TaskPanelItem* row) { OnGetTaskOver(row); }, this);
    }
    BindRows();
    // Both buttons share this handler, and TakeExit lets the panel close only once.
    auto close = [this] {
        if (TakeExit()) Close();
    };
    OnTap(FindC<CustomButton>(root, "close"), close);
    OnTap(FindC<CustomButton>(root, "nothanks"), close);
    if (engine::Node* nothanks = Find(root, "nothanks")) {
        // The text may sit on the button's own node or below it; the first one found is used.
        auto* label = nothanks->GetComponent<engine::Text>();
        if (!label) {
            std::vector<engine::Text*> texts;
            nothanks->GetComponentsInChildren<engine::Text>(texts, true);
            if (!texts.empty()) label = texts.front();
        }
        if (label) label->SetText(GameManager::GetText("@6006"));
    }
    OnTap(FindC<CustomButton>(root, "refresh"), [this] { OnClickRefresh(); });
    RegisterMethod(kTick, &TaskPanel::OnTickBySecond);
    // Saved after the rows are bound, because a plain save moves the bars' starts and a collecting
    // row has read its own by then.
    if (mTaskMgr) mTaskMgr->Save();
    ResetPage();
}

// Must run after each change of the task set, or the rows would keep pointers to the old tasks.
// Rows without a task are hidden.
void TaskPanel::BindRows() {
    for (size_t i = 0; i < mItems.size(); ++i) {
        TaskNode* task = mTaskMgr && i < mTaskMgr->taskNodes.size() && i < size_t{kRows}
                             ? &mTaskMgr->taskNodes[i]
                             : nullptr;
        // Shown before the task is set, since the row fits its button label only while that button
        // is active in the hierarchy.
        mItems[i]->node()->SetActive(task != nullptr);
        if (task) mItems[i]->SetTaskNode(task);
    }
}

void TaskPanel::SetCloseOn(bool on) {
    if (auto* close = FindC<CustomButton>(node(), "close")) close->SetEnabled(on);
}

// The close button and the refresh group exclude each other; with all collected, "nothanks" is the
// way out. The old tick is cancelled in both cases, so redraws never stack a second one.
void TaskPanel::ResetPage() {
    const bool all = AllGetted(mTaskMgr);
    engine::Node* root = node();
    for (const char* name : {"refresh", "nothanks", "nothanksBg", "countdownNode"})
        Show(root, name, all);
    Show(root, "close", !all);
    CancelInvoke(kTick);
    if (!all) return;
    // Unscaled, as the popup's own animation. Registered before its first step runs, so that a redraw
    // in that step (new tasks due) cancels it.
    InvokeRepeatingUnscaled(kTick, 1.f, 1.f);
    OnTickBySecond();
}

void TaskPanel::OnTickBySecond() {
    if (!mTaskMgr) return;
    // New tasks are drawn only while the whole set is collected, so a set with an open task is not
    // replaced by the clock.
    if (mTaskMgr->canRefresh() && AllGetted(mTaskMgr)) {
        ResetTask();
        return;
    }
    // Split into hours, minutes and seconds below: 7384 gives 2, 123 - 120 = 3 and 4, shown as
    // 02:03:04.
    const int t = mTaskMgr->refreshRemainingTimes();
    auto* countdown = FindC<engine::Text>(node(), "countdown");
    if (!countdown) return;
    countdown->SetText(GameManager::GetTextWithAppendText("@6002", " {0:00}:{1:00}:{2:00}",
                                                          {t / 3600, t / 60 - t / 3600 * 60, t % 60}));
    // The clock sits left of the centred text, whatever its length in this language.
    if (auto* icon = FindC<engine::RectTransform>(node(), "countdownIcon"))
        icon->SetAnchoredPosition(
            engine::Vec2(-8.f - icon->sizeDelta().x / 2.f - countdown->preferredWidth() / 2.f, 0.f));
}

void TaskPanel::ResetTask() {
    if (!mTaskMgr) return;
    mTaskMgr->ResetTask();
    BindRows();
    ResetPage();
}

void TaskPanel::OnClickRefresh() {
    // The new set is the advert's earning: drawn even when the popup went meanwhile. Only while all
    // three are still collected: midnight may have brought a new set during the advert, and a second
    // one would skip a set.
    auto kept = [](bool success) {
        if (!success) return;
        TaskManager* tasks = TaskManager::Instance();
        if (AllGetted(tasks)) tasks->ResetTask();
    };
    // The first callback uses no panel member, so it can run without the popup. The second only
    // binds and redraws, and does so even if the first found the set already replaced.
    RequestRewardedAd(eAdsTag::reward_refresh_task, kept, [this](bool success) {
        if (!success) return;
        BindRows();
        ResetPage();
    });
}

bool TaskPanel::RequestRowAd(std::function<void(bool)> kept, std::function<void(bool)> answer) {
    return RequestRewardedAd(eAdsTag::reward_complete_task, std::move(kept), std::move(answer));
}

void TaskPanel::OnGetTaskBegin(TaskPanelItem*) {
    SetCloseOn(false);
}

// Runs inside the row's save scope, after the gems were added, so the payment and the collected
// mark are written together.
void TaskPanel::OnGetTaskOver(TaskPanelItem* row) {
    TaskNode* task = row ? row->taskNode() : nullptr;
    const TaskTemplate* tem = task ? task->template_ : nullptr;
    if (tem)
        GameManager::TrackActivity(GameManager::eTrackActivityType::task, "diamond", tem->gemRewardCount,
                                   tem->key);
    if (task) task->Get();
    if (mTaskMgr) {
        // Reset before the save, so that the stored refresh time belongs to this collection.
        mTaskMgr->ResetRefreshTime();
        SetCloseOn(true);
        mTaskMgr->Save();
    } else {
        SetCloseOn(true);
    }
    // Comes last, because it counts the collected tasks and this one is marked only above.
    ResetPage();
}
