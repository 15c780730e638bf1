/*
 * Keeps a line's points and works out their world positions and bounding box on request. Nothing
 * is cached: bounds goes through WorldPositions every time, so a moved node counts at once, at the
 * price of a new list per call.
 */
#include "engine/render/line_renderer.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/node.h"

namespace engine {

void LineRenderer::SetPositionCount(int count) {
    positions_.resize(size_t(std::max(0, count)), Vec3(0.f));
}

void LineRenderer::SetPosition(int index, const Vec3& position) {
    if (index < 0 || index >= positionCount()) {
        LOG_WARN("render") << "line '" << name() << "': point " << index << " of " << positionCount()
                           << " does not exist";
        return;
    }
    positions_[size_t(index)] = position;
}

// An index out of range gives the origin, without the log line SetPosition writes.
Vec3 LineRenderer::GetPosition(int index) const {
    return index >= 0 && index < positionCount() ? positions_[size_t(index)] : Vec3(0.f);
}

std::vector<Vec3> LineRenderer::WorldPositions() const {
    if (useWorldSpace || !node()) return positions_;
    std::vector<Vec3> out;
    out.reserve(positions_.size());
    for (const Vec3& p : positions_)
        out.push_back(transform().TransformPoint(p));
    return out;
}

Bounds LineRenderer::bounds() const {
    std::vector<Vec3> pts = WorldPositions();
    if (pts.empty()) return Bounds(node() ? transform().position() : Vec3(0.f), Vec3(0.f));
    Vec3 lo = pts[0], hi = pts[0];
    for (const Vec3& p : pts) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    // Half the wider end pads every axis, as the ribbon can face any way: widths 1 and 3 with
    // multiplier 2 give 3.
    float w = std::max(startWidth, endWidth) * widthMultiplier * 0.5f;
    return Bounds::FromMinMax(lo - Vec3(w), hi + Vec3(w));
}

}  // namespace engine
