#include "features/task_panel_item.h"

#include <algorithm>
#include <string>
#include <vector>

#include "data/state/game_manager.h"
#include "data/state/player_store.h"
#include "data/state/task_manager.h"
#include "data/state/task_node.h"
#include "data/tables/task_template.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/tween/tween_shortcuts.h"
#include "engine/tween/tweens.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_tweens.h"
#include "features/task_panel.h"
#include "ui/custom_button.h"
#include "ui/text_labels.h"
#include "ui/zp_utils.h"

namespace {

engine::Color Rgb(int r, int g, int b) {
    return engine::Color(r / 255.f, g / 255.f, b / 255.f, 1.f);
}
const engine::Color kRowBg = Rgb(234, 234, 242);
const engine::Color kRowBgGot = Rgb(120, 233, 101);
const engine::Color kText = Rgb(94, 105, 158);
// Below this a button's label is no longer read at a glance.
constexpr int kMinLabelSize = 14;

template <class T>
T* FindC(engine::Node* root, const char* name) {
    return root ? ZPUtils::FindComponent<T>(root, name) : nullptr;
}

// Where the task sits in today's set, so that an advert answer finds it again by place and key.
int IndexOf(const TaskManager& tasks, const TaskNode* node) {
    for (size_t i = 0; i < tasks.taskNodes.size(); ++i)
        if (&tasks.taskNodes[i] == node) return static_cast<int>(i);
    return -1;
}

}  // namespace

void TaskPanelItem::Awake() {
    if (auto* complete = FindC<CustomButton>(node(), "complete"))
        complete->onClick.Subscribe([this] { OnClickComplete(); }, this);
}

void TaskPanelItem::Start() {
    FitCompleteLabel();
}

void TaskPanelItem::FitCompleteLabel() {
    engine::Node* complete = ZPUtils::FindSceneNodeByNameInAllChildren(node(), "complete");
    if (!complete || !complete->activeInHierarchy()) return;
    std::vector<engine::Text*> labels;
    complete->GetComponentsInChildren<engine::Text>(labels, false);
    if (labels.empty()) return;
    // Its box is known only once laid out, and a row built hidden is laid out when it shows.
    if (auto* ui = engine::UiSystem::Of(engine())) ui->UpdateLayout();
    if (!TextLabels::FitWidth(*labels.front(), kMinLabelSize))
        LOG_WARN("ui") << "TaskPanelItem: \"" << labels.front()->text() << "\" is wider than its button";
}

void TaskPanelItem::OnDestroy() {
    // Its tweens die with their nodes too; by id as well, so that no payment outlives the row.
    engine::Tweens::Of(engine()).Kill(this);
}

void TaskPanelItem::SetOwner(TaskPanel* panel) {
    owner_ = engine::Weak<TaskPanel>(panel);
}

int TaskPanelItem::target() const {
    return taskNode_ && taskNode_->template_ ? taskNode_->template_->value : 0;
}

void TaskPanelItem::SetTaskNode(TaskNode* node) {
    if (node != taskNode_ && collecting_) {
        // A new task replaces one mid-collection: that one stays completed and pays on a later drawing.
        engine::Tweens::Of(engine()).Kill(this);
        collecting_ = false;
    }
    taskNode_ = node;
    ResetState();
}

void TaskPanelItem::SetProgress(int value) {
    if (auto* progress = FindC<engine::Text>(node(), "progress"))
        progress->SetText(std::to_string(value) + "/" + std::to_string(target()));
}

void TaskPanelItem::ResetState() {
    // Drawn again while it collects: the running collection is the one that pays.
    if (collecting_) return;
    engine::Node* root = node();
    if (!taskNode_) {
        LOG_WARN("ui") << "TaskPanelItem: no task to draw";
        return;
    }
    const TaskTemplate* row = taskNode_->template_;
    const TaskNode::State state = taskNode_->state;
    if (engine::Node* complete = ZPUtils::FindSceneNodeByNameInAllChildren(root, "complete")) {
        complete->SetActive(state == TaskNode::State::processing);
        FitCompleteLabel();
    }
    auto* description = FindC<engine::Text>(root, "description");
    auto* gems = FindC<engine::Text>(root, "gemRewardCount");
    auto* bg = FindC<engine::Image>(root, "bg");
    if (description) description->SetText(taskNode_->description());
    if (gems) gems->SetText(GameManager::KM(row ? row->gemRewardCount : 0));
    SetProgress(taskNode_->instanceValue);
    if (auto* fill = FindC<engine::Image>(root, "fillValue")) fill->SetFillAmount(taskNode_->progress);
    engine::Node* stamp = ZPUtils::FindSceneNodeByNameInAllChildren(root, "getted");
    if (stamp) stamp->transform().SetLocalScale(engine::Vec3(0.f));
    if (bg) bg->SetColor(kRowBg);
    if (description) description->SetColor(kText);
    if (gems) gems->SetColor(description ? description->color() : kText);

    if (state == TaskNode::State::getted) {
        if (bg) bg->SetColor(kRowBgGot);
        if (description) description->SetColor(engine::Color::White());
        if (gems) gems->SetColor(engine::Color::White());
        if (stamp) stamp->transform().SetLocalScale(engine::Vec3(1.f));
        return;
    }
    if (state == TaskNode::State::completed) Collect();
}

