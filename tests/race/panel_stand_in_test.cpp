// What the race opens through a factory takes the way that pays nothing when no panel answers. (The
// end-of-race panels are built: tests/race/revive_offer_test.cpp, result_flow_test.cpp and
// challenge_lottery_test.cpp; the trial offer: tests/race/home_offers_test.cpp.)
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/state/challenge_manager.h"
#include "data/state/game_manager.h"
#include "data/state/task_manager.h"
#include "features/task_panel.h"
#include "support/race_scene_fixture.h"

namespace racetest {
namespace {

using Mode = GameScene::SceneMode;
using PanelStandIns = RaceSceneTest;

// After a race the task panel opens only for a completed task waiting for its reward, through its
// factory; the race's progress is saved either way, so a panel that is never finished loses nothing.
TEST_F(PanelStandIns, TheTaskPanelOpensOnlyForACompletedTaskAndTheTasksAreSavedEitherWay) {
    ASSERT_NE(Reach(), nullptr);
    TaskManager* tasks = TaskManager::Instance();
    ASSERT_NE(tasks, nullptr);
    ASSERT_FALSE(tasks->taskNodes.empty());
    for (bool completed : {false, true}) {
        SCOPED_TRACE(completed ? "a task completed" : "none completed");
        TaskNode& task = tasks->taskNodes.front();
        task.state = completed ? TaskNode::State::completed : TaskNode::State::processing;
        task.instanceValue += 7;
        const std::string before = GameManager::store().GetString(TaskManager::task_archives_key);
        int opened = 0, closed = 0;
        auto fake = TaskPanel::factory.Scoped([&](engine::Node*, TaskPanel::Callback close) {
            ++opened;
            close();
            return nullptr;
        });
        TaskPanel::CreateWhenHasCompletedTask(nullptr, [&] { ++closed; });
        EXPECT_EQ(opened, completed ? 1 : 0);
        EXPECT_EQ(closed, 1);
        const std::string after = GameManager::store().GetString(TaskManager::task_archives_key);
        EXPECT_NE(after, before) << "the race's progress was not saved";
        EXPECT_NE(after.find("\"instanceValue\":" + std::to_string(task.instanceValue)), std::string::npos)
            << after;
    }
}

}  // namespace
}  // namespace racetest
