#pragma once
// A ribbon through a list of points, turned to face the camera; width and colour run from the start
// values to the end values along it. Points are in world space, or in the node's space when
// useWorldSpace is off.
#include <vector>

#include "engine/core/mathx.h"
#include "engine/render/renderer.h"

namespace engine {

class LineRenderer : public Renderer {
public:
    bool useWorldSpace = true;
    bool loop = false;
    float startWidth = 1.f;
    float endWidth = 1.f;
    float widthMultiplier = 1.f;
    Color startColor = Color::White();
    Color endColor = Color::White();

    int positionCount() const { return int(positions_.size()); }
    // Negative counts count as 0; new points start at the origin.
    void SetPositionCount(int count);
    // Out of range indices are ignored (with a log line).
    void SetPosition(int index, const Vec3& position);
    Vec3 GetPosition(int index) const;
    void SetPositions(std::vector<Vec3> positions) { positions_ = std::move(positions); }
    const std::vector<Vec3>& positions() const { return positions_; }

    // The points in world space.
    std::vector<Vec3> WorldPositions() const;
    Bounds bounds() const override;

private:
    std::vector<Vec3> positions_;
};

}  // namespace engine
