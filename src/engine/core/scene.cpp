/*
 * Keeps the set of loaded scenes and applies queued requests to it. The public load and unload
 * calls only append to pending_ and hand back an operation; ProcessPending later takes the queue
 * and passes each request to Activate or Unload, after which its operation is completed or failed.
 * Scenes own their root nodes, and active_ points into scenes_ or is null once the last scene has
 * gone.
 */
#include "engine/core/scene.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {

std::vector<Node*> Scene::GetRootNodes() const {
    std::vector<Node*> out;
    out.reserve(roots_.size());
    for (const auto& r : roots_)
        out.push_back(r.get());
    return out;
}

Node* Scene::CreateNode(std::string name) {
    Node* n = engine_->CreateNode(std::move(name));
    // When the engine has placed the node in another scene, ownership moves into this scene's
    // roots before the node and its children are told of the change.
    if (n->scene() != this) {
        auto self = n->DetachSelf();
        roots_.push_back(std::move(self));
        n->SetSceneRecursive(this);
    }
    return n;
}

SceneManager::SceneManager(Engine* engine) : engine_(engine) {
    // Held outside scenes_, so the loop that empties scenes_ for a Single load never reaches it.
    kept_.reset(new Scene(engine, "DontDestroyOnLoad"));
    kept_->loaded_ = true;
    // The engine starts with one empty scene so that nodes always have a home.
    scenes_.emplace_back(new Scene(engine, "Untitled"));
    scenes_.back()->loaded_ = true;
    active_ = scenes_.back().get();
}

SceneManager::~SceneManager() = default;

void SceneManager::RegisterScene(const std::string& name, Builder builder) {
    for (auto& [n, b] : builders_)
        if (n == name) {
            // Registering a name again replaces its builder, which keeps names unique in the list.
            b = std::move(builder);
            return;
        }
    builders_.emplace_back(name, std::move(builder));
}

AsyncOperationPtr SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
    auto op = std::make_shared<AsyncOperation>();
    pending_.push_back(Request{name, mode, false, op, 0, 0});
    return op;
}

AsyncOperationPtr SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
    auto op = std::make_shared<AsyncOperation>();
    // The final 1 is framesNeeded: one pass goes by with progress only, and the load runs on the
    // next.
    pending_.push_back(Request{name, mode, false, op, 0, 1});
    return op;
}

AsyncOperationPtr SceneManager::UnloadSceneAsync(const std::string& name) {
    auto op = std::make_shared<AsyncOperation>();
    pending_.push_back(Request{name, LoadSceneMode::Additive, true, op, 0, 0});
    return op;
}

bool SceneManager::SetActiveScene(Scene* scene) {
    if (!scene || !scene->loaded_ || scene == kept_.get()) return false;
    if (std::none_of(scenes_.begin(), scenes_.end(), [scene](const auto& s) { return s.get() == scene; }))
        return false;
    // Already active counts as success, but raises no event.
    if (scene == active_) return true;
    Scene* previous = active_;
    active_ = scene;
    activeSceneChanged.Raise(previous, scene);
    return true;
}

// An additive load may repeat a name; the earliest loaded match is returned, and it is also the
// one an unload by name removes.
Scene* SceneManager::GetSceneByName(std::string_view name) const {
    for (const auto& s : scenes_)
        if (s->name_ == name) return s.get();
    return nullptr;
}

bool SceneManager::Build(const std::string& name, Scene& scene) {
    // A registered builder has the last word: if it returns false, the loader is not tried.
    for (auto& [n, b] : builders_)
        if (n == name) return b(scene);
    if (loader_) return loader_(name, scene);
    return false;
}

// Ends only because destroying a root takes it out of roots_. Listeners hear of the new active
// scene before they hear of the unload, and nothing is raised about the active scene when none
// remains.
void SceneManager::Unload(Scene* scene) {
    // Roots go one by one: a destroy callback may still look around the scene.
    while (!scene->roots_.empty())
        engine_->DestroyNodeNow(scene->roots_.back().get());
    scene->loaded_ = false;
    auto it =
        std::find_if(scenes_.begin(), scenes_.end(), [scene](const auto& s) { return s.get() == scene; });
    // Keeps the scene object alive past the erase, so handlers of both events can still read it;
    // it is freed on return, and pointers to it must not be kept.
    std::unique_ptr<Scene> owned = std::move(*it);
    scenes_.erase(it);
    if (active_ == scene) {
        active_ = scenes_.empty() ? nullptr : scenes_.front().get();
        if (active_) activeSceneChanged.Raise(scene, active_);
    }
    sceneUnloaded.Raise(scene);
}

