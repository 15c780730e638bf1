#pragma once
// The engine: owns the scenes, the clock, the delayed calls, the coroutines and the services that
// later layers hang on it (physics, renderer, audio, ...), and runs one frame at a time.
//
// Frame order (Step):
//   1. clock: real time in, scaled and unscaled deltas out
//   2. Phase::Input handlers (window events, pointer dispatch)
//   3. Start of components that have not started
//   4. fixed steps through the accumulator: FixedUpdate, Phase::FixedStep handlers (physics),
//      coroutines waiting for a fixed step
//   5. Update
//   6. delayed calls (scaled, then unscaled), then coroutines waiting for time, frames, conditions,
//      other coroutines or asynchronous operations
//   7. Phase::Animate handlers (tweens, particles, animators)
//   8. LateUpdate
//   9. coroutines waiting for the end of the frame
//  10. deferred destroys, then queued scene loads and unloads
//  11. Phase::Render handlers
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/coroutine.h"
#include "engine/core/event.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/scheduler.h"
#include "engine/core/time.h"

namespace engine {

enum class Phase { Input = 0, FixedStep, Animate, Render, Count };

// Where a handler runs within its phase (lower first, equal orders as they were added): the engine's own
// handlers by name, each at an order of its own, so one placed among them says which it must come before or
// after and none runs where it does by which service was made first. kDefault is left to the game.
struct PhaseOrder {
    static constexpr int kDefault = 0;
    // Phase::Input: this frame's key, pointer and touch events taken in, before anything reads them.
    static constexpr int kInputFrameStart = -1000;
    // Phase::Input: sounds move on after the frame start, before pointer events play their clicks.
    static constexpr int kAudioStep = -900;
    // Phase::Input: answers of web requests handed over, then the UI's pass over this frame's pointer
    // events, then the results of background jobs, all before the game's own input handlers.
    static constexpr int kHttpPoll = -800;
    static constexpr int kUiInput = -700;
    static constexpr int kWorkerDelivery = -600;
    // Phase::Input: finished loads handed over early, so coroutines waiting on one see it this frame.
    static constexpr int kResourcePump = 1000;
    // Phase::FixedStep: the physics step, before the game's own fixed-step handlers.
    static constexpr int kPhysicsStep = -1000;
    // Phase::Animate: the tweens, then the particles, then the animators, which read what the tweens moved.
    static constexpr int kTweens = -200;
    static constexpr int kParticles = -100;
    static constexpr int kAnimators = 10;
    // Phase::Render: UI that follows the world is placed, before the layout pass draws it where it is.
    static constexpr int kUiPlacement = -1100;
    // Phase::Render: the UI's layout pass of the frame.
    static constexpr int kUiLayout = -1000;
    // Phase::Render: interpolated bodies moved to their drawn pose, and back to the stepped one after
    // the frame is drawn, so game code always reads the stepped pose.
    static constexpr int kPhysicsDraw = -900;
    // Phase::Render: the frame drawn, after the UI's layout pass, so the UI drawn is this frame's.
    static constexpr int kRender = -100;
    static constexpr int kPhysicsUndraw = 1000;
};

// Base of the services attached to an engine (physics world, renderer, audio, ...).
class Subsystem {
public:
    virtual ~Subsystem() = default;
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine most recently constructed and still alive.
    static Engine* Current();
    static Engine& Get();

    Time& time() { return time_; }
    const Time& time() const { return time_; }
    SceneManager& scenes() { return *scenes_; }
    Scheduler& scheduler() { return scheduler_; }

    // Runs one frame of realDeltaSeconds of real time.
    void Step(double realDeltaSeconds);

    // --- Objects ---
    // A root of the active scene, or a child of parent.
    Node* CreateNode(std::string name = "", Node* parent = nullptr);
    // Deferred to the end of the frame (or after delay seconds of scaled time). The object keeps
    // working until then and reports isBeingDestroyed(). Nodes take their subtree with them.
    void Destroy(Object* object, float delay = 0.f);
    // At once. Never call it on the component (or an ancestor node of it) that is running now.
    void DestroyImmediate(Object* object);
    // Moves a root node to the kept scene, out of reach of single scene loads.
    void DontDestroyOnLoad(Node* node);
    // An active node by name, or by path "a/b" ("/a/b" from a root), across loaded scenes.
    Node* Find(std::string_view nameOrPath) const;

    // --- Frame hooks for services ---
    EventToken AddPhaseHandler(Phase phase, std::function<void()> fn, int order = PhaseOrder::kDefault);
    void RemovePhaseHandler(EventToken token);
    // The orders of the phase's handlers, in the order they run.
    std::vector<int> PhaseOrders(Phase phase) const;

