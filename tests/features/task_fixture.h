#pragma once
// The task list in the race scene, on a local clock the test sets: today's three tasks put in the state
// a case needs, the popup opened as the home page and the end of a race open it, rows tapped through
// the UI input, and the store read back after the run.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "data/state/game_manager.h"
#include "data/state/local_clock.h"
#include "data/state/task_manager.h"
#include "data/state/task_node.h"
#include "data/state/time_base.h"
#include "data/tables/task_template.h"
#include "engine/core/node.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "features/task_panel.h"
#include "features/task_panel_item.h"
#include "race/game_scene.h"
#include "support/race_scene_fixture.h"
#include "support/ui_tap.h"
#include "ui/custom_button.h"
#include "ui/zp_utils.h"
#include "world/game_world_map.h"
#include "world/motorcycle.h"
#include "world/motorcycle_host.h"

namespace tasktest {

class TestClock : public LocalClock {
public:
    int64_t ticks = time_base::TicksOf(2026, 6, 10, 12, 0, 0);
    int64_t NowTicks() const override { return ticks; }
    void Set(int h, int m, int s) { ticks = time_base::TicksOf(2026, 6, 10, h, m, s); }
    void NextDay() { ticks += time_base::kTicksPerDay; }
};

class TaskPanelTest : public racetest::PanelSceneTest {
protected:
    static constexpr engine::Vec2 kTouch{360.f, 700.f};

    TestClock clock;
    int closed = 0;

    void SetUp() override {
        PanelSceneTest::SetUp();
        UseClock();
    }
    void UseClock() { GameManager::SetServices({nullptr, &clock, nullptr, nullptr, nullptr, nullptr}); }

    static TaskManager* Tasks() { return TaskManager::Instance(); }
    static TaskNode& Task(int i) {
        TaskManager* tasks = Tasks();
        if (!tasks) throw std::runtime_error("no task manager");
        return tasks->taskNodes.at(static_cast<size_t>(i));
    }
    // Task i at that count (clamped to its target) and state; the count of the last save is `shown`.
    static void Put(int i, TaskNode::State state, int count = 0, int shown = 0) {
        TaskNode& t = Task(i);
        const int target = t.template_->value;
        t.state = state;
        t.instanceValue = state == TaskNode::State::processing ? count : target;
        t.initialValue = shown;
        t.progress = target > 0 ? float(t.instanceValue) / float(target) : 1.f;
    }
    static int Gems(int i) { return Task(i).template_->gemRewardCount; }

    // As the home page's task button opens it.
    TaskPanel* OpenFromHome() {
        TaskPanel::Create(PopupLayer(), [this] { ++closed; });
        return Opened<TaskPanel>();
    }
    // As the end of a race opens it.
    TaskPanel* OpenAfterRace() {
        TaskPanel::CreateWhenHasCompletedTask(PopupLayer(), [this] { ++closed; });
        return Opened<TaskPanel>();
    }

    // A normal race under way, then the player's racer killed by a rival.
    GameScene* RaceAndDie(const std::string& appTag = "en_gp") {
        GameScene* scene = Reach(appTag);
        if (!scene) return nullptr;
        Tap(kTouch);
        Frames(30);
        Motorcycle* rival = nullptr;
        for (Motorcycle* m : scene->map()->players())
            if (m != scene->mHost) rival = m;
        if (!scene->mHost || !rival) return nullptr;
        scene->mHost->HP = 0;
        scene->mHost->onBeAttacked.Raise(scene->mHost, rival, 0);
        return scene;
    }

    // The popup the death flow opens, once it is there.
    TaskPanel* AwaitPanel() {
        TaskPanel* panel = nullptr;
        for (int i = 0; i < 600 && !panel; ++i) {
            Frames(1);
            panel = Opened<TaskPanel>();
        }
        return panel;
    }

    engine::Node* Named(engine::Node* root, const char* name) const {
        return root ? ZPUtils::FindSceneNodeByNameInAllChildren(root, name) : nullptr;
    }
    std::string TextOf(engine::Node* root, const char* name) const {
        engine::Node* n = Named(root, name);
        auto* t = n ? n->GetComponent<engine::Text>() : nullptr;
        return t ? t->text() : "(none)";
    }
    bool Visible(engine::Node* root, const char* name) const {
        engine::Node* n = Named(root, name);
        return n && n->activeInHierarchy();
    }
    // Shown and taking taps.
    bool CloseWorks(TaskPanel* panel) const {
        engine::Node* n = Named(panel->node(), "close");
        auto* b = n ? n->GetComponent<CustomButton>() : nullptr;
        return n && n->activeInHierarchy() && b && b->enabled();
    }
    // Which of the waiting-for-refresh group and "close" show: "close" or "refresh nothanks ...".
    std::string Buttons(TaskPanel* panel) const {
        std::string out;
        for (const char* name : {"close", "refresh", "nothanks", "nothanksBg", "countdownNode"})
            if (Visible(panel->node(), name)) out += (out.empty() ? "" : " ") + std::string(name);
        return out;
    }
    float Fill(TaskPanel* panel, int row) const {
        auto* fill =
            ZPUtils::FindComponent<engine::Image>(panel->mItems.at(size_t(row))->node(), "fillValue");
        return fill ? fill->fillAmount() : -1.f;
    }
    std::string Progress(TaskPanel* panel, int row) const {
        return TextOf(panel->mItems.at(size_t(row))->node(), "progress");
    }
    void TapRow(TaskPanel* panel, int row, const char* name) {
        testsupport::TapNamed(*engine, panel->mItems.at(size_t(row))->node(), name);
    }
    // The sent "gt_get_coins" reports of gems for tasks.
    size_t TaskPayments() const {
        size_t n = 0;
        for (const auto* e : bridge->Events("gt_get_coins"))
            n += e->Param("method") == "completeTask";
        return n;
    }
};

}  // namespace tasktest
