#pragma once
// One running animation of a value: a delay, then `duration` seconds per loop on scaled or unscaled
// time, eased. The start value is read at the first update after the delay, not when the tween is
// made. Tweens bound to a node die with it (and with a Destroy request on it), callbacks and all.
#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "engine/core/node.h"
#include "engine/core/object.h"
#include "engine/tween/ease.h"

namespace engine {

enum class LoopType { Restart, Yoyo, Incremental };

// A text or an object pointer that names tweens for killing, pausing and completing.
class TweenId {
public:
    TweenId() = default;
    TweenId(std::string text) : value_(std::move(text)) {}
    TweenId(const char* text) : value_(std::string(text ? text : "")) {}
    TweenId(const void* object) : value_(object) {}
    bool empty() const { return std::holds_alternative<std::monostate>(value_); }
    // The object, for an id that is one.
    const void* object() const {
        auto* p = std::get_if<const void*>(&value_);
        return p ? *p : nullptr;
    }
    bool operator==(const TweenId& other) const = default;

private:
    std::variant<std::monostate, std::string, const void*> value_;
};

class Tween {
public:
    explicit Tween(float duration) : duration_(duration > 0.f ? duration : 0.f) {}
    virtual ~Tween() = default;
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    // Advances by dt seconds of its own clock; false once it is over.
    bool Update(float dt);
    // Jumps to the end value (of the last loop; of the current one for endless loops) and completes.
    void Complete();
    void Kill() { killed_ = true; }

    bool isActive() const { return !killed_; }
    bool isPlaying() const { return !killed_ && !paused; }
    bool isStarted() const { return started_; }
    bool isComplete() const { return completed_; }
    float duration() const { return duration_; }
    // Seconds played since the delay ended.
    double elapsed() const { return elapsed_; }
    int completedLoops() const { return loop_; }

    // Settings (the handle forwards to these).
    Ease ease = Ease::OutQuad;  // the default for every tween that sets none
    float delay = 0.f;
    int loops = 1;  // -1: endless
    LoopType loopType = LoopType::Restart;
    bool unscaled = false;
    bool relative = false;
    bool from = false;
    bool paused = false;
    TweenId id;
    const void* target = nullptr;
    std::function<void()> onStart, onUpdate, onComplete;

    void SetLink(Node* node) {
        link_ = Weak<Node>(node);
        linkRaw_ = node;
        linked_ = node != nullptr;
    }
    const void* linkedNode() const { return linkRaw_; }
    bool linkAlive() const { return !linked_ || (link_ && !link_->isBeingDestroyed()); }

protected:
    // Reads the start value and works out the end one.
    virtual void Begin() = 0;
    // Sets the value at eased progress p (0 start, 1 end; may overshoot).
    virtual void Apply(float p) = 0;
    // Incremental loops: the next loop starts where this one ended.
    virtual void NextLoop() {}

private:
    void ApplyAt(int loop, double local);
    bool Call(const std::function<void()>& fn);

    float duration_;
    double delayElapsed_ = 0;
    double elapsed_ = 0;
    int loop_ = 0;
    bool started_ = false;
    bool completed_ = false;
    bool killed_ = false;
    bool linked_ = false;
    Weak<Node> link_;
    const void* linkRaw_ = nullptr;
};

// What the tween functions hand out: a checked reference that does nothing once its tween is over,
// so keeping one past the end is harmless.
class TweenHandle {
public:
    TweenHandle() = default;
    explicit TweenHandle(std::weak_ptr<Tween> tween) : tween_(std::move(tween)) {}

    TweenHandle& SetEase(Ease ease);
    TweenHandle& SetDelay(float seconds);
    // loops < 0: endless; 0 counts as 1.
    TweenHandle& SetLoops(int loops, LoopType type = LoopType::Restart);
    // Unscaled tweens go on while the time scale is 0 (UI, pause, slow motion).
    TweenHandle& SetUnscaled(bool unscaled = true);
    TweenHandle& SetId(TweenId id);
    TweenHandle& SetTarget(const void* target);
    // Dies with the node.
    TweenHandle& SetLink(Node* node);
    // The end value is an offset from the start value.
    TweenHandle& SetRelative(bool relative = true);
    // Plays from the given value to the current one.
    TweenHandle& From();
    TweenHandle& OnStart(std::function<void()> fn);
    TweenHandle& OnUpdate(std::function<void()> fn);
    TweenHandle& OnComplete(std::function<void()> fn);

    // Stops it; with complete, it first jumps to its end and runs its completion.
    void Kill(bool complete = false);
    void Complete() { Kill(true); }
    void Pause();
    void Play();

    bool isActive() const;
    bool isPlaying() const;
    bool isStarted() const;
    double elapsed() const;
    Tween* get() const;
    explicit operator bool() const { return isActive(); }

private:
    std::weak_ptr<Tween> tween_;
};

}  // namespace engine
