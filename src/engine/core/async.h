#pragma once
// Work that finishes on a later frame (scene loads, resource loads, web requests). Coroutines can
// wait on it; everything else can poll it or subscribe to its completion.
#include <memory>
#include <string>

#include "engine/core/event.h"

namespace engine {

class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;

    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    // False when the operation ended in failure; error() then says why.
    bool succeeded() const { return done_ && error_.empty(); }
    const std::string& error() const { return error_; }
    Event<> completed;

    void SetProgress(float p) { progress_ = p < 0.f ? 0.f : (p > 1.f ? 1.f : p); }
    // Marks the operation done and raises completed once; later calls do nothing.
    void Complete() {
        if (done_) return;
        done_ = true;
        progress_ = 1.f;
        completed.Raise();
    }
    void Fail(std::string error) {
        if (done_) return;
        error_ = error.empty() ? std::string("failed") : std::move(error);
        Complete();
    }

private:
    std::string error_;
    float progress_ = 0.f;
    bool done_ = false;
};

using AsyncOperationPtr = std::shared_ptr<AsyncOperation>;

}  // namespace engine
