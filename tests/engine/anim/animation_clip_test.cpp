// A clip curve's value at a time, bit for bit what a plain search and glm's slerp give, however the
// times it was asked before fall: again the same, back and forth between keys, outside them.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "engine/anim/animation_clip.h"

using namespace engine;

namespace {

// The curve's value worked out from nothing kept.
Vec4 Plain(const ClipCurve& c, float time) {
    const size_t n = std::min(c.times.size(), c.values.size());
    if (!(time > c.times.front()) || n == 1) return c.values.front();
    if (time >= c.times[n - 1]) return c.values[n - 1];
    const size_t hi =
        static_cast<size_t>(std::upper_bound(c.times.begin(), c.times.begin() + n, time) - c.times.begin());
    const size_t lo = hi - 1;
    if (c.step) return c.values[lo];
    const float f = (time - c.times[lo]) / (c.times[hi] - c.times[lo]);
    if (c.property == ClipProperty::Rotation) {
        const Vec4 &a = c.values[lo], &b = c.values[hi];
        const Quat q = glm::slerp(Quat(a.w, a.x, a.y, a.z), Quat(b.w, b.x, b.y, b.z), f);
        return Vec4(q.x, q.y, q.z, q.w);
    }
    return c.values[lo] + (c.values[hi] - c.values[lo]) * f;
}

bool SameBits(const Vec4& a, const Vec4& b) {
    for (int i = 0; i < 4; ++i)
        if (std::bit_cast<uint32_t>(a[i]) != std::bit_cast<uint32_t>(b[i])) return false;
    return true;
}

TEST(AnimationClipCurves, AValueIsWhatAPlainSearchAndSlerpGiveWhateverWasAskedBefore) {
    const Quat a = glm::normalize(Quat(0.9f, 0.1f, 0.3f, -0.2f));
    const Quat b = glm::normalize(Quat(-0.2f, 0.7f, -0.1f, 0.6f));  // the other way round from a
    const Quat held = a * 0.98f;                                    // a key written not quite of unit length
    const Quat near = glm::normalize(Quat(0.9f, 0.1f, 0.3f, -0.2001f));
    auto v = [](const Quat& q) { return Vec4(q.x, q.y, q.z, q.w); };
    auto curve = [](ClipProperty property, std::vector<float> times, std::vector<Vec4> values) {
        ClipCurve c;
        c.node = "bone";
        c.property = property;
        c.times = std::move(times);
        c.values = std::move(values);
        return c;
    };
    const ClipCurve rotation = curve(ClipProperty::Rotation, {0.f, 0.5f, 1.f, 1.5f, 2.f, 2.5f},
                                     {v(a), v(b), v(held), v(held), v(a), v(near)});
    const ClipCurve translation =
        curve(ClipProperty::Translation, {0.f, 1.f, 2.f},
              {Vec4(0.f, 1.f, -2.f, 0.f), Vec4(3.f, 1.f, 0.5f, 0.f), Vec4(-1.f, 4.f, 0.5f, 0.f)});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float times[] = {0.25f, 0.25f, 0.75f, 0.3f, 1.2f, 1.2f, 1.45f, 2.2f, 2.4f,  nan,  nan,
                           -1.f,  3.f,   0.5f,  1.f,  0.1f, 0.1f, 1.7f,  0.3f, 2.49f, 2.49f};
    for (const ClipCurve* c : {&rotation, &translation}) {
        for (float t : times) {
            SCOPED_TRACE(t);
            EXPECT_TRUE(SameBits(AnimationClip::Evaluate(*c, t), Plain(*c, t)));
        }
    }
}

}  // namespace
