// The engine's worker: jobs run off the main thread, and what they hand back runs on the main thread in
// the input phase of a later frame, in the order they were queued; nothing comes back to an engine
// that is gone.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/worker.h"
#include "support/engine_fixture.h"

using namespace engine;

namespace {

class WorkerTest : public testsupport::EngineTest {};

TEST_F(WorkerTest, ResultsComeBackOnTheMainThreadInTheirOrderOnTheFrameAfterTheWait) {
    const std::thread::id main = std::this_thread::get_id();
    Worker& worker = Worker::Of(engine);
    EXPECT_EQ(&Worker::Of(engine), &worker) << "one per engine";
    std::vector<std::string> seen;
    auto workers = std::make_shared<std::vector<std::thread::id>>();
    for (int i = 0; i < 3; ++i)
        worker.Post([&seen, workers, main, i]() -> Worker::Done {
            workers->push_back(std::this_thread::get_id());
            return [&seen, main, i] {
                EXPECT_EQ(std::this_thread::get_id(), main);
                seen.push_back("job " + std::to_string(i));
            };
        });
    // A job that hands nothing back takes its place in the order and is skipped.
    worker.Post([]() -> Worker::Done { return nullptr; });
    ASSERT_TRUE(worker.WaitUntilIdle(10000));
    EXPECT_TRUE(seen.empty()) << "nothing runs outside a frame";
    ASSERT_EQ(workers->size(), 3u);
    for (auto id : *workers)
        EXPECT_NE(id, main);
    EXPECT_EQ(worker.pendingCount(), 3u) << "three results wait for the input phase";

    // Posted in a frame: its result waits for the next frame even when the job is long done.
    engine.AddPhaseHandler(Phase::Input, [&] {
        if (engine.time().frameCount() == 1) seen.push_back("input of frame 1");
    });
    Frames(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"job 0", "job 1", "job 2", "input of frame 1"}));
    EXPECT_EQ(worker.pendingCount(), 0u);
}

TEST_F(WorkerTest, AJobPostedInAFrameIsHandedBackInALaterOne) {
    Worker& worker = Worker::Of(engine);
    int64_t handedIn = -1;
    int64_t posted = -1;
    engine.AddPhaseHandler(Phase::Render, [&] {
        if (posted >= 0) return;
        posted = engine.time().frameCount();
        worker.Post([&]() -> Worker::Done { return [&] { handedIn = engine.time().frameCount(); }; });
    });
    Frames(1);
    ASSERT_TRUE(worker.WaitUntilIdle(10000));
    EXPECT_EQ(handedIn, -1);
    Frames(1);
    EXPECT_EQ(handedIn, posted + 1);
}

TEST_F(WorkerTest, AJobThatThrowsIsOneLineOnTheMainThreadAndTheNextStillRuns) {
    Worker& worker = Worker::Of(engine);
    bool ran = false;
    worker.Post([]() -> Worker::Done { throw std::runtime_error("no room for the pixels"); });
    worker.Post([&]() -> Worker::Done { return [&] { ran = true; }; });
    ASSERT_TRUE(worker.WaitUntilIdle(10000));
    LogCapture log;
    Frames(1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no room for the pixels"));
    EXPECT_TRUE(ran);
}

TEST(WorkerLife, AnEngineGoneWithJobsQueuedDropsThemAndTheirResults) {
    bool handedBack = false;
    {
        Engine engine;
        Worker& worker = Worker::Of(engine);
        for (int i = 0; i < 50; ++i)
            worker.Post([&]() -> Worker::Done { return [&] { handedBack = true; }; });
    }
    EXPECT_FALSE(handedBack);
}

}  // namespace