void SceneManager::Activate(Request& r) {
    bool known =
        std::any_of(builders_.begin(), builders_.end(), [&](const auto& b) { return b.first == r.name; });
    // Checked before anything is unloaded, so an unknown name leaves the current scenes as they
    // were. With a loader but no exists_, the name is let through and a failure shows only in
    // Build.
    if (!known && (!loader_ || (exists_ && !exists_(r.name)))) {
        LOG_ERROR("scene") << "no scene named '" << r.name << "'";
        r.op->Fail("no scene named " + r.name);
        return;
    }
    if (r.mode == LoadSceneMode::Single) {
        // With A and B loaded and B active, B goes first and A becomes active for a moment, then A
        // goes and active_ is null.
        while (!scenes_.empty())
            Unload(scenes_.back().get());
    }
    scenes_.emplace_back(new Scene(engine_, r.name));
    Scene* scene = scenes_.back().get();
    scene->loaded_ = true;
    Scene* previousActive = active_;
    // Nodes made while the scene builds land in it.
    active_ = scene;
    bool ok = Build(r.name, *scene);
    if (!ok) {
        LOG_ERROR("scene") << "scene '" << r.name << "' could not be built";
        // Moved off the failed scene before Unload, whose active-scene branch is then skipped and
        // raises no activeSceneChanged.
        active_ = r.mode == LoadSceneMode::Additive ? previousActive : nullptr;
        Unload(scene);
        if (scenes_.empty()) {
            // Nodes always need a home.
            scenes_.emplace_back(new Scene(engine_, "Untitled"));
            scenes_.back()->loaded_ = true;
        }
        if (!active_) active_ = scenes_.front().get();
        r.op->Fail("scene " + r.name + " could not be built");
        return;
    }
    // An additive load hands the active role back and takes it only if there was none. After a
    // Single load the old scenes are already destroyed, hence the null passed as the previous one.
    if (r.mode == LoadSceneMode::Additive) {
        active_ = previousActive ? previousActive : scene;
    } else if (previousActive != scene) {
        activeSceneChanged.Raise(nullptr, scene);
    }
    LOG_DEBUG("scene") << "loaded '" << r.name << "'";
    // Handlers run before the operation completes.
    sceneLoaded.Raise(scene, r.mode);
    r.op->Complete();
}

void SceneManager::ProcessPending() {
    if (pending_.empty()) return;
    // Requests run in order; an asynchronous one holds the queue until its frames have passed.
    std::vector<Request> queue;
    // Callbacks may queue more requests while this runs; they land in the emptied pending_, so the
    // reference r into queue stays valid.
    queue.swap(pending_);
    // Outlives the loop to mark the first request that did not run; it equals the queue's size
    // when all of them did.
    size_t i = 0;
    for (; i < queue.size(); ++i) {
        Request& r = queue[i];
        if (r.framesWaited < r.framesNeeded) {
            ++r.framesWaited;
            // With framesNeeded 1 the waiting pass reports 0.9 * 1 / 2 = 0.45.
            r.op->SetProgress(0.9f * static_cast<float>(r.framesWaited) /
                              static_cast<float>(r.framesNeeded + 1));
            break;
        }
        if (r.unload) {
            Scene* s = GetSceneByName(r.name);
            if (!s) {
                LOG_WARN("scene") << "unload: '" << r.name << "' is not loaded";
                r.op->Fail("not loaded: " + r.name);
            } else {
                Unload(s);
                r.op->Complete();
            }
        } else {
            Activate(r);
        }
    }
    // Keep what did not run, ahead of requests made by the callbacks above.
    std::vector<Request> rest(std::make_move_iterator(queue.begin() + static_cast<long>(i)),
                              std::make_move_iterator(queue.end()));
    for (auto& r : pending_)
        rest.push_back(std::move(r));
    // Requests made by callbacks wait for the next pass, even those that need no frames.
    pending_.swap(rest);
}

}  // namespace engine
