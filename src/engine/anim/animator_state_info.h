#pragma once
// What an animator layer reports about the state it plays or fades into.
#include <string>
#include <string_view>

namespace engine {

struct AnimatorStateInfo {
    std::string name;      // "drive"; empty when there is no such state (no fade running)
    std::string fullPath;  // "Base Layer.drive"
    int shortNameHash = 0;
    int fullPathHash = 0;
    // Passes played: the whole part counts finished loops, and keeps growing past 1 on a state that
    // does not loop (it holds its last pose).
    float normalizedTime = 0.f;
    float length = 0.f;  // seconds of one pass at speed 1
    float speed = 1.f;
    bool loop = false;

    // By full path ("Base Layer.drive") or by name ("drive").
    bool IsName(std::string_view nameOrFullPath) const;
};

// Which hand reaches for the IK position.
enum class AvatarIKGoal { LeftHand = 0, RightHand = 1 };

struct LookAtWeights {
    float weight = 0.f, body = 0.f, head = 1.f, eyes = 0.f, clamp = 0.5f;
    bool operator==(const LookAtWeights&) const = default;
};

// Components on an animator's node that implement this are called in the IK pass of every layer that
// has one, after the states have moved on; values set there are what the animator reads back.
class AnimatorIkListener {
public:
    virtual ~AnimatorIkListener() = default;
    virtual void OnAnimatorIK(int layerIndex) = 0;
};

}  // namespace engine
