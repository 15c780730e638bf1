#pragma once
// Steps every enabled animator once a frame in the animation phase, by the scaled frame time, after
// the tweens.
#include <vector>

#include "engine/core/engine.h"

namespace engine {

class Animator;

class Animators : public Subsystem {
public:
    explicit Animators(Engine& engine);
    ~Animators() override;

    // Added on first use.
    static Animators& Of(Engine& engine);

    void Add(Animator* animator);
    void Remove(Animator* animator);
    size_t count() const;

    void Step(float deltaTime);

private:
    Engine& engine_;
    EventToken token_ = 0;
    std::vector<Animator*> animators_;  // none in slots left while stepping
    bool stepping_ = false;
};

}  // namespace engine
