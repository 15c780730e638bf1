#pragma once
// Behaviour attached to a node. Lifecycle, in order: Awake (when added to an active node, or when
// the node first becomes active), OnEnable, Start (before the first update), then every frame
// FixedUpdate (per fixed step), Update and LateUpdate while enabled and active; OnDisable when
// disabled or deactivated; OnDestroy last.
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/coroutine.h"
#include "engine/core/object.h"
#include "engine/core/scheduler.h"

namespace engine {

class Node;
class Transform;
class Engine;

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    Node* node() const { return node_; }
    Transform& transform() const;
    Engine& engine() const;
    const std::string& name() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    // --- Delayed calls by method name ---
    // Methods are registered by name (usually in the constructor or Awake) and called later.
    void RegisterMethod(const std::string& name, std::function<void()> fn);
    template <class T>
    void RegisterMethod(const std::string& name, void (T::*method)()) {
        T* self = static_cast<T*>(this);
        RegisterMethod(name, [self, method] { (self->*method)(); });
    }
    bool HasMethod(const std::string& name) const { return methods_.count(name) != 0; }
    // Scaled game time: stands still at time scale 0.
    void Invoke(const std::string& method, float delay) { Schedule(method, delay, 0, TimeBase::Scaled); }
    void InvokeRepeating(const std::string& method, float delay, float rate) {
        Schedule(method, delay, rate, TimeBase::Scaled);
    }
    // Unscaled time: for steps that must go on while the game is frozen.
    void InvokeUnscaled(const std::string& method, float delay) {
        Schedule(method, delay, 0, TimeBase::Unscaled);
    }
    void InvokeRepeatingUnscaled(const std::string& method, float delay, float rate) {
        Schedule(method, delay, rate, TimeBase::Unscaled);
    }
    void CancelInvoke();
    void CancelInvoke(const std::string& method);
    bool IsInvoking() const { return !invokes_.empty(); }
    bool IsInvoking(const std::string& method) const;

    // --- Coroutines ---
    // Starts the sequence and runs it up to its first wait. Refused (empty handle) when the node
    // is inactive or the component is being destroyed.
    CoroutineHandle StartCoroutine(Coroutine coroutine);
    void StopCoroutine(const CoroutineHandle& handle);
    void StopAllCoroutines();
    size_t runningCoroutineCount() const;

    // Shortcuts to the node's components.
    template <class T>
    T* GetComponent() const;

    // Application notifications, sent to every component.
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDestroy() {}

private:
    friend class Node;
    friend class Engine;
    friend class Scheduler;

    void Schedule(const std::string& method, double delay, double rate, TimeBase base);
    // Returns false when the call was cancelled meanwhile; erases one-shot calls.
    bool TakeInvoke(uint64_t id, std::string& method, bool& repeating);
    void CallMethod(const std::string& method);

    Node* node_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool onEnableCalled_ = false;  // between OnEnable and OnDisable
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyCalled_ = false;
    size_t engineIndex_ = SIZE_MAX;  // slot in the engine's update list

    std::unordered_map<std::string, std::function<void()>> methods_;
    std::vector<Scheduler::Pending> invokes_;
    std::vector<std::shared_ptr<RoutineState>> routines_;
};

}  // namespace engine