    // --- Services ---
    template <class T, class... Args>
    T& AddSubsystem(Args&&... args) {
        auto s = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *s;
        subsystems_.push_back(std::move(s));
        ForgetSubsystemSlots();
        return ref;
    }
    // The answer is kept in a slot per type until the list of subsystems changes: the physics world
    // and the input are looked up dozens of times a frame behind a dozen others.
    template <class T>
    T* GetSubsystem() const {
        static const size_t slot = NextSubsystemSlot();
        if (slot < kSubsystemSlots) {
            void* kept = subsystemSlots_[slot].load(std::memory_order_acquire);
            if (kept) return kept == NoSubsystem() ? nullptr : static_cast<T*>(kept);
        }
        T* found = nullptr;
        for (const auto& s : subsystems_)
            if ((found = dynamic_cast<T*>(s.get()))) break;
        if (slot < kSubsystemSlots)
            subsystemSlots_[slot].store(found ? static_cast<void*>(found) : NoSubsystem(),
                                        std::memory_order_release);
        return found;
    }

    // --- Application ---
    void SendFocus(bool focused);
    void SendPause(bool paused);
    void RequestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    // Quit notifications, then every scene unloaded. Safe to call twice; the destructor calls it.
    void Shutdown();
    Event<> quitting;

    // Bumps on every change the UI's layout depends on (Node::WatchLayout); the UI lays out again only
    // when it moved since the last pass.
    uint64_t layoutChanges() const { return layoutChanges_; }
    void NoteLayoutChange() { ++layoutChanges_; }

    size_t liveComponentCount() const { return liveComponents_; }
    size_t coroutineCount() const;

private:
    friend class Node;
    friend class Component;
    friend class SceneManager;

    struct PhaseHandler {
        EventToken token;
        int order;
        std::function<void()> fn;
    };
    enum class RoutinePass { Frame, EndOfFrame, FixedStep };

    void Register(Component* c);
    void Unregister(Component* c);
    void AwakeAndEnable(Component* c);
    void Disable(Component* c, bool stopCoroutines);
    void QueueStart(Component* c);
    void RunStarts();
    void RunPhase(Phase phase);
    void RunFixedSteps();
    void ProcessDestroys();
    void Compact();
    void DestroyNodeNow(Node* node);
    void DestroyComponentNow(Component* component);
    template <class Fn>
    void ForEachRunning(uint8_t pass, Fn fn);
    static constexpr uint8_t kUpdatePass = 1, kFixedUpdatePass = 2, kLateUpdatePass = 4;
    static uint8_t PassesOf(Component& c);

    CoroutineHandle StartRoutine(Component* owner, Coroutine coroutine);
    void StopRoutine(const std::shared_ptr<RoutineState>& state);
    void ResumeRoutines(RoutinePass pass);
    bool RoutineReady(const RoutineState& state, RoutinePass pass) const;
    void Resume(const std::shared_ptr<RoutineState>& state);
    void Finish(RoutineState& state);

    Engine* previous_ = nullptr;
    Time time_;
    Scheduler scheduler_;
    std::unique_ptr<SceneManager> scenes_;
    std::vector<Component*> behaviours_;
    std::vector<uint8_t> passes_;  // per behaviour: the frame passes its class takes part in
    // Per pass (update, fixed update, late update): the places in behaviours_ of the components that
    // take it, in the order they came. Most components take none, so walking them all cost more than
    // the calls.
    std::vector<uint32_t> passLists_[3];
    static size_t PassList(uint8_t pass) {
        return pass == kUpdatePass ? 0 : pass == kFixedUpdatePass ? 1 : 2;
    }
    size_t liveComponents_ = 0;
    bool needsCompaction_ = false;
    std::vector<Weak<Component>> pendingStart_;
    std::vector<Weak<Object>> pendingDestroy_;
    struct DelayedDestroy {
        double due;
        Weak<Object> object;
    };
    std::vector<DelayedDestroy> delayedDestroy_;
    std::vector<std::shared_ptr<RoutineState>> routines_;
    std::vector<PhaseHandler> phases_[static_cast<int>(Phase::Count)];
    EventToken lastPhaseToken_ = 0;
    std::vector<std::unique_ptr<Subsystem>> subsystems_;
    static constexpr size_t kSubsystemSlots = 64;
    static size_t NextSubsystemSlot();
    static void* NoSubsystem();
    void ForgetSubsystemSlots();
    mutable std::atomic<void*> subsystemSlots_[kSubsystemSlots] = {};
    uint64_t layoutChanges_ = 0;
    bool quitRequested_ = false;
    bool shutDown_ = false;
};

}  // namespace engine
