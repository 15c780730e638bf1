// The daily tasks on a fixed local clock and an in-memory store: the set drawn three rows at a time,
// counts kept in memory until Save, the refresh by the midnight after the last reward, the list read
// back after a restart and every unreadable list replaced by a new set.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "data/state/manager_fixture.h"
#include "data/state/task_manager.h"
#include "data/state/urgent_task.h"
#include "data/tables/task_template.h"
#include "data/tables/urgent_task_template.h"
#include "engine/services/key_value_store.h"
#include "support/installed_seams.h"

using namespace statetest;

namespace {

// The platform's host for the daily tasks: a new node for each run, as each run has its own
// application object.
class TaskHostPlatform : public GamePlatform {
public:
    // Null until SetUp points it at the fixture's engine; up to then taskManagerHost answers null.
    engine::Engine* engine = nullptr;
    engine::Node* host = nullptr;
    // Each call makes another node and host keeps the latest, so a test can compare it with the
    // node the manager ended up on.
    engine::Node* taskManagerHost() override {
        host = engine ? engine->CreateNode("TaskHost") : nullptr;
        return host;
    }
};

// Ten rows t0..t9; t2 is "collect 100 coins", t3 "drive 500 meters", the others one of a kind each.
class TaskManagerTest : public ManagerTest {
protected:
    testsupport::InstalledPlatform<TaskHostPlatform> hostPlatform;

