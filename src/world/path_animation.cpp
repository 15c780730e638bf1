/*
 * Moves a node along straight segments by distance, so uneven waypoint spacing does not change its
 * pace. Play turns the flat list into points with running lengths and tweens a fraction from 0 to
 * 1, for which PointAt finds the place.
 */
#include "world/path_animation.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/tween/tween_shortcuts.h"

void PathAnimation::Play() {
    if (isPlaying()) return;
    if (waypoints.size() % 3 != 0)
        LOG_ERROR("world") << node()->name()
                           << ": path waypoints are not x, y, z triples; the rest is left out";
    mPoints.assign(1, transform().localPosition());
    mLengths.assign(1, 0.f);
    // An incomplete last triple is skipped: 7 values give two waypoints.
    for (size_t i = 0; i + 2 < waypoints.size(); i += 3) {
        engine::Vec3 p{waypoints[i], waypoints[i + 1], waypoints[i + 2]};
        mLengths.push_back(mLengths.back() + glm::length(p - mPoints.back()));
        mPoints.push_back(p);
    }
    if (mPoints.size() < 2) return;
    auto progress = std::make_shared<float>(0.f);
    mTween = engine::tween::To(
                 node(), [progress] { return *progress; },
                 [this, progress](const float& t) {
                     *progress = t;
                     const engine::Vec3 before = transform().localPosition();
                     const engine::Vec3 at = PointAt(t);
                     transform().SetLocalPosition(at);
                     const engine::Vec3 step = at - before;
                     // A near-zero step has no usable direction to normalize.
                     if (orientToPath && glm::length(step) > 1e-5f)
                         transform().SetLocalRotation(engine::math::LookRotation(glm::normalize(step)));
                 },
                 1.f, std::max(duration, 0.f))
                 .SetEase(ease)
                 .SetDelay(delay)
                 .SetLoops(loops, loopType);
}

engine::Vec3 PathAnimation::PointAt(float fraction) const {
    if (mPoints.empty()) return transform().localPosition();
    const float total = mLengths.back();
    if (mPoints.size() < 2 || total <= 0.f) return mPoints.front();
    const float at = engine::math::Clamp01(fraction) * total;
    size_t i = 1;
    while (i + 1 < mPoints.size() && mLengths[i] < at)
        ++i;
    // With running lengths 0, 2 and 6, fraction 0.5 is distance 3: i stops at 2 and u is (3 - 2) /
    // 4 = 0.25.
    const float span = mLengths[i] - mLengths[i - 1];
    // Repeated waypoints make a zero span; u = 1 avoids the division.
    const float u = span > 0.f ? (at - mLengths[i - 1]) / span : 1.f;
    return mPoints[i - 1] + (mPoints[i] - mPoints[i - 1]) * u;
}
