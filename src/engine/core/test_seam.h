#pragma once
// A place on the engine's own path where a test steps in: it holds a worker where it opens a file, stands
// a decode still, ends the process right after a save. With no test holding the seam, a pass costs one
// atomic load. A test holds it for the lifetime of what Hold returns, from any thread, while workers pass
// it: a call under way when the hold ends finishes on its own copy of the test's function, so what that
// function captured lives until the call returns.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace engine {

// A seam passes the arguments its place gives; most give none (TestSeam<>).
template <class... Args>
class TestSeam {
public:
    using Fn = std::function<void(Args...)>;

    // A test's hold; it ends as it goes, or at Release. A later hold on the same seam takes it over, and
    // the earlier one's end then leaves the later in place.
    class Held {
    public:
        Held() = default;
        Held(Held&& other) noexcept : seam_(std::exchange(other.seam_, nullptr)), fn_(std::move(other.fn_)) {}
        Held& operator=(Held&& other) noexcept {
            if (this != &other) {
                Release();
                seam_ = std::exchange(other.seam_, nullptr);
                fn_ = std::move(other.fn_);
            }
            return *this;
        }
        ~Held() { Release(); }
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;

        void Release() {
            if (seam_) seam_->Drop(fn_);
            seam_ = nullptr;
            fn_.reset();
        }

    private:
        friend class TestSeam;
        Held(TestSeam* seam, std::shared_ptr<const Fn> fn) : seam_(seam), fn_(std::move(fn)) {}
        TestSeam* seam_ = nullptr;
        std::shared_ptr<const Fn> fn_;
    };

    // Constant-initialised, so a seam in a header is ready before any static constructor passes it.
    constexpr TestSeam() = default;
    TestSeam(const TestSeam&) = delete;
    TestSeam& operator=(const TestSeam&) = delete;

    // The engine's pass.
    void operator()(Args... args) const {
        if (!held_.load(std::memory_order_acquire)) [[likely]]
            return;
        std::shared_ptr<const Fn> fn;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            fn = fn_;
        }
        if (fn) (*fn)(args...);
    }

    [[nodiscard]] Held Hold(Fn fn) {
        auto held = std::make_shared<const Fn>(std::move(fn));
        std::lock_guard<std::mutex> lock(mutex_);
        fn_ = held;
        held_.store(static_cast<bool>(*held), std::memory_order_release);
        return Held(this, std::move(held));
    }
    bool held() const { return held_.load(std::memory_order_acquire); }

private:
    void Drop(const std::shared_ptr<const Fn>& fn) {
        // Released outside the lock: a capture's destructor may pass the seam.
        std::shared_ptr<const Fn> gone;
        std::lock_guard<std::mutex> lock(mutex_);
        if (fn_ != fn) return;
        held_.store(false, std::memory_order_release);
        gone = std::move(fn_);
    }

    std::atomic<bool> held_{false};
    mutable std::mutex mutex_;
    std::shared_ptr<const Fn> fn_;
};

}  // namespace engine