    // The tables are filled here, but Init is left to each test, so a test can first seed the
    // store, set the clock or replace a table.
    void SetUp() override {
        ManagerTest::SetUp();
        hostPlatform.engine = &engine;
        OnTheEngine();
        // Row i takes types[i], so "beat" is both t0 and t8 and "win" both t1 and t9. Three
        // neighbouring rows never share a kind, which lets a test count on one task without moving
        // another of the set.
        const char* types[] = {"beat",          "win",        "coin",     "meters", "pass",
                               "fullBloodPass", "accelerate", "treasure", "beat",   "win"};
        std::vector<std::string> rows;
        for (int i = 0; i < 10; ++i) {
            const int target = i == 2 ? 100 : i == 3 ? 500 : 3;
            rows.push_back(Named<TaskTemplate>("t" + std::to_string(i), {{"description", "@task"},
                                                                         {"gemRewardCount", "20"},
                                                                         {"type", types[i]},
                                                                         {"value", std::to_string(target)}}));
        }
        Put("TaskTemplate", Rows(rows));
        // The {0} is filled with the row's target, so t2 reads "Reach 100".
        Put("StringTemplate", Rows({Cells({"@task", "Reach {0}"})}));
    }
    // The check is EXPECT_NE because gtest's ASSERT macros need a function that returns void.
    // Instance is asked again on every call, so a helper used after Relaunch does not hold on to
    // an earlier manager.
    TaskManager& Tasks() {
        TaskManager* tasks = TaskManager::Instance();
        EXPECT_NE(tasks, nullptr);
        return *tasks;
    }
    // Keeps the order of taskNodes, so comparing the result checks the order of the set as well as
    // its members.
    std::vector<std::string> Keys() {
        std::vector<std::string> out;
        for (const TaskNode& node : Tasks().taskNodes)
            out.push_back(node.template_->key);
        return out;
    }
    // Gives a reference into taskNodes, so look the node up again after ResetTask or Relaunch
    // instead of keeping it. An unknown key fails the test and falls back to the first node, which
    // needs a list that is not empty.
    TaskNode& Node(const std::string& key) {
        for (TaskNode& node : Tasks().taskNodes)
            if (node.template_->key == key) return node;
        ADD_FAILURE() << "no task " << key;
        return Tasks().taskNodes.front();
    }
    // Reads the stored text and not the nodes in memory; the difference between the two is what
    // the Save tests look at.
    std::string Archive() const { return kv->GetString("task_archives"); }
};

TEST_F(TaskManagerTest, AFreshStoreDrawsTheFirstThreeRows) {
    Init();
    EXPECT_EQ(Keys(), (std::vector<std::string>{"t0", "t1", "t2"}));
    // The seek index is the row where the next draw begins, here 0 + 3.
    EXPECT_EQ(kv->GetInt("task_seekindex"), 3);
    // The whole text is compared, so a changed field name, field order or state number shows up
    // here; lists already stored on a device depend on them.
    EXPECT_EQ(Archive(), R"([{"key":"t0","state":0,"instanceValue":0},{"key":"t1","state":0,)"
                         R"("instanceValue":0},{"key":"t2","state":0,"instanceValue":0}])");
    EXPECT_FALSE(kv->hasUnsavedChanges());
    EXPECT_EQ(Tasks().mNextRefreshTime, 0);
    EXPECT_EQ(Node("t2").description(), "Reach 100");
    // The first set is renewable as soon as its rewards are taken.
    EXPECT_FALSE(Tasks().canRefresh());
}

// The index starts at 3 to show that it is kept apart from the list: the draw goes on with t3 and
// does not go back to t0.
TEST_F(TaskManagerTest, AStoredEmptyListIsTakenAsMissing) {
    kv->SetString("task_archives", "[]");
    kv->SetInt("task_seekindex", 3);
    Init();
    EXPECT_EQ(Keys(), (std::vector<std::string>{"t3", "t4", "t5"}));
    EXPECT_EQ(kv->GetInt("task_seekindex"), 6);
}

// Draws begin at rows 0, 3 and 6. After that t9 alone is left, too few for a set, so the draw
// falls back to the last three rows, t7 to t9, and stays there on the next reset.
TEST_F(TaskManagerTest, SetsWalkTheTableThreeRowsAtATimeThenRepeatTheLastThree) {
    Init();
    std::vector<std::string> starts{Keys().front()};
    for (int i = 0; i < 4; ++i) {
        Tasks().ResetTask();
        starts.push_back(Keys().front());
        EXPECT_EQ(Keys().size(), 3u);
    }
    EXPECT_EQ(starts, (std::vector<std::string>{"t0", "t3", "t6", "t7", "t7"}));
    EXPECT_EQ(Keys(), (std::vector<std::string>{"t7", "t8", "t9"}));
}

TEST_F(TaskManagerTest, RaceCountsStopAtTheTargetAndReachTheStoreOnlyOnSave) {
    // The three rows are of kinds coin (target 100), meters (500) and pass (3), so each call below
    // can move one task at most.
    kv->SetString("task_archives", R"([{"key":"t2","state":0,"instanceValue":30},)"
                                   R"({"key":"t3","state":0,"instanceValue":10},)"
                                   R"({"key":"t4","state":0,"instanceValue":0}])");
    Init();
    const std::string before = Archive();
    // Zero and negative distances are ignored, so a count cannot go backwards.
    Tasks().DriveMeters(0);
    Tasks().DriveMeters(-5);
    EXPECT_EQ(Node("t3").instanceValue, 10);
    // 30 + 250 would be 280; the count stops at the target of 100 and the task completes in the
    // same call.
    Tasks().GetCoin(250);
    EXPECT_EQ(Node("t2").instanceValue, 100);
    EXPECT_EQ(Node("t2").state, TaskNode::State::completed);
    EXPECT_FLOAT_EQ(Node("t2").progress, 1.f);
    EXPECT_TRUE(Tasks().hasCompletedTask());
    Tasks().GetCoin(10);
    EXPECT_EQ(Node("t2").instanceValue, 100);
    // Other kinds and a processing task's Get change nothing.
    Tasks().Win();
    Node("t4").Get();
    EXPECT_EQ(Node("t4").state, TaskNode::State::processing);
    Tasks().Pass();
    EXPECT_FLOAT_EQ(Node("t4").progress, 1.f / 3.f);
    // The store still holds the text from before the race, although three tasks were asked to
    // count.
    EXPECT_EQ(Archive(), before);
    // initialValue is the count as last loaded or saved. It stays at 30 while instanceValue runs
    // to 100, and Save brings the two together.
    EXPECT_EQ(Node("t2").initialValue, 30);

    Tasks().Save();
    EXPECT_EQ(Node("t2").initialValue, 100);
    EXPECT_FALSE(kv->hasUnsavedChanges());
    // The new run has nothing but the store to read, so the counts below prove what Save wrote.
    Relaunch();
    EXPECT_EQ(Keys(), (std::vector<std::string>{"t2", "t3", "t4"}));
    EXPECT_EQ(Node("t2").state, TaskNode::State::completed);
    EXPECT_EQ(Node("t4").instanceValue, 1);
    EXPECT_EQ(Node("t4").initialValue, 1);
}

// Stored states are numbers: 0 processing, 1 completed, 2 getted. Here t2 is stored as taken with
// a count of 5 out of 100; the state decides, so its progress is full while the count stays 5.
TEST_F(TaskManagerTest, ATakenRewardLoadsAsGetted) {
    kv->SetString("task_archives", R"([{"key":"t2","state":2,"instanceValue":5},)"
                                   R"({"key":"t1","state":1,"instanceValue":3},)"
                                   R"({"key":"t3","state":0,"instanceValue":125}])");
    Init();
    EXPECT_EQ(Node("t2").state, TaskNode::State::getted);
    EXPECT_FLOAT_EQ(Node("t2").progress, 1.f);
    EXPECT_EQ(Node("t2").initialValue, 5);
    EXPECT_FLOAT_EQ(Node("t1").progress, 1.f);
    // 125 of 500 meters is a quarter.
    EXPECT_FLOAT_EQ(Node("t3").progress, 0.25f);
    // An untaken reward moves to taken once; the ad completion fills a processing task only.
    Node("t1").Get();
    Node("t1").Get();
    EXPECT_EQ(Node("t1").state, TaskNode::State::getted);
    // The count jumps from 125 to the full target of 500, and the reward is still to be taken.
    Node("t3").CompleteImmediate();
    EXPECT_EQ(Node("t3").instanceValue, 500);
    EXPECT_EQ(Node("t3").state, TaskNode::State::completed);
    Node("t2").CompleteImmediate();
    EXPECT_EQ(Node("t2").state, TaskNode::State::getted);
    EXPECT_EQ(Node("t2").instanceValue, 5);
}

TEST_F(TaskManagerTest, ANewSetWaitsForTheMidnightAfterTheLastReward) {
    // Saturday evening, four hours before the midnight that the first two rewards will set.
    clock.Set(2026, 3, 14, 20, 0, 0);
    Init();
    // The three steps of taking a reward: the state changes, the refresh time is set from the
    // clock at that moment, and Save then puts both in the store.
    auto take = [&](const std::string& key) {
        Node(key).Get();
        Tasks().ResetRefreshTime();
        Tasks().Save();
    };
    for (const char* key : {"t0", "t1", "t2"})
        Node(key).CompleteImmediate();
    take("t0");
    take("t1");
    EXPECT_EQ(kv->GetString("task_refresh_time"), std::to_string(GameManager::nextDay00Time()));
    clock.Set(2026, 3, 15, 10, 0, 0);
    // Midnight has passed, so nothing remains to wait for, but t2 is untaken and that alone holds
    // the new set back.
    EXPECT_EQ(Tasks().refreshRemainingTimes(), 0);
    EXPECT_FALSE(Tasks().canRefresh());
    // The last reward moves the refresh time on to the midnight of the 16th: from 10:00 that is 14
    // hours, or 50400 seconds.
    take("t2");
    EXPECT_TRUE(Tasks().allTaskGetted());
    EXPECT_EQ(Tasks().refreshRemainingTimes(), 14 * 3600);
    EXPECT_FALSE(Tasks().canRefresh());
    clock.Set(2026, 3, 15, 23, 59, 59);
    EXPECT_FALSE(Tasks().canRefresh());
    // The midnight itself already counts as due; one second earlier did not.
    clock.Set(2026, 3, 16, 0, 0, 0);
    EXPECT_TRUE(Tasks().canRefresh());

    // The refresh time survives a restart.
    Relaunch();
    EXPECT_TRUE(Tasks().canRefresh());
    // Setting the clock back an hour before midnight gives 3600 again, so what is stored is a
    // point in time and not a remaining span.
    clock.Set(2026, 3, 15, 23, 0, 0);
    EXPECT_EQ(Tasks().refreshRemainingTimes(), 3600);
}

TEST_F(TaskManagerTest, AnUnreadableStoredListIsReplacedByANewSet) {
    // In order: text that does not parse, an object in place of the list, entries that are not
    // objects, a key without a row, states above and below the range, a missing state, a state
    // given as text, and a key given as a number.
    const char* cases[] = {
        "not json at all",
        R"({"key":"t0","state":0,"instanceValue":0})",
        "[1, 2, 3]",
        R"([{"key":"gone","state":0,"instanceValue":0}])",
        R"([{"key":"t0","state":7,"instanceValue":0}])",
        R"([{"key":"t0","state":-1,"instanceValue":0}])",
        R"([{"key":"t0","instanceValue":0}])",
        R"([{"key":"t0","state":"0","instanceValue":0}])",
        R"([{"key":5,"state":0,"instanceValue":0}])",
    };
    for (const char* stored : cases) {
        SCOPED_TRACE(stored);
        Restart();
        kv->SetString("task_archives", stored);
        // The draw after a rejected list starts from this index, hence t6 to t8 below.
        kv->SetInt("task_seekindex", 6);
        // The log keeps growing over the cases, so each one compares with the count before it.
        const size_t errors = Errors("task");
        Init();
        // Asking for the manager makes sure the stored list has been read before the errors are
        // counted.
        Tasks();
        EXPECT_EQ(Errors("task"), errors + 1);
        EXPECT_EQ(Keys(), (std::vector<std::string>{"t6", "t7", "t8"}));
        // The replacement is on disk, so the next start reads it.
        EXPECT_TRUE(nlohmann::json::parse(Archive()).is_array());
        Relaunch();
        EXPECT_EQ(Keys(), (std::vector<std::string>{"t6", "t7", "t8"}));
        EXPECT_EQ(Errors("task"), errors + 1);
    }
}

// For t0, -4 becomes 0. For t1, 9 becomes its target of 3, and the task loads as completed
// although its stored state is 0.
TEST_F(TaskManagerTest, AStoredCountOutsideZeroToTheTargetIsClampedOnLoad) {
    kv->SetString("task_archives", R"([{"key":"t0","state":0,"instanceValue":-4},)"
                                   R"({"key":"t1","state":0,"instanceValue":9}])");
    Init();
    EXPECT_EQ(Node("t0").instanceValue, 0);
    EXPECT_FLOAT_EQ(Node("t0").progress, 0.f);
    Tasks().BeatPlayer();
    EXPECT_EQ(Node("t0").instanceValue, 1);
    EXPECT_EQ(Node("t1").instanceValue, 3);
    // The clamped count is taken as the starting one, not the stored 9.
    EXPECT_EQ(Node("t1").initialValue, 3);
    EXPECT_EQ(Node("t1").state, TaskNode::State::completed);
    EXPECT_TRUE(Tasks().hasCompletedTask());
}

TEST_F(TaskManagerTest, ATableOfFewerThanThreeRowsGivesWhatItHas) {
    // Replaces the ten rows from SetUp, which works because Init has not run yet.
    Put("TaskTemplate", Rows({Named<TaskTemplate>("only", {{"type", "win"}, {"value", "2"}})}));
    Init();
    EXPECT_EQ(Keys(), (std::vector<std::string>{"only"}));
    EXPECT_EQ(Errors("task"), 1u);
    Tasks().Win();
    Tasks().Win();
    EXPECT_TRUE(Tasks().hasCompletedTask());
    // With a single row the reset can do no more than draw that row again.
    Tasks().ResetTask();
    EXPECT_EQ(Keys(), (std::vector<std::string>{"only"}));
}

// Before Init there is no manager to get. Afterwards the first call puts it on the node from
// taskManagerHost, and a second call returns the same object.
TEST_F(TaskManagerTest, NoManagerBeforeInitAndOneOnThePlatformsHostAfter) {
    EXPECT_EQ(TaskManager::Instance(), nullptr);
    Init();
    TaskManager* tasks = TaskManager::Instance();
    ASSERT_NE(tasks, nullptr);
    ASSERT_NE(hostPlatform.host, nullptr);
    EXPECT_EQ(tasks->node(), hostPlatform.host);
    EXPECT_EQ(TaskManager::Instance(), tasks);
}

TEST(UrgentTask, ReachesItsTargetOnceAndCountsOnlyItsKind) {
    UrgentTaskTemplate row;
    row.type = UrgentTaskType::jump;
    row.value = 3;
    // The task is given the address of row, so row has to outlive it.
    UrgentTask task(&row);
    int raised = 0;
    // Runs for each counted step, the completing one included: three jumps raise it three times,
    // while the wrong kind and the jump after completion do not.
    task.onExcute.push_back([&](UrgentTask& t) {
        ++raised;
        EXPECT_EQ(&t, &task);
    });
    EXPECT_EQ(task.progress(), "0/3");
    EXPECT_FALSE(task.Excute(UrgentTaskType::gem));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(task.Excute(UrgentTaskType::jump));
    EXPECT_EQ(task.state, UrgentTask::State::completed);
    EXPECT_EQ(task.progress(), "3/3");
    EXPECT_EQ(raised, 3);
    EXPECT_FALSE(task.Excute(UrgentTaskType::jump));
    EXPECT_EQ(raised, 3);

    UrgentTask big(&row);
    // A step of 10 against a target of 3 is accepted, but the count shown stops at 3.
    EXPECT_TRUE(big.Excute(UrgentTaskType::jump, 10));
    EXPECT_EQ(big.progress(), "3/3");
}

}  // namespace
