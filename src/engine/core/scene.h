#pragma once
// Named scenes. A scene is a list of root nodes. Scenes come from builders registered by name or,
// failing that, from the content loader. Loads and unloads take effect at the end of the frame
// they are asked in (after deferred destroys), so a component may switch away from its own scene.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/async.h"
#include "engine/core/event.h"

namespace engine {

class Engine;
class Node;

enum class LoadSceneMode { Single, Additive };

class Scene {
public:
    const std::string& name() const { return name_; }
    bool isLoaded() const { return loaded_; }
    size_t rootCount() const { return roots_.size(); }
    Node* root(size_t i) const { return i < roots_.size() ? roots_[i].get() : nullptr; }
    std::vector<Node*> GetRootNodes() const;
    // A new root node in this scene.
    Node* CreateNode(std::string name = "");
    Engine& engine() const { return *engine_; }

private:
    friend class Engine;
    friend class Node;
    friend class SceneManager;
    Scene(Engine* engine, std::string name) : name_(std::move(name)), engine_(engine) {}

    std::string name_;
    Engine* engine_;
    std::vector<std::unique_ptr<Node>> roots_;
    bool loaded_ = false;
};

class SceneManager {
public:
    // Fills a fresh scene; false means the scene could not be built (it is then dropped).
    using Builder = std::function<bool(Scene&)>;
    using Loader = std::function<bool(const std::string& name, Scene&)>;
    using Exists = std::function<bool(const std::string& name)>;

    explicit SceneManager(Engine* engine);
    ~SceneManager();

    void RegisterScene(const std::string& name, Builder builder);
    // Asked for any scene without a builder (the content layer's scene files).
    // exists tells, before anything is unloaded, whether the loader knows a scene.
    void SetLoader(Loader loader, Exists exists = {}) {
        loader_ = std::move(loader);
        exists_ = std::move(exists);
    }

    // Single replaces every loaded scene except the kept-across-loads objects; Additive adds. The
    // operation completes (or fails) at the end of this frame.
    AsyncOperationPtr LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    // Same, over at least two frames with progress; completes (or fails) on a later frame.
    AsyncOperationPtr LoadSceneAsync(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    AsyncOperationPtr UnloadSceneAsync(const std::string& name);

    Scene* activeScene() const { return active_; }
    bool SetActiveScene(Scene* scene);
    Scene* GetSceneByName(std::string_view name) const;
    size_t sceneCount() const { return scenes_.size(); }
    Scene* GetSceneAt(size_t i) const { return i < scenes_.size() ? scenes_[i].get() : nullptr; }
    // Objects kept across loads live here; it is not counted among the loaded scenes.
    Scene* keptScene() const { return kept_.get(); }
    bool loadInProgress() const { return !pending_.empty(); }

    Event<Scene*, LoadSceneMode> sceneLoaded;
    Event<Scene*> sceneUnloaded;
    Event<Scene*, Scene*> activeSceneChanged;

private:
    friend class Engine;
    struct Request {
        std::string name;
        LoadSceneMode mode;
        bool unload;
        AsyncOperationPtr op;
        int framesWaited = 0;
        int framesNeeded = 0;
    };

    // Advances queued loads; called once per frame by the engine.
    void ProcessPending();
    bool Build(const std::string& name, Scene& scene);
    void Unload(Scene* scene);
    void Activate(Request& request);

    Engine* engine_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    std::unique_ptr<Scene> kept_;
    Scene* active_ = nullptr;
    std::vector<std::pair<std::string, Builder>> builders_;
    Loader loader_;
    Exists exists_;
    std::vector<Request> pending_;
};

}  // namespace engine
