/*
 * Runs the frame loop and the lifecycle of nodes, components and coroutines. Components sit in
 * behaviours_, and passLists_ holds indexes into it, so a destroyed component leaves a null hole
 * that Compact closes once the frame's walks are over. Callbacks may create, destroy, enable or
 * stop objects in the middle of a loop, so loops go by index or over a swapped-out batch, and Weak
 * references tell whether an object survived a call. Destroy marks and queues, ProcessDestroys
 * passes the queue to DestroyImmediate, and coroutine frames end in Finish. Nothing here locks
 * these lists, so they must be used from one thread.
 */
#include "engine/core/engine.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace engine {

namespace {
// One value per thread: an engine made on one thread is not what Current() returns on another.
thread_local Engine* gCurrent = nullptr;
// Tolerance in seconds for comparing summed times. Without it a sum that rounding left just short
// of its due time would wait a whole further frame or step.
constexpr double kSlack = 1e-9;
}  // namespace

// previous_ remembers the engine that was current, so engines can nest. The SceneManager is built
// while gCurrent still names that older engine and before the members declared after scenes_
// exist, so its constructor must not use either through this pointer.
Engine::Engine() : previous_(gCurrent), scenes_(std::make_unique<SceneManager>(this)) {
    gCurrent = this;
}

Engine::~Engine() {
    // Runs first, while the subsystems still exist, because quit, disable and destroy callbacks
    // may look them up.
    Shutdown();
    // Suspended frames are destroyed before the subsystems, as destructors of their locals may
    // still use a service.
    for (auto& r : routines_)
        if (!r->done) Finish(*r);
    routines_.clear();
    // Each leaves the list before its destructor runs, and no slot keeps it.
    while (!subsystems_.empty()) {
        // Newest first, so a service goes before the older ones it may have been built on.
        std::unique_ptr<Subsystem> last = std::move(subsystems_.back());
        subsystems_.pop_back();
        ForgetSubsystemSlots();
        last.reset();
    }
    if (gCurrent == this) gCurrent = previous_;
}

// Hands out one number per type, as GetSubsystem keeps it in a function static. The count is
// shared by all engines in the process; a type numbered 64 or higher gets no slot and has the list
// searched on each lookup.
size_t Engine::NextSubsystemSlot() {
    static std::atomic<size_t> next{0};
    return next.fetch_add(1);
}

// The address of a private static marks a type that was looked up and not found. A null slot means
// not looked up yet, so the two must stay distinct or a missing service would be searched for
// again each time.
void* Engine::NoSubsystem() {
    static char none;
    return &none;
}

// Must follow each change of subsystems_: an added service may turn a kept "not found" stale, and
// a removed one would leave a dangling pointer.
void Engine::ForgetSubsystemSlots() {
    for (auto& slot : subsystemSlots_)
        slot.store(nullptr, std::memory_order_release);
}

Engine* Engine::Current() {
    return gCurrent;
}

Engine& Engine::Get() {
    // Needs a living engine on this thread; where there may be none, test Current() for null
    // instead.
    return *gCurrent;
}

// ---------------------------------------------------------------------------------------------
// Frame

// The frame passes a component's class overrides. Calling the empty base versions of the others
// cost a cache miss per component and pass, on a track of well over a thousand components. Where
// the compiler cannot tell, every component takes every pass.
uint8_t Engine::PassesOf(Component& c) {
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
    using Call = void (*)(Component*);
    // Supplies the addresses of the base versions. GCC's conversion of a bound member pointer
    // resolves the virtual call to the function that would really run, so comparing addresses
    // shows whether a class overrides it.
    static Component plain;
    static const Call update = reinterpret_cast<Call>(plain.*(&Component::Update));
    static const Call fixed = reinterpret_cast<Call>(plain.*(&Component::FixedUpdate));
    static const Call late = reinterpret_cast<Call>(plain.*(&Component::LateUpdate));
    uint8_t passes = 0;
    // The component must be fully constructed by now, or its virtual functions still resolve to a
    // base class. A class overriding Update and LateUpdate gets 1 | 4 = 5.
    if (reinterpret_cast<Call>(c.*(&Component::Update)) != update) passes |= kUpdatePass;
    if (reinterpret_cast<Call>(c.*(&Component::FixedUpdate)) != fixed) passes |= kFixedUpdatePass;
    if (reinterpret_cast<Call>(c.*(&Component::LateUpdate)) != late) passes |= kLateUpdatePass;
    return passes;
#pragma GCC diagnostic pop
#else
    (void)c;
    return kUpdatePass | kFixedUpdatePass | kLateUpdatePass;
#endif
}

