#pragma once
// A node's move along a path authored in its template: from where the node stands through the
// waypoints (positions in its parent's space), over duration seconds of game time, eased over the whole
// length. It waits until Play; a decoration's element starts it.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/mathx.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween.h"

class PathAnimation : public engine::Component {
public:
    // x, y, z of each waypoint in turn.
    std::vector<float> waypoints;
    float duration = 1.f;
    float delay = 0.f;
    engine::Ease ease = engine::Ease::Linear;
    // -1: forever.
    int loops = 1;
    engine::LoopType loopType = engine::LoopType::Restart;
    // Turns the node to face along the path as it goes.
    bool orientToPath = false;

    // Starts from the node's present place; a second call while it plays changes nothing.
    void Play();
    bool isPlaying() const { return mTween.isActive(); }
    // The point at this fraction (0..1) of the path's length; the start while the path is empty.
    engine::Vec3 PointAt(float fraction) const;

private:
    std::vector<engine::Vec3> mPoints;
    std::vector<float> mLengths;  // length up to each point
    engine::TweenHandle mTween;
};
