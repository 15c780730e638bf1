#pragma once
// Punches and shakes: oscillations around the start value that end back on it. A punch swings
// `vibrato` times along one direction, dying away, with `elasticity` (0..1) scaling the swings back
// past the start. A shake jumps between random offsets about `vibrato` times a second, each turning
// away from the last by up to `randomness` degrees, shrinking to nothing when it fades out.
#include <functional>
#include <vector>

#include "engine/core/mathx.h"
#include "engine/tween/tween.h"

namespace engine {

class PunchTween : public Tween {
public:
    using Getter = std::function<Vec3()>;
    using Setter = std::function<void(const Vec3&)>;
    PunchTween(Getter get, Setter set, Vec3 punch, float duration, int vibrato, float elasticity);

    // The offset from the start value at progress p, for tests and wrappers.
    Vec3 OffsetAt(float p) const;

protected:
    void Begin() override { base_ = get_(); }
    void Apply(float p) override { set_(base_ + OffsetAt(p)); }

private:
    Getter get_;
    Setter set_;
    Vec3 punch_;
    int vibrato_;
    float elasticity_;
    Vec3 base_{0.f};
};

class ShakeTween : public Tween {
public:
    using Getter = std::function<Vec3()>;
    using Setter = std::function<void(const Vec3&)>;
    ShakeTween(Getter get, Setter set, Vec3 strength, float duration, int vibrato, float randomness,
               bool snapping, bool fadeOut);

protected:
    void Begin() override;
    void Apply(float p) override;

private:
    Getter get_;
    Setter set_;
    Vec3 strength_;
    int vibrato_;
    float randomness_;
    bool snapping_;
    bool fadeOut_;
    Vec3 base_{0.f};
    std::vector<Vec3> points_;  // offsets at evenly spaced moments, the last one zero
};

}  // namespace engine
