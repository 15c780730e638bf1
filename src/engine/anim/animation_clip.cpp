#include "engine/anim/animation_clip.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace engine {

namespace {

// glm::slerp step for step, with the arc between the keys lo and lo + 1 kept in the memo: its cosine,
// angle and sine depend on the two keys alone.
Quat KeySlerp(const Quat& x, const Quat& y, float a, size_t lo, ClipCurve::Memo& m) {
    if (m.lo != lo) {
        float cosTheta = glm::dot(x, y);
        m.flip = cosTheta < 0.f;
        if (m.flip) cosTheta = -cosTheta;
        m.linear = cosTheta > 1.f - glm::epsilon<float>();
        if (!m.linear) {
            m.angle = std::acos(cosTheta);
            m.sinAngle = std::sin(m.angle);
        }
        m.lo = lo;
    }
    const Quat z = m.flip ? -y : y;
    if (m.linear)
        return Quat(glm::mix(x.w, z.w, a), glm::mix(x.x, z.x, a), glm::mix(x.y, z.y, a),
                    glm::mix(x.z, z.z, a));
    return (std::sin((1.f - a) * m.angle) * x + std::sin(a * m.angle) * z) / m.sinAngle;
}

Vec4 Sample(const ClipCurve& c, float time) {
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
        Quat q = KeySlerp(qa, qb, f, lo, c.memo);
        return Vec4(q.x, q.y, q.z, q.w);
    }
    return c.values[lo] + (c.values[hi] - c.values[lo]) * f;
}

}  // namespace

Vec4 AnimationClip::Evaluate(const ClipCurve& c, float time) {
    if (c.times.empty() || c.values.empty()) return Vec4(0.f);
    // A value depends on the time alone: the same bits (a NaN's too) give the same value.
    ClipCurve::Memo& m = c.memo;
    if (m.valid && std::bit_cast<uint32_t>(m.time) == std::bit_cast<uint32_t>(time)) return m.value;
    const Vec4 v = Sample(c, time);
    m.valid = true;
    m.time = time;
    m.value = v;
    return v;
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
