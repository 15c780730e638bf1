#pragma once
// Local pose of a node and its world matrices, recomputed lazily when an ancestor moves.
#include <vector>

#include "engine/core/mathx.h"

namespace engine {

class Node;

enum class Space { Self, World };

class Transform {
public:
    explicit Transform(Node* node) : node_(node) {}

    Node* node() const { return node_; }
    Transform* parent() const;

    const Vec3& localPosition() const { return localPosition_; }
    const Quat& localRotation() const { return localRotation_; }
    const Vec3& localScale() const { return localScale_; }
    Vec3 localEulerAngles() const { return math::EulerAngles(localRotation_); }
    void SetLocalPosition(const Vec3& p);
    void SetLocalRotation(const Quat& q);
    void SetLocalScale(const Vec3& s);
    void SetLocalEulerAngles(const Vec3& e) { SetLocalRotation(math::Euler(e)); }
    void SetLocalPositionAndRotation(const Vec3& p, const Quat& q);

    Vec3 position() const;
    Quat rotation() const;
    Vec3 eulerAngles() const { return math::EulerAngles(rotation()); }
    Vec3 lossyScale() const;
    void SetPosition(const Vec3& p);
    void SetRotation(const Quat& q);
    void SetEulerAngles(const Vec3& e) { SetRotation(math::Euler(e)); }
    void SetPositionAndRotation(const Vec3& p, const Quat& q);

    Vec3 forward() const { return rotation() * math::Forward(); }
    Vec3 right() const { return rotation() * math::Right(); }
    Vec3 up() const { return rotation() * math::Up(); }

    const Mat4& localToWorldMatrix() const;
    // Kept until the world matrix changes: a parent's inverse serves every child set in world space.
    const Mat4& worldToLocalMatrix() const;

    Vec3 TransformPoint(const Vec3& p) const { return Vec3(localToWorldMatrix() * Vec4(p, 1.f)); }
    Vec3 InverseTransformPoint(const Vec3& p) const { return Vec3(worldToLocalMatrix() * Vec4(p, 1.f)); }
    // Directions turn with the rotation only; vectors are also scaled.
    Vec3 TransformDirection(const Vec3& d) const { return rotation() * d; }
    Vec3 InverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }
    Vec3 TransformVector(const Vec3& v) const { return Vec3(localToWorldMatrix() * Vec4(v, 0.f)); }
    Vec3 InverseTransformVector(const Vec3& v) const { return Vec3(worldToLocalMatrix() * Vec4(v, 0.f)); }

    void Translate(const Vec3& delta, Space space = Space::Self);
    void Rotate(const Vec3& eulerDegrees, Space space = Space::Self);
    void RotateAround(const Vec3& point, const Vec3& axis, float degrees);
    void LookAt(const Vec3& target, const Vec3& up = Vec3(0, 1, 0));

    // Called by the node when it changes parent; the pose itself is handled by Node::SetParent.
    void MarkDirty();
    // Bumps whenever the world matrix may have changed; lets caches of derived values compare.
    uint64_t version() const { return version_; }

    // A watched transform puts itself on its watcher's change list at its first change (or a layer
    // change of its node) after the watcher took it off: a cache of many transforms then visits only
    // those. One list per transform; watches are counted.
    void Watch(std::vector<Transform*>* changes);
    void Unwatch();
    // Called by the watcher when it takes the transform off its list.
    void Unqueue() { queued_ = false; }
    // Called by the node as it leaves its parent (-1) and joins another (+1): the watched transforms
    // of its subtree leave and join the counts up the chain.
    void CountWatchedAbove(int sign);
    void NoteChange();
    ~Transform();
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

private:
    Node* node_;
    Vec3 localPosition_{0.f};
    Quat localRotation_{1.f, 0.f, 0.f, 0.f};
    Vec3 localScale_{1.f};
    mutable Mat4 localToWorld_{1.f};
    mutable Quat worldRotation_{1.f, 0.f, 0.f, 0.f};
    mutable Mat4 worldToLocal_{1.f};
    mutable bool dirty_ = true;
    mutable bool inverseStale_ = true;
    uint64_t version_ = 0;
    std::vector<Transform*>* changes_ = nullptr;
    int watches_ = 0;
    int watchedBelow_ = 0;  // watched transforms among its descendants
    bool queued_ = false;

    void Recompute() const;
    void CountWatched(int n);
};

}  // namespace engine
