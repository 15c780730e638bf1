#pragma once
// A component that exists once per run, on an object of its own named after the type and kept across
// scene loads. T derives from SingletonComponent<T>, names itself through TypeName<T>, and does its
// own set-up in Init. A duplicate made by hand stays a bystander: it neither registers nor, when it
// goes, unregisters the live instance.
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/object.h"
#include "engine/core/process_reset.h"
#include "sdk/type_name.h"

namespace Quillarbor {

template <class T>
class SingletonComponent : public engine::Component {
public:
    // The registered component; empty once it is destroyed.
    static inline engine::Weak<T> sInstance;
    // The first look for an instance has been made (or an instance registered itself).
    static inline bool IsCreate = false;
    // While set, Instance gives none, as if the object had already gone.
    static inline bool s_debugDestroy = false;

    // Finds or makes the instance; none while s_debugDestroy is set or no engine runs.
    static T* Instance() {
        if (s_debugDestroy) return nullptr;
        CreateInstance();
        return sInstance.get();
    }

    static void CreateInstance() {
        if (IsCreate && sInstance) return;
        engine::Engine* engine = engine::Engine::Current();
        if (!engine) {
            LOG_ERROR("sdk") << "no engine runs: cannot make " << TypeNameOf<T>;
            return;
        }
        ArmReset();
        IsCreate = true;
        std::vector<T*> live = FindLive(*engine);
        if (live.size() == 1) {
            T* only = live.front();
            sInstance = only;
            Keep(*engine, only->node());
            // A bystander registered late has had its creation step without its set-up.
            if (only->awoken_) only->RunInit();
            return;
        }
        for (T* duplicate : live)
            engine->Destroy(duplicate->node());
        engine::Node* node = engine->CreateNode(std::string(TypeNameOf<T>));
        // Its creation step registers it at once, and may give the object a name of its own.
        T* made = node->AddComponent<T>();
        sInstance = made;
        engine->DontDestroyOnLoad(node);
    }

    static void ReleaseInstance() {
        T* registered = sInstance.get();
        if (!registered) return;
        registered->engine().Destroy(registered->node());
        sInstance.reset();
        IsCreate = false;
    }

    // Forgets the registration and the debug switch so that a test starts from nothing.
    static void ResetForTests() {
        sInstance.reset();
        IsCreate = false;
        s_debugDestroy = false;
    }

    virtual void Init() {}

protected:
    // The creation step.
    void Awake() override {
        awoken_ = true;
        if (sInstance && !sInstance.Is(static_cast<T*>(this))) return;
        ArmReset();
        sInstance = static_cast<T*>(this);
        IsCreate = true;
        RunInit();
    }
    // The destruction step.
    void OnDestroy() override { Unregister(); }
    void OnApplicationQuit() override { Unregister(); }

    // The registration lives for the process: its first use adds T's ResetForTests (which may add
    // T's own statics to the base's).
    static void ArmReset() {
        resetOnce_.Arm([] { T::ResetForTests(); });
    }

private:
    static inline engine::ProcessResetOnce resetOnce_;

    void RunInit() {
        if (initialised_) return;
        initialised_ = true;
        Init();
    }

    void Unregister() {
        // Only the registered one: a duplicate going away must not orphan the live instance.
        if (!sInstance.Is(static_cast<T*>(this))) return;
        sInstance.reset();
        IsCreate = false;
    }

    static std::vector<T*> FindLive(engine::Engine& engine) {
        std::vector<T*> found;
        auto collect = [&found](const engine::Scene* scene) {
            if (!scene) return;
            for (engine::Node* root : scene->GetRootNodes()) {
                std::vector<T*> here;
                root->GetComponentsInChildren<T>(here, true);
                for (T* t : here)
                    if (!t->isBeingDestroyed()) found.push_back(t);
            }
        };
        auto& scenes = engine.scenes();
        for (size_t i = 0; i < scenes.sceneCount(); ++i)
            collect(scenes.GetSceneAt(i));
        collect(scenes.keptScene());
        return found;
    }

    // A component found under a parent stays where it is: the engine keeps root nodes only, and says so.
    static void Keep(engine::Engine& engine, engine::Node* node) {
        node->SetName(std::string(TypeNameOf<T>));
        engine.DontDestroyOnLoad(node);
    }

    bool awoken_ = false;
    bool initialised_ = false;
};

}  // namespace Quillarbor
