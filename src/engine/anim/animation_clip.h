#pragma once
// A rigid-body animation clip: keyed local translation, rotation and scale of nodes found by name
// below the animated node. Keys step or blend linearly (rotations along the shorter arc) and hold
// before the first and after the last.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/mathx.h"

namespace engine {

class Transform;

enum class ClipProperty { Translation, Rotation, Scale };

struct ClipCurve {
    std::string node;  // the node's name
    ClipProperty property = ClipProperty::Translation;
    bool step = false;
    std::vector<float> times;  // seconds, ascending
    std::vector<Vec4> values;  // xyz, or a rotation's x, y, z, w

    // Evaluate's memory, valid while the keys stay as they are (a loaded clip's never change):
    // racers riding in step sample a curve at the same time, and a time mostly stays between the
    // same two keys, whose arc is the same every time.
    struct Memo {
        bool valid = false;
        float time = 0.f;
        Vec4 value{0.f};
        size_t lo = SIZE_MAX;  // the two keys whose arc is kept
        bool flip = false, linear = false;
        float angle = 0.f, sinAngle = 0.f;
    };
    mutable Memo memo;
};

// One node's local pose as a clip leaves it.
struct ClipPose {
    Vec3 position{0.f};
    Quat rotation{1.f, 0.f, 0.f, 0.f};
    Vec3 scale{1.f};
};

class AnimationClip {
public:
    std::string name;
    float length = 0.f;
    std::vector<ClipCurve> curves;

    // The curve's value at time (seconds).
    static Vec4 Evaluate(const ClipCurve& curve, float time);
    // Writes the curve's property into pose.
    static void Apply(const ClipCurve& curve, float time, ClipPose& pose);
};

}  // namespace engine