void Engine::Step(double realDeltaSeconds) {
    if (realDeltaSeconds < 0) realDeltaSeconds = 0;
    Time& t = time_;
    ++t.frameCount_;
    // Takes the full delta, while the other clocks take the capped one. With a maximum of 0.1, a
    // stall of 5 seconds moves realtime_ by 5 and unscaledTime_ by 0.1.
    t.realtime_ += realDeltaSeconds;
    t.unscaledDeltaTime_ = static_cast<float>(std::min<double>(realDeltaSeconds, t.maximumDeltaTime_));
    t.unscaledTime_ += t.unscaledDeltaTime_;
    t.deltaTime_ = t.unscaledDeltaTime_ * t.timeScale_;
    t.time_ += t.deltaTime_;

    RunPhase(Phase::Input);
    // ForEachRunning skips components that have not started, so starting them here gives those
    // enabled since the last frame, or by an Input handler, their first updates in this frame.
    RunStarts();
    RunFixedSteps();
    RunStarts();

    ForEachRunning(kUpdatePass, [](Component* c) { c->Update(); });
    scheduler_.Run(t.time_, t.unscaledTime_);
    ResumeRoutines(RoutinePass::Frame);
    RunPhase(Phase::Animate);
    ForEachRunning(kLateUpdatePass, [](Component* c) { c->LateUpdate(); });
    ResumeRoutines(RoutinePass::EndOfFrame);

    ProcessDestroys();
    scenes_->ProcessPending();
    // Scene changes can run callbacks that call Destroy; this second pass takes those objects
    // before the frame is drawn.
    ProcessDestroys();
    // Comes after this frame's walks over behaviours_ and routines_, because closing holes shifts
    // the indexes those walks rely on.
    Compact();

    RunPhase(Phase::Render);
}

void Engine::RunFixedSteps() {
    Time& t = time_;
    t.accumulator_ += t.deltaTime_;
    int steps = 0;
    // With a step of 0.02 and 0.05 accumulated, two steps run and 0.01 carries over. With at most
    // 5 steps and 0.13 accumulated, five run, 0.03 is left, and the remainder below cuts that to
    // 0.01. A time scale of zero adds nothing, so no new steps come due.
    while (t.accumulator_ + kSlack >= t.fixedDeltaTime_ && steps < t.maxFixedSteps_) {
        t.accumulator_ -= t.fixedDeltaTime_;
        t.fixedTime_ += t.fixedDeltaTime_;
        t.inFixedStep_ = true;
        ForEachRunning(kFixedUpdatePass, [](Component* c) { c->FixedUpdate(); });
        RunPhase(Phase::FixedStep);
        ResumeRoutines(RoutinePass::FixedStep);
        t.inFixedStep_ = false;
        // Lets a component enabled during this step take part in the next step of the same frame.
        RunStarts();
        ++steps;
    }
    // A frame that would need more steps than allowed drops the rest instead of snowballing.
    if (t.accumulator_ >= t.fixedDeltaTime_)
        t.accumulator_ = std::fmod(t.accumulator_, double(t.fixedDeltaTime_));
}

template <class Fn>
void Engine::ForEachRunning(uint8_t pass, Fn fn) {
    // Components added during the pass wait for the next frame.
    const std::vector<uint32_t>& list = passLists_[PassList(pass)];
    // Walking by index survives a reallocation when a callback registers components. The second
    // bound in the loop covers a list that became shorter meanwhile, as when a callback steps the
    // engine and it compacts.
    const size_t count = list.size();
    for (size_t k = 0; k < count && k < list.size(); ++k) {
        // Null when the component was destroyed since the last Compact.
        Component* c = behaviours_[list[k]];
        if (c && c->started_ && c->onEnableCalled_) fn(c);
    }
}