void TaskPanelItem::Collect() {
    collecting_ = true;
    onGetTaskBegin.Raise(this);
    const int value = target();
    auto* fill = FindC<engine::Image>(node(), "fillValue");
    if (!fill || value <= 0) {
        if (!fill) LOG_WARN("ui") << "TaskPanelItem: no \"fillValue\"; the task pays without its bar";
        SetProgress(value);
        Pay();
        return;
    }
    // The bar starts where the player last saw it: the count of the last save.
    fill->SetFillAmount(
        std::clamp(static_cast<float>(taskNode_->initialValue) / static_cast<float>(value), 0.f, 1.f));
    SetProgress(std::clamp(taskNode_->initialValue, 0, value));
    // Unscaled: after a death the race stands still under this popup, and a frozen bar would hold
    // "close" off and the revive offer back for good.
    engine::tween::FillAmount(fill, 1.f, kFillSeconds)
        .SetEase(engine::Ease::OutSine)
        .SetUnscaled()
        .SetId(this)
        .OnUpdate([this, fill, value] {
            SetProgress(static_cast<int>(fill->fillAmount() * static_cast<float>(value)));
        })
        .OnComplete([this, value] {
            SetProgress(value);
            Pay();
        });
}

void TaskPanelItem::Pay() {
    collecting_ = false;
    engine::Node* root = node();
    if (auto* bg = FindC<engine::Image>(root, "bg"))
        engine::tween::ColorTo(bg, kRowBgGot, kTintSeconds).SetUnscaled().SetId(this);
    if (auto* description = FindC<engine::Text>(root, "description"))
        description->SetColor(engine::Color::White());
    if (auto* gems = FindC<engine::Text>(root, "gemRewardCount")) gems->SetColor(engine::Color::White());
    if (engine::Node* stamp = ZPUtils::FindSceneNodeByNameInAllChildren(root, "getted")) {
        stamp->transform().SetLocalScale(engine::Vec3(0.f));
        engine::tween::Scale(stamp, 1.f, kStampSeconds)
            .SetEase(engine::Ease::OutBounce)
            .SetDelay(kTintSeconds)
            .SetUnscaled()
            .SetId(this);
    }
    const TaskTemplate* row = taskNode_ ? taskNode_->template_ : nullptr;
    GameManager::FlyGemFrom(root);
    {
        // The gems and the task marked collected reach the disk together: a kill between them would
        // pay the task again on the next opening.
        PlayerStore::SaveScope together;
        GameManager::AddGem(row ? row->gemRewardCount : 0, "completeTask");
        onGetTaskOver.Raise(this);
    }
}

void TaskPanelItem::OnClickComplete() {
    if (adPending_ || collecting_ || !taskNode_ || taskNode_->state != TaskNode::State::processing) return;
    TaskPanel* panel = owner_.get();
    if (panel && (panel->exited() || panel->adPending())) return;
    TaskManager* tasks = TaskManager::Instance();
    const int index = tasks ? IndexOf(*tasks, taskNode_) : -1;
    const std::string key = taskNode_->template_ ? taskNode_->template_->key : std::string();
    // What the advert earns is kept even when the row is gone by its answer: the task completes and is
    // saved, and the next opening of the list pays it.
    auto kept = [index, key](bool success) {
        if (!success) return;
        TaskManager* live = TaskManager::Instance();
        TaskNode* task = live && index >= 0 && index < static_cast<int>(live->taskNodes.size())
                             ? &live->taskNodes[static_cast<size_t>(index)]
                             : nullptr;
        if (!task || !task->template_ || task->template_->key != key) {
            LOG_WARN("ui") << "TaskPanelItem: task '" << key
                           << "' is no longer in today's set; the advert completes nothing";
            return;
        }
        task->CompleteImmediate();
        TaskPanel::SaveKeepingBarStarts(*live);
    };
    engine::Weak<TaskPanelItem> self(this);
    auto answer = [self](bool success) {
        TaskPanelItem* item = self.get();
        if (!item || item->isBeingDestroyed()) return;
        item->adPending_ = false;
        if (success) item->ResetState();
    };
    adPending_ = true;
    if (panel) {
        if (!panel->RequestRowAd(std::move(kept), std::move(answer))) adPending_ = false;
        return;
    }
    GameManager::PlayRewardsVideoAds(eAdsTag::reward_complete_task, [kept, answer](bool success) {
        kept(success);
        answer(success);
    });
}
