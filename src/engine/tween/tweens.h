#pragma once
// The engine's running tweens, advanced once a frame in Phase::Animate on scaled or unscaled time.
// Tweens are found by id or target for killing, completing and pausing: a text or object id, the
// object a tween animates, or the node it is bound to (which stands for every tween bound to it).
// Any of these may be called from inside any tween callback.
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/tween/tween.h"

namespace engine {

class Tweens : public Subsystem {
public:
    explicit Tweens(Engine& engine);
    ~Tweens() override;

    // The engine's tweens, added on first use.
    static Tweens& Of(Engine& engine);

    TweenHandle Add(std::shared_ptr<Tween> tween);
    // One frame: scaled tweens by deltaTime, unscaled ones by unscaledDeltaTime. Tweens added while
    // it runs get their first update on the next frame.
    void Update(float deltaTime, float unscaledDeltaTime);

    // Each returns how many tweens it touched.
    int Kill(const TweenId& idOrTarget, bool complete = false);
    int Complete(const TweenId& idOrTarget) { return Kill(idOrTarget, true); }
    int KillAll(bool complete = false);
    int Pause(const TweenId& idOrTarget);
    int Play(const TweenId& idOrTarget);
    bool IsTweening(const TweenId& idOrTarget) const;
    size_t activeCount() const;

private:
    static bool Matches(const Tween& t, const TweenId& key);
    template <class Fn>
    int ForMatching(const TweenId& key, Fn fn);

    Engine& engine_;
    EventToken token_ = 0;
    std::vector<std::shared_ptr<Tween>> tweens_;
};

}  // namespace engine
