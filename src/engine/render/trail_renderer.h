#pragma once
// A ribbon behind a moving node: a point is added whenever the node has moved minVertexDistance since
// the last one, and each point fades out `time` seconds (of game time) after it was laid. Width and
// colour run from the start values at the node to the end values at the oldest point.
#include <deque>
#include <vector>

#include "engine/core/mathx.h"
#include "engine/render/renderer.h"

namespace engine {

class TrailRenderer : public Renderer {
public:
    float time = 5.f;
    float minVertexDistance = 0.1f;
    float startWidth = 1.f;
    float endWidth = 0.f;
    float widthMultiplier = 1.f;
    Color startColor = Color::White();
    Color endColor = Color(1.f, 1.f, 1.f, 0.f);
    bool emitting = true;
    // Destroys its node once the trail has emptied after having points.
    bool autodestruct = false;

    void Clear() { points_.clear(); }
    int positionCount() const { return int(points_.size()); }
    Vec3 GetPosition(int index) const;
    // The points, oldest first, with how old each is in 0..1 of the trail's time.
    void Points(std::vector<Vec3>& positions, std::vector<float>& ages) const;
    Bounds bounds() const override;

protected:
    void OnEnable() override;
    void LateUpdate() override;

private:
    struct Point {
        Vec3 position;
        double time;
    };
    std::deque<Point> points_;
    bool hadPoints_ = false;
};

}  // namespace engine
