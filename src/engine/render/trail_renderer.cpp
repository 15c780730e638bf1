/*
 * Keeps a queue of timestamped positions behind a node, oldest at the front. LateUpdate drops
 * expired points, then lays a new one while emitting. Points() turns the queue into positions and
 * ages with a live head added, and bounds() is built from that same list.
 */
#include "engine/render/trail_renderer.h"

#include "engine/core/engine.h"
#include "engine/core/node.h"

namespace engine {

void TrailRenderer::OnEnable() {
    Renderer::OnEnable();
    // A trail switched back on starts where the node is, not where it was switched off.
    points_.clear();
}

Vec3 TrailRenderer::GetPosition(int index) const {
    return index >= 0 && index < positionCount() ? points_[size_t(index)].position : Vec3(0.f);
}

void TrailRenderer::LateUpdate() {
    double now = engine().time().time();
    // Points are in time order, so checking the front is enough: with time 5, a point laid at 10
    // goes at 15.
    while (!points_.empty() && now - points_.front().time >= double(time))
        points_.pop_front();
    if (emitting) {
        Vec3 p = transform().position();
        if (points_.empty() || glm::length(p - points_.back().position) >= minVertexDistance)
            points_.push_back(Point{p, now});
    }
    if (!points_.empty()) hadPoints_ = true;
    // While emitting, an emptied queue gets a point just above, so this fires only once emitting
    // is off; hadPoints_ spares a trail that never laid one.
    if (autodestruct && hadPoints_ && points_.empty() && !isBeingDestroyed()) engine().Destroy(node());
}

void TrailRenderer::Points(std::vector<Vec3>& positions, std::vector<float>& ages) const {
    positions.clear();
    ages.clear();
    if (!node()) return;
    double now = engine().time().time();
    // A time of zero or less would break the division below.
    float life = time > 0.f ? time : 1e-3f;
    for (const Point& p : points_) {
        positions.push_back(p.position);
        ages.push_back(math::Clamp01(float(now - p.time) / life));
    }
    // The head follows the node between points.
    Vec3 head = transform().position();
    if (emitting && (positions.empty() || positions.back() != head)) {
        positions.push_back(head);
        ages.push_back(0.f);
    }
}

Bounds TrailRenderer::bounds() const {
    std::vector<Vec3> pts;
    std::vector<float> ages;
    Points(pts, ages);
    if (pts.empty()) return Bounds(node() ? transform().position() : Vec3(0.f), Vec3(0.f));
    Vec3 lo = pts[0], hi = pts[0];
    for (const Vec3& p : pts) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    // Half the wider end pads the box on all axes.
    float w = std::max(startWidth, endWidth) * widthMultiplier * 0.5f;
    return Bounds::FromMinMax(lo - Vec3(w), hi + Vec3(w));
}

}  // namespace engine