void Engine::RunPhase(Phase phase) {
    auto& list = phases_[static_cast<int>(phase)];
    if (list.empty()) return;
    // Handlers may add or remove handlers: added ones wait for the next pass, removed ones are not
    // called again (their owner may be gone). The copy is taken into a buffer kept from the last
    // pass (one per depth, as a handler may step the engine), so a pass allocates nothing.
    static thread_local std::vector<std::vector<PhaseHandler>> buffers;
    // Shared by all engines on this thread, so a handler that steps another engine also gets a
    // buffer of its own.
    static thread_local size_t depth = 0;
    if (buffers.size() <= depth) buffers.resize(depth + 1);
    // Moved out rather than referenced, because a nested RunPhase may resize buffers and move its
    // elements.
    std::vector<PhaseHandler> snapshot = std::move(buffers[depth]);
    snapshot.assign(list.begin(), list.end());
    ++depth;
    // A destructor does the cleanup so that depth and the buffer are restored even when a handler
    // throws. Clearing also frees whatever the copied functions hold.
    struct Return {
        std::vector<PhaseHandler>& snapshot;
        ~Return() {
            --depth;
            snapshot.clear();
            buffers[depth] = std::move(snapshot);
        }
    } giveBack{snapshot};
    for (auto& h : snapshot) {
        // Looks in the live list by token, since positions may have shifted. If A of A, B, C
        // removes B and adds D, this pass still calls C, skips B and leaves D for the next.
        bool present =
            std::any_of(list.begin(), list.end(), [&](const PhaseHandler& p) { return p.token == h.token; });
        if (present) h.fn();
    }
}

EventToken Engine::AddPhaseHandler(Phase phase, std::function<void()> fn, int order) {
    auto& list = phases_[static_cast<int>(phase)];
    // Counts across all phases, so a token alone identifies a handler and RemovePhaseHandler needs
    // no phase. The first token is 1.
    EventToken token = ++lastPhaseToken_;
    // Finds the first handler with a greater order, which puts equal orders in the order they were
    // added: a new 0 among -100, 0, 10 goes right before the 10.
    auto it = std::upper_bound(list.begin(), list.end(), order,
                               [](int o, const PhaseHandler& h) { return o < h.order; });
    list.insert(it, PhaseHandler{token, order, std::move(fn)});
    return token;
}

void Engine::RemovePhaseHandler(EventToken token) {
    for (auto& list : phases_)
        std::erase_if(list, [token](const PhaseHandler& h) { return h.token == token; });
}

std::vector<int> Engine::PhaseOrders(Phase phase) const {
    std::vector<int> orders;
    for (const PhaseHandler& h : phases_[static_cast<int>(phase)])
        orders.push_back(h.order);
    return orders;
}

// ---------------------------------------------------------------------------------------------
// Lifecycle

void Engine::Register(Component* c) {
    // Must equal the place the pointer takes in behaviours_ below; Unregister finds the component
    // by it.
    c->engineIndex_ = behaviours_.size();
    const uint8_t passes = PassesOf(*c);
    for (uint8_t pass : {kUpdatePass, kFixedUpdatePass, kLateUpdatePass})
        if (passes & pass) passLists_[PassList(pass)].push_back(static_cast<uint32_t>(behaviours_.size()));
    behaviours_.push_back(c);
    // Kept parallel to behaviours_, so Compact can rebuild the pass lists without asking PassesOf
    // again.
    passes_.push_back(passes);
    ++liveComponents_;
}

// Leaves a hole instead of erasing, which keeps running walks and the indexes in passLists_ valid.
// SIZE_MAX marks a component as not registered, so a second call does not lower the count twice.
void Engine::Unregister(Component* c) {
    if (c->engineIndex_ == SIZE_MAX) return;
    if (c->engineIndex_ < behaviours_.size() && behaviours_[c->engineIndex_] == c) {
        behaviours_[c->engineIndex_] = nullptr;
        needsCompaction_ = true;
    }
    c->engineIndex_ = SIZE_MAX;
    --liveComponents_;
}

void Engine::AwakeAndEnable(Component* c) {
    // Awake and OnEnable may destroy the component, so c must not be touched after either without
    // asking this.
    Weak<Component> alive(c);
    if (!c->awoken_) {
        // Set before the call, so an Awake that leads back here does not run twice.
        c->awoken_ = true;
        c->Awake();
        if (!alive) return;
    }
    if (c->enabled_ && !c->onEnableCalled_ && c->node_->activeInHierarchy() && !c->destroyCalled_) {
        c->node_->NoteLayoutChange();  // a graphic, canvas or grid of a UI node starts counting
        // Set before OnEnable, so that a Disable from inside it still sends the matching
        // OnDisable.
        c->onEnableCalled_ = true;
        c->OnEnable();
        if (!alive) return;
        QueueStart(c);
    }
}

