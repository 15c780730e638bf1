#pragma once
// A plain object that exists once: made on first use of Instance and kept to the end of the run.
// T derives from Singleton<T> and makes it a friend when its constructor is not public.
#include <memory>

#include "engine/core/process_reset.h"

namespace Quillarbor {

template <class T>
class Singleton {
public:
    virtual ~Singleton() = default;
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

    static T& Instance() {
        if (!_instance) {
            ArmReset();
            auto made = std::unique_ptr<T>(new T());
            // Run here rather than in the base constructor, where T's overrides are not yet reachable;
            // through the base, since T may hide them with statics of the same name.
            Singleton& steps = *made;
            steps.PreInit();
            steps.Init();
            _instance = std::move(made);
        }
        return *_instance;
    }
    static bool HasInstance() { return _instance != nullptr; }
    // Drops the instance so that a test starts from nothing; a T with statics of its own hides this
    // with a ResetForTests that calls it.
    static void ResetForTests() { _instance.reset(); }

    virtual void Init() {}
    virtual void PreInit() {}

protected:
    Singleton() = default;

    // The instance lives for the process: making it adds its reset (T's own ResetForTests when it has one).
    static void ArmReset() {
        resetOnce_.Arm([] { T::ResetForTests(); });
    }

    static inline std::unique_ptr<T> _instance;

private:
    static inline engine::ProcessResetOnce resetOnce_;
};

}  // namespace Quillarbor
