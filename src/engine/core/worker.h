#pragma once
// One thread of the engine's own for work too slow for a frame (pictures from outside, decoded).
// A job runs there and hands back what is to happen on the main thread; that runs in the engine's
// input phase, in the order the jobs were queued, and never in the frame that queued them. A job
// must reach nothing of the main thread's: it gets its input by value, and what it hands back
// checks that its owner is still alive.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "engine/core/engine.h"

namespace engine {

class Worker : public Subsystem {
public:
    using Done = std::function<void()>;
    using Job = std::function<Done()>;

    explicit Worker(Engine& engine);
    // Drops the jobs not begun and waits for the one under way; nothing more is handed back.
    ~Worker() override;
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    void Post(Job job);
    // Blocks for up to timeoutMs until every job queued has run; false when one is still out. What they
    // hand back still comes in the next frame's input phase, so a loop that waits before each frame
    // sees every result on the same frame, however slow the machine.
    bool WaitUntilIdle(int timeoutMs);
    // Jobs queued or under way, and results not yet handed back.
    size_t pendingCount() const;

    // The engine's worker, made on first use.
    static Worker& Of(Engine& engine);

private:
    void Run();
    void Deliver();

    // Each with the frame it was queued in.
    template <class T>
    struct Queued {
        T fn;
        int64_t frame;
    };

    Engine& engine_;
    EventToken deliverToken_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<Queued<Job>> jobs_;
    std::deque<Queued<Done>> results_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace engine