void Engine::Disable(Component* c, bool stopCoroutines) {
    // OnDisable goes out only to answer an earlier OnEnable; coroutines are stopped below whether
    // or not the component was enabled.
    if (c->onEnableCalled_) {
        c->node_->NoteLayoutChange();
        c->onEnableCalled_ = false;
        c->OnDisable();
    }
    if (stopCoroutines) c->StopAllCoroutines();
}

void Engine::QueueStart(Component* c) {
    // Keeps a component from being queued twice, and from being queued again after Start when it
    // is disabled and enabled later.
    if (c->started_ || c->startQueued_) return;
    c->startQueued_ = true;
    pendingStart_.emplace_back(c);
}

void Engine::RunStarts() {
    // Starts may enable further components; keep going until none are left.
    for (int guard = 0; !pendingStart_.empty() && guard < 64; ++guard) {
        // Swapped out because a Start may append to pendingStart_ while the batch is walked. After
        // 64 rounds anything left stays queued for the next call, so components that keep creating
        // others cannot hang the frame.
        std::vector<Weak<Component>> batch;
        batch.swap(pendingStart_);
        for (auto& w : batch) {
            Component* c = w.get();
            if (!c) continue;
            c->startQueued_ = false;
            // A component disabled before its turn drops out here; AwakeAndEnable queues it again
            // when it is next enabled.
            if (c->started_ || !c->onEnableCalled_) continue;
            c->started_ = true;
            c->Start();
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Objects

Node* Engine::CreateNode(std::string name, Node* parent) {
    // A parent from another engine is refused with an error, and the node becomes a root of this
    // engine instead.
    if (parent && &parent->engine() != this) {
        LOG_ERROR("engine") << "parent of '" << name << "' belongs to another engine";
        parent = nullptr;
    }
    auto owned = std::unique_ptr<Node>(new Node(this, std::move(name)));
    // The parent's children_ or the scene's roots_ takes ownership below, so the caller gets a
    // plain pointer it must not delete.
    Node* n = owned.get();
    if (parent) {
        if (parent->layoutWatched_) NoteLayoutChange();
        n->scene_ = parent->scene_;
        n->parent_ = parent;
        n->activeInHierarchy_ = parent->activeInHierarchy_;
        parent->children_.push_back(std::move(owned));
    } else {
        Scene* scene = scenes_->activeScene();
        // With no active scene the root goes to the kept scene.
        if (!scene) scene = scenes_->keptScene();
        n->scene_ = scene;
        scene->roots_.push_back(std::move(owned));
    }
    return n;
}

void Engine::Destroy(Object* object, float delay) {
    if (!object || !object->life()->alive) return;
    if (delay > 0.f) {
        // The object is not marked yet, and a later Destroy without delay can still overtake this
        // one. At time 12 with a delay of 1.5 it comes due at 13.5.
        delayedDestroy_.push_back(DelayedDestroy{time_.time_ + delay, Weak<Object>(object)});
        return;
    }
    // Also stops a second request for something inside a subtree that is already queued through
    // its root.
    if (object->isBeingDestroyed()) return;
    object->MarkBeingDestroyed();
    if (auto* n = dynamic_cast<Node*>(object)) {
        // The whole subtree reports being destroyed from now on.
        std::vector<Node*> stack{n};
        while (!stack.empty()) {
            Node* cur = stack.back();
            stack.pop_back();
            cur->MarkBeingDestroyed();
            for (auto& c : cur->components_)
                c->MarkBeingDestroyed();
            for (auto& ch : cur->children_)
                stack.push_back(ch.get());
        }
    }
    // Only the object itself is queued; DestroyNodeNow collects the subtree when its turn comes.
    pendingDestroy_.emplace_back(object);
}

void Engine::DestroyImmediate(Object* object) {
    if (!object || !object->life()->alive) return;
    if (auto* n = dynamic_cast<Node*>(object))
        DestroyNodeNow(n);
    else if (auto* c = dynamic_cast<Component*>(object))
        DestroyComponentNow(c);
}

// Sends OnDisable, then OnDestroy, then unregisters and frees. Both callbacks may free the
// component themselves, hence the checks of alive in between.
void Engine::DestroyComponentNow(Component* c) {
    if (c->destroyCalled_) return;
    Weak<Component> alive(c);
    c->MarkBeingDestroyed();
    Disable(c, true);
    c->CancelInvoke();
    if (!alive) return;
    c->destroyCalled_ = true;
    // A component that never had Awake gets no OnDestroy.
    if (c->awoken_) c->OnDestroy();
    if (!alive) return;
    // Again, because OnDestroy may have started new coroutines.
    c->StopAllCoroutines();
    Node* n = c->node_;
    // Before the erase below, which frees the component and would leave a dangling pointer in
    // behaviours_.
    Unregister(c);
    c->MarkDead();
    auto it = std::find_if(n->components_.begin(), n->components_.end(),
                           [c](const auto& p) { return p.get() == c; });
    if (it != n->components_.end()) n->components_.erase(it);
}

// Disables the components of the whole subtree before the first OnDestroy, so a component being
// destroyed does not find others of the subtree still running.
void Engine::DestroyNodeNow(Node* node) {
    Weak<Node> stillThere(node);
    std::vector<Node*> nodes;
    std::vector<Node*> stack{node};
    while (!stack.empty()) {
        Node* cur = stack.back();
        stack.pop_back();
        nodes.push_back(cur);
        cur->MarkBeingDestroyed();
        // Pushed in reverse so that children pop in their own order: root R with children A and B,
        // where A has child A1, gives R, A, A1, B.
        for (auto it = cur->children_.rbegin(); it != cur->children_.rend(); ++it)
            stack.push_back(it->get());
    }
    std::vector<Component*> comps;
    for (Node* n : nodes)
        for (auto& c : n->components_)
            if (!c->destroyCalled_) {
                c->MarkBeingDestroyed();
                comps.push_back(c.get());
            }
    // A callback may free components further on in the list, so each is checked before it is used.
    std::vector<Weak<Component>> alive(comps.begin(), comps.end());
    for (size_t i = 0; i < comps.size(); ++i)
        if (alive[i]) Disable(comps[i], true);
    for (size_t i = 0; i < comps.size(); ++i) {
        if (!alive[i]) continue;
        Component* c = comps[i];
        c->CancelInvoke();
        c->destroyCalled_ = true;
        if (c->awoken_) c->OnDestroy();
        if (alive[i]) c->StopAllCoroutines();
    }
    // A callback may already have destroyed this very node.
    if (!stillThere) return;
    node->NoteLayoutChange();
    // Freeing the root frees the subtree; each node unregisters its components on the way out.
    std::unique_ptr<Node> owned = node->DetachSelf();
    owned.reset();
}

void Engine::DontDestroyOnLoad(Node* node) {
    if (!node) return;
    if (node->parent()) {
        LOG_WARN("engine") << "DontDestroyOnLoad works on root nodes only: '" << node->name() << "'";
        return;
    }
    if (node->isBeingDestroyed()) {
        LOG_WARN("engine") << "DontDestroyOnLoad: '" << node->name() << "' is being destroyed";
        return;
    }
    Scene* kept = scenes_->keptScene();
    if (node->scene() == kept) return;
    // Until the next line this pointer is the sole owner, so nothing that could fail should come
    // between.
    std::unique_ptr<Node> self = node->DetachSelf();
    kept->roots_.push_back(std::move(self));
    node->SetSceneRecursive(kept);
}

namespace {
// Searches depth first, the node itself before its children. An inactive node cuts off its whole
// subtree.
Node* FindActive(Node* n, std::string_view name) {
    if (!n->activeInHierarchy()) return nullptr;
    if (n->name() == name) return n;
    for (size_t i = 0; i < n->childCount(); ++i)
        if (Node* f = FindActive(n->child(i), name)) return f;
    return nullptr;
}
}  // namespace

Node* Engine::Find(std::string_view path) const {
    bool anchored = !path.empty() && path.front() == '/';
    if (anchored) path.remove_prefix(1);
    // "/a/b/c" gives first "a" and rest "b/c"; "a" alone gives an empty rest.
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    std::vector<Scene*> scenes;
    for (size_t i = 0; i < scenes_->sceneCount(); ++i)
        scenes.push_back(scenes_->GetSceneAt(i));
    // The kept scene comes last, so a match in a loaded scene wins.
    scenes.push_back(scenes_->keptScene());
    for (Scene* s : scenes) {
        for (size_t i = 0; i < s->rootCount(); ++i) {
            Node* r = s->root(i);
            // An anchored path tests just the root. Otherwise the first active match under this
            // root is the one tried: if rest is not found below it, the search goes on with the
            // next root.
            Node* start = anchored ? (r->activeInHierarchy() && r->name() == first ? r : nullptr)
                                   : FindActive(r, first);
            if (!start) continue;
            if (rest.empty()) return start;
            Node* found = start->Find(rest);
            if (found && found->activeInHierarchy()) return found;
        }
    }
    return nullptr;
}

void Engine::ProcessDestroys() {
    if (!delayedDestroy_.empty()) {
        std::vector<Weak<Object>> due;
        std::erase_if(delayedDestroy_, [&](const DelayedDestroy& d) {
            // Entries whose object is already gone leave the list too, and are skipped below.
            if (time_.time_ + kSlack < d.due && d.object) return false;
            due.push_back(d.object);
            return true;
        });
        for (auto& w : due)
            if (Object* o = w.get()) Destroy(o);
    }
    // Destroy callbacks may destroy more; those go in this same pass.
    for (int guard = 0; !pendingDestroy_.empty() && guard < 64; ++guard) {
        // The queue is swapped out since callbacks may add to it. What remains after 64 rounds
        // waits for the next call.
        std::vector<Weak<Object>> batch;
        batch.swap(pendingDestroy_);
        // Weak references matter here: destroying one entry may free a later one, such as a child
        // queued before its parent.
        for (auto& w : batch)
            if (Object* o = w.get()) DestroyImmediate(o);
    }
}

void Engine::Compact() {
    // Finished routines stay listed until now, so that ResumeRoutines can walk by index while
    // Finish is called.
    std::erase_if(routines_, [](const auto& r) { return r->done; });
    if (!needsCompaction_) return;
    for (auto& list : passLists_)
        list.clear();
    size_t out = 0;
    // Moves entries down in place and keeps their order: A, null, C becomes A at 0 and C at 1. out
    // does not pass i, so no entry is overwritten before it is read.
    for (size_t i = 0; i < behaviours_.size(); ++i) {
        Component* c = behaviours_[i];
        if (!c) continue;
        c->engineIndex_ = out;
        passes_[out] = passes_[i];
        for (uint8_t pass : {kUpdatePass, kFixedUpdatePass, kLateUpdatePass})
            if (passes_[out] & pass) passLists_[PassList(pass)].push_back(static_cast<uint32_t>(out));
        behaviours_[out++] = c;
    }
    behaviours_.resize(out);
    passes_.resize(out);
    needsCompaction_ = false;
}

// ---------------------------------------------------------------------------------------------
// Coroutines

CoroutineHandle Engine::StartRoutine(Component* owner, Coroutine coroutine) {
    auto state = std::make_shared<RoutineState>();
    // The engine owns the coroutine frame from here on, and Finish destroys it.
    state->handle = coroutine.Release();
    state->owner = Weak<Component>(owner);
    state->engine = this;
    state->handle.promise().state = state.get();
    routines_.push_back(state);
    owner->routines_.push_back(state);
    // Runs the first stretch at once, so the routine may already be finished when the caller gets
    // its handle.
    Resume(state);
    return CoroutineHandle(state);
}

void Engine::StopRoutine(const std::shared_ptr<RoutineState>& state) {
    if (!state || state->done) return;
    // A coroutine may be destroyed only while suspended; Resume acts on the request once control
    // is back.
    if (state->running) {
        // Stopped from inside itself: the frame goes when it next suspends.
        state->stopRequested = true;
        return;
    }
    Finish(*state);
}

// Marks the state done and clears its handle before destroying the frame, because destructors of
// the frame's locals may call StopRoutine on it again.
void Engine::Finish(RoutineState& state) {
    state.done = true;
    if (state.handle) {
        auto h = state.handle;
        state.handle = {};
        h.destroy();
    }
    if (Component* owner = state.owner.get())
        std::erase_if(owner->routines_, [&](const auto& r) { return r.get() == &state; });
}

void Engine::Resume(const std::shared_ptr<RoutineState>& state) {
    auto keep = state;  // the owner may drop its reference while the sequence runs
    // Clears the old wait, so a condition that was already met is not taken for the next one.
    state->handle.promise().wait = Wait{};
    state->running = true;
    state->handle.resume();
    state->running = false;
    // The owner may have been destroyed by the stretch that just ran; its routine ends here with
    // it.
    if (state->handle.done() || state->stopRequested || !state->owner) Finish(*state);
}

bool Engine::RoutineReady(const RoutineState& s, RoutinePass pass) const {
    const Wait& w = s.handle.promise().wait;
    using K = Wait::Kind;
    // End-of-frame and fixed-step waits are answered by their own passes, and the remaining kinds
    // by the Frame pass.
    switch (pass) {
        case RoutinePass::EndOfFrame:
            return w.kind == K::EndOfFrame;
        case RoutinePass::FixedStep:
            return w.kind == K::FixedStep;
        case RoutinePass::Frame:
            break;
    }
    switch (w.kind) {
        case K::NextFrame:
            // With afterFrame at 11 this is false in frame 10 and true from frame 11 on.
            return time_.frameCount_ >= w.afterFrame;
        case K::Seconds:
            return time_.time_ + kSlack >= w.until;
        case K::SecondsRealtime:
            return time_.unscaledTime_ + kSlack >= w.until;
        case K::Until: {
            if (time_.frameCount_ < w.afterFrame) return false;
            // A copy: the predicate may stop its own routine, which frees the frame holding it.
            auto predicate = w.predicate;
            // An empty predicate counts as met, as do a missing routine and a missing operation
            // below, so such a wait cannot block for good.
            return !predicate || predicate();
        }
        case K::Routine:
            return !w.routine || w.routine->done;
        case K::Async:
            return !w.operation || w.operation->isDone();
        case K::None:
            return true;
        // Waits for a fixed step or the end of the frame land here and stay suspended through the
        // Frame pass.
        default:
            return false;
    }
}

void Engine::ResumeRoutines(RoutinePass pass) {
    // Routines started during this pass have had their first stretch in StartRoutine and are not
    // looked at until the next pass.
    const size_t count = routines_.size();
    for (size_t i = 0; i < count && i < routines_.size(); ++i) {
        std::shared_ptr<RoutineState> s = routines_[i];
        if (s->done || s->running) continue;
        if (!s->owner) {
            Finish(*s);
            continue;
        }
        // The state is checked again because a predicate run by RoutineReady may have stopped this
        // routine. One waiting on another continues in the same pass if that one finished earlier
        // in it, otherwise in a later frame.
        if (RoutineReady(*s, pass) && !s->done && s->handle) Resume(s);
    }
}

// Leaves out finished routines that Compact has not removed yet.
size_t Engine::coroutineCount() const {
    return static_cast<size_t>(
        std::count_if(routines_.begin(), routines_.end(), [](const auto& r) { return !r->done; }));
}

// ---------------------------------------------------------------------------------------------
// Application

void Engine::SendFocus(bool focused) {
    // Unlike the frame passes, this also reaches components that are disabled or not started. The
    // size is read anew each time, so one registered by a callback is told as well.
    for (size_t i = 0; i < behaviours_.size(); ++i)
        if (Component* c = behaviours_[i]) c->OnApplicationFocus(focused);
}

void Engine::SendPause(bool paused) {
    for (size_t i = 0; i < behaviours_.size(); ++i)
        if (Component* c = behaviours_[i]) c->OnApplicationPause(paused);
}

void Engine::Shutdown() {
    if (shutDown_) return;
    // Set first, so a quit handler that calls Shutdown again returns at once.
    shutDown_ = true;
    quitting.Raise();
    for (size_t i = 0; i < behaviours_.size(); ++i)
        if (Component* c = behaviours_[i]) c->OnApplicationQuit();
    // Relies on Unload taking the scene out of the list before it returns, or the loop would not
    // end.
    while (scenes_->sceneCount() > 0)
        scenes_->Unload(scenes_->GetSceneAt(scenes_->sceneCount() - 1));
    Scene* kept = scenes_->keptScene();
    // Checked afresh each time, so roots that destroy callbacks add to the kept scene are
    // destroyed too.
    while (kept->rootCount() > 0)
        DestroyNodeNow(kept->root(kept->rootCount() - 1));
    // These lists hold weak references, so clearing them frees no objects.
    pendingDestroy_.clear();
    delayedDestroy_.clear();
}

}  // namespace engine
