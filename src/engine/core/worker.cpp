/*
 * Runs queued jobs one at a time on a background thread and hands what they return back to the
 * main thread. Post fills jobs_, Run takes from it and fills results_, and Deliver, called in the
 * input phase, empties that. One mutex guards both queues and the two flags; it is let go while a
 * job or a result runs, so a result may itself call Post.
 */
#include "engine/core/worker.h"

#include <chrono>
#include <exception>
#include <string>

#include "engine/core/log.h"

namespace engine {

Worker::Worker(Engine& engine) : engine_(engine) {
    deliverToken_ = engine_.AddPhaseHandler(
        Phase::Input, [this] { Deliver(); }, PhaseOrder::kWorkerDelivery);
    thread_ = std::thread([this] { Run(); });
}

Worker::~Worker() {
    engine_.RemovePhaseHandler(deliverToken_);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    thread_.join();
}

Worker& Worker::Of(Engine& engine) {
    if (Worker* worker = engine.GetSubsystem<Worker>()) return *worker;
    return engine.AddSubsystem<Worker>(engine);
}

void Worker::Post(Job job) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back({std::move(job), engine_.time().frameCount()});
    }
    wake_.notify_one();
}

bool Worker::WaitUntilIdle(int timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The job under way has already left jobs_, so an empty queue alone doesn't mean idle.
    return idle_.wait_for(lock, std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs),
                          [this] { return jobs_.empty() && !busy_; });
}

size_t Worker::pendingCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return jobs_.size() + results_.size() + (busy_ ? 1 : 0);
}

void Worker::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (stopping_) return;
        Queued<Job> job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        lock.unlock();
        Done done;
        try {
            done = job.fn();
        } catch (const std::exception& e) {
            // Out of memory, most likely: the owner hears nothing and goes on without the result. The
            // line is logged on the main thread, where the log lives.
            done = [why = std::string(e.what())] {
                LOG_ERROR("worker") << "a background job failed: " << why;
            };
        }
        lock.lock();
        // A job with nothing to hand back may return an empty function, which is dropped here.
        if (done) results_.push_back({std::move(done), job.frame});
        busy_ = false;
        if (jobs_.empty()) idle_.notify_all();
    }
}

void Worker::Deliver() {
    const int64_t frame = engine_.time().frameCount();
    for (;;) {
        Done done;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // A result from a job queued in frame 7 waits while the count is 7 and goes out from 8
            // on. One thread keeps the results in queue order, so nothing behind the front is due
            // earlier.
            if (results_.empty() || results_.front().frame >= frame) return;
            done = std::move(results_.front().fn);
            results_.pop_front();
        }
        done();
    }
}

}  // namespace engine
