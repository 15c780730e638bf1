/*
 * Computes offsets around a start value for two tweens that finish where they began. A punch
 * derives its offset from a damped sine at each step, while a shake draws its list of offsets once
 * in Begin and then interpolates along it. Both add the offset to the base read in Begin, so
 * outside changes to the value during the run are overwritten.
 */
#include "engine/tween/punch_shake.h"

#include <algorithm>
#include <cmath>

#include "engine/core/random.h"

namespace engine {

PunchTween::PunchTween(Getter get, Setter set, Vec3 punch, float duration, int vibrato, float elasticity)
    : Tween(duration),
      get_(std::move(get)),
      set_(std::move(set)),
      punch_(punch),
      vibrato_(std::max(1, vibrato)),
      elasticity_(math::Clamp01(elasticity)) {
    // Replaces the OutQuad default, since OffsetAt already has the decay built in.
    ease = Ease::Linear;
}

Vec3 PunchTween::OffsetAt(float p) const {
    p = math::Clamp01(p);
    if (p >= 1.f) return Vec3(0.f);
    // Each unit of vibrato is half a sine wave, so swings alternate in sign. With vibrato 2 and
    // elasticity 0.5, p = 0.75 gives -1, scaled to -0.5, then by the remaining 0.25 to -0.125 of
    // the punch.
    float swing = std::sin(p * static_cast<float>(vibrato_) * math::kPi);
    if (swing < 0.f) swing *= elasticity_;
    return punch_ * (swing * (1.f - p));
}

ShakeTween::ShakeTween(Getter get, Setter set, Vec3 strength, float duration, int vibrato, float randomness,
                       bool snapping, bool fadeOut)
    : Tween(duration),
      get_(std::move(get)),
      set_(std::move(set)),
      strength_(strength),
      vibrato_(std::max(1, vibrato)),
      randomness_(math::Clamp(randomness, 0.f, 180.f)),
      snapping_(snapping),
      fadeOut_(fadeOut) {
    ease = Ease::Linear;
}

void ShakeTween::Begin() {
    base_ = get_();
    // A generator of its own: a camera shake must not shift the game's random draws.
    static Random rng(0x5EED5EEDu);
    auto randomUnit = [&] {
        // Drawing from a cube and keeping only points inside the unit sphere avoids favouring the
        // corners. Very short vectors are dropped before the division.
        for (int i = 0; i < 16; ++i) {
            Vec3 v(rng.Range(-1.f, 1.f), rng.Range(-1.f, 1.f), rng.Range(-1.f, 1.f));
            float len = glm::length(v);
            if (len > 0.05f && len <= 1.f) return v / len;
        }
        return Vec3(1, 0, 0);
    };
    // With vibrato 10 and 0.5 seconds, count is 6: seven points, of which 1 to 5 are jumps and
    // both ends stay zero.
    int count = std::max(2, static_cast<int>(std::lround(static_cast<double>(vibrato_) * duration())) + 1);
    points_.assign(static_cast<size_t>(count) + 1, Vec3(0.f));
    Vec3 dir = randomUnit();
    // Each jump heads back across the start, bent away from straight back by up to `randomness`.
    float bend = std::sin(randomness_ * 0.5f * math::kDeg2Rad) * 2.f;
    // Starts and ends on the start value.
    for (int i = 1; i < count; ++i) {
        if (i > 1) dir = math::Normalized(-dir + randomUnit() * bend);
        // The bend can nearly cancel the reversed direction, leaving no usable unit vector; a new
        // one is drawn.
        if (glm::dot(dir, dir) < 0.5f) dir = randomUnit();
        float amount = fadeOut_ ? 1.f - static_cast<float>(i - 1) / static_cast<float>(count - 1) : 1.f;
        Vec3 offset = dir * strength_ * amount;
        if (snapping_) offset = glm::round(offset);
        points_[static_cast<size_t>(i)] = offset;
    }
}

void ShakeTween::Apply(float p) {
    if (points_.empty()) return;
    p = math::Clamp01(p);
    float at = p * static_cast<float>(points_.size() - 1);
    // At p = 1 the position is the last point, so the index is held one back to keep i + 1 in
    // range.
    size_t i = std::min(static_cast<size_t>(at), points_.size() - 2);
    float f = at - static_cast<float>(i);
    Vec3 offset = points_[i] + (points_[i + 1] - points_[i]) * f;
    if (snapping_) offset = glm::round(offset);
    set_(base_ + offset);
}

}  // namespace engine
