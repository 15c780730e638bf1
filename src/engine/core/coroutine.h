#pragma once
// Resumable sequences on C++20 coroutines. A coroutine function returns engine::Coroutine and is
// started by a component (Component::StartCoroutine), which owns it: it stops when the owner is
// destroyed or its node is deactivated. It runs at once up to its first wait.
//
//   engine::Coroutine Racer::Attack() {
//       co_await engine::WaitForSeconds(0.3f);      // scaled time: stands still at time scale 0
//       co_await engine::WaitForSecondsRealtime(1);  // unscaled time
//       co_await engine::NextFrame();
//       co_await engine::WaitUntil([this] { return ready; });
//       co_await request;                           // any AsyncOperationPtr
//       co_await StartCoroutine(Other());           // another sequence
//   }
//
// Captures: a member coroutine keeps `this`, which is safe because it dies with its owner. A lambda
// coroutine must not capture locals by reference.
#include <coroutine>
#include <functional>
#include <memory>
#include <utility>

#include "engine/core/async.h"
#include "engine/core/object.h"

namespace engine {

class Component;
class Engine;
struct RoutineState;

struct Wait {
    enum class Kind {
        None,
        NextFrame,
        EndOfFrame,
        FixedStep,
        Seconds,
        SecondsRealtime,
        Until,
        Routine,
        Async
    };
    Kind kind = Kind::None;
    double until = 0;                       // Seconds / SecondsRealtime: clock value to reach
    int64_t afterFrame = 0;                 // NextFrame / Until: first frame it may resume in
    std::function<bool()> predicate;        // Until: resume when true
    std::shared_ptr<RoutineState> routine;  // Routine: resume when done
    AsyncOperationPtr operation;            // Async: resume when done
};

class Coroutine {
public:
    struct promise_type {
        RoutineState* state = nullptr;
        Wait wait;

        Coroutine get_return_object() {
            return Coroutine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Coroutine() = default;
    explicit Coroutine(Handle h) : handle_(h) {}
    Coroutine(Coroutine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Coroutine& operator=(Coroutine&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~Coroutine() { Reset(); }

    // Hands the frame over to whoever runs it.
    Handle Release() { return std::exchange(handle_, {}); }
    bool valid() const { return static_cast<bool>(handle_); }

    // co_await on a not-yet-started coroutine starts it under the same owner and waits for it.
    bool await_ready() const noexcept { return false; }
    void await_suspend(Handle waiting);
    void await_resume() const noexcept {}

private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// The running state of a started coroutine, shared by the runner and every handle to it.
struct RoutineState {
    Coroutine::Handle handle;
    Weak<Component> owner;
    Engine* engine = nullptr;
    bool done = false;     // finished, or stopped
    bool running = false;  // inside a resume right now
    bool stopRequested = false;
};

// What StartCoroutine returns: lets the caller stop the sequence or wait for it.
class CoroutineHandle {
public:
    CoroutineHandle() = default;
    explicit CoroutineHandle(std::shared_ptr<RoutineState> s) : state_(std::move(s)) {}
    bool valid() const { return static_cast<bool>(state_); }
    bool isDone() const { return !state_ || state_->done; }
    const std::shared_ptr<RoutineState>& state() const { return state_; }
    bool operator==(const CoroutineHandle& o) const { return state_ == o.state_; }

    bool await_ready() const noexcept { return isDone(); }
    void await_suspend(Coroutine::Handle waiting) const {
        waiting.promise().wait = Wait{Wait::Kind::Routine, 0, 0, {}, state_, {}};
    }
    void await_resume() const noexcept {}

private:
    std::shared_ptr<RoutineState> state_;
};

namespace detail {
// Reads the engine clock for the awaitables without pulling in engine.h.
double ScaledNow(const RoutineState* state);
double RealNow(const RoutineState* state);
int64_t FrameNow(const RoutineState* state);
}  // namespace detail

struct WaitForSeconds {
    explicit WaitForSeconds(double seconds) : seconds_(seconds) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Coroutine::Handle h) const {
        auto& p = h.promise();
        p.wait = Wait{Wait::Kind::Seconds, detail::ScaledNow(p.state) + seconds_, 0, {}, {}, {}};
    }
    void await_resume() const noexcept {}
    double seconds_;
};

struct WaitForSecondsRealtime {
    explicit WaitForSecondsRealtime(double seconds) : seconds_(seconds) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Coroutine::Handle h) const {
        auto& p = h.promise();
        p.wait = Wait{Wait::Kind::SecondsRealtime, detail::RealNow(p.state) + seconds_, 0, {}, {}, {}};
    }
    void await_resume() const noexcept {}
    double seconds_;
};

// Resumes in the next frame's coroutine pass.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Coroutine::Handle h) const {
        auto& p = h.promise();
        p.wait = Wait{Wait::Kind::NextFrame, 0, detail::FrameNow(p.state) + 1, {}, {}, {}};
    }
    void await_resume() const noexcept {}
};

// Resumes at the end of this frame, after the after-frame updates.
struct WaitForEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Coroutine::Handle h) const {
        h.promise().wait = Wait{Wait::Kind::EndOfFrame, 0, 0, {}, {}, {}};
    }
    void await_resume() const noexcept {}
};

// Resumes after the next fixed step.
struct WaitForFixedUpdate {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Coroutine::Handle h) const {
        h.promise().wait = Wait{Wait::Kind::FixedStep, 0, 0, {}, {}, {}};
    }
    void await_resume() const noexcept {}
};

// Checked once per frame from the next frame on.
struct WaitUntil {
    explicit WaitUntil(std::function<bool()> predicate) : predicate_(std::move(predicate)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Coroutine::Handle h) {
        auto& p = h.promise();
        p.wait = Wait{Wait::Kind::Until, 0, detail::FrameNow(p.state) + 1, std::move(predicate_), {}, {}};
    }
    void await_resume() const noexcept {}
    std::function<bool()> predicate_;
};

inline WaitUntil WaitWhile(std::function<bool()> predicate) {
    return WaitUntil([p = std::move(predicate)] { return !p(); });
}

// co_await on an asynchronous operation.
struct AwaitOperation {
    AsyncOperationPtr op;
    bool await_ready() const noexcept { return !op || op->isDone(); }
    void await_suspend(Coroutine::Handle h) const {
        h.promise().wait = Wait{Wait::Kind::Async, 0, 0, {}, {}, op};
    }
    void await_resume() const noexcept {}
};

template <class T>
requires std::is_base_of_v<AsyncOperation, T> AwaitOperation operator co_await(const std::shared_ptr<T>& op) {
    return AwaitOperation{op};
}

}  // namespace engine
