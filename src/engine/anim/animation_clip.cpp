#include "engine/anim/animation_clip.h"

#include <algorithm>

namespace engine {

Vec4 AnimationClip::Evaluate(const ClipCurve& c, float time) {
    if (c.times.empty() || c.values.empty()) return Vec4(0.f);
    const size_t n = std::min(c.times.size(), c.values.size());
    // Written so a time that is not a number lands on the first key instead of past the last.
    if (!(time > c.times.front()) || n == 1) return c.values.front();
    if (time >= c.times[n - 1]) return c.values[n - 1];
    size_t hi =
        static_cast<size_t>(std::upper_bound(c.times.begin(), c.times.begin() + n, time) - c.times.begin());
    if (hi >= n) return c.values[n - 1];
    size_t lo = hi - 1;
    if (c.step) return c.values[lo];
    const float span = c.times[hi] - c.times[lo];
    const float f = span > 0.f ? (time - c.times[lo]) / span : 0.f;
    if (c.property == ClipProperty::Rotation) {
        const Vec4& a = c.values[lo];
        const Vec4& b = c.values[hi];
        Quat qa(a.w, a.x, a.y, a.z), qb(b.w, b.x, b.y, b.z);
        Quat q = glm::slerp(qa, qb, f);
        return Vec4(q.x, q.y, q.z, q.w);
    }
    return c.values[lo] + (c.values[hi] - c.values[lo]) * f;
}

void AnimationClip::Apply(const ClipCurve& c, float time, ClipPose& pose) {
    Vec4 v = Evaluate(c, time);
    switch (c.property) {
        case ClipProperty::Translation:
            pose.position = Vec3(v);
            break;
        case ClipProperty::Rotation:
            pose.rotation = glm::normalize(Quat(v.w, v.x, v.y, v.z));
            break;
        case ClipProperty::Scale:
            pose.scale = Vec3(v);
            break;
    }
}

}  // namespace engine
