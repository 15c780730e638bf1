#include "engine/core/transform.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/core/node.h"

namespace engine {

Transform* Transform::parent() const {
    Node* p = node_->parent();
    return p ? &p->transform() : nullptr;
}

Transform::~Transform() {
    if (queued_ && changes_) std::erase(*changes_, this);
}

void Transform::Watch(std::vector<Transform*>* changes) {
    if (watches_ > 0 && changes_ != changes) return;  // already another's
    changes_ = changes;
    if (watches_++ == 0) CountWatched(1);
}

void Transform::Unwatch() {
    if (watches_ == 0 || --watches_ > 0) return;
    if (queued_ && changes_) std::erase(*changes_, this);
    queued_ = false;
    changes_ = nullptr;
    CountWatched(-1);
}

void Transform::CountWatched(int n) {
    for (Transform* t = parent(); t; t = t->parent())
        t->watchedBelow_ += n;
}

void Transform::CountWatchedAbove(int sign) {
    if (int n = watchedBelow_ + (watches_ > 0 ? 1 : 0)) CountWatched(sign * n);
}

void Transform::NoteChange() {
    if (!changes_ || queued_) return;
    queued_ = true;
    changes_->push_back(this);
}

void Transform::MarkDirty() {
    ++version_;
    NoteChange();
    // A dirty subtree is marked already, but a watcher in it may have taken that change since, unread.
    if (dirty_ && watchedBelow_ == 0) return;
    dirty_ = true;
    for (const auto& child : node_->children_)
        child->transform_.MarkDirty();
}

void Transform::Recompute() const {
    Mat4 local = math::TRS(localPosition_, localRotation_, localScale_);
    if (const Transform* p = parent()) {
        localToWorld_ = p->localToWorldMatrix() * local;
        worldRotation_ = glm::normalize(p->rotation() * localRotation_);
    } else {
        localToWorld_ = local;
        worldRotation_ = localRotation_;
    }
    dirty_ = false;
    inverseStale_ = true;
}

const Mat4& Transform::localToWorldMatrix() const {
    if (dirty_) Recompute();
    return localToWorld_;
}

const Mat4& Transform::worldToLocalMatrix() const {
    const Mat4& m = localToWorldMatrix();
    if (inverseStale_) {
        worldToLocal_ = glm::inverse(m);
        inverseStale_ = false;
    }
    return worldToLocal_;
}

void Transform::SetLocalPosition(const Vec3& p) {
    localPosition_ = p;
    dirty_ = false;  // force the walk below even if already dirty
    MarkDirty();
    // A UI node's local position is its anchored position's other side (a tween may move either).
    if (node_->layoutWatched_) node_->NoteLayoutChange();
}

void Transform::SetLocalRotation(const Quat& q) {
    localRotation_ = glm::normalize(q);
    dirty_ = false;
    MarkDirty();
}

void Transform::SetLocalScale(const Vec3& s) {
    localScale_ = s;
    dirty_ = false;
    MarkDirty();
}

void Transform::SetLocalPositionAndRotation(const Vec3& p, const Quat& q) {
    localPosition_ = p;
    localRotation_ = glm::normalize(q);
    dirty_ = false;
    MarkDirty();
    if (node_->layoutWatched_) node_->NoteLayoutChange();
}

Vec3 Transform::position() const {
    return Vec3(localToWorldMatrix()[3]);
}

Quat Transform::rotation() const {
    if (dirty_) Recompute();
    return worldRotation_;
}

Vec3 Transform::lossyScale() const {
    Vec3 s = localScale_;
    for (const Transform* p = parent(); p; p = p->parent())
        s *= p->localScale_;
    return s;
}

void Transform::SetPosition(const Vec3& p) {
    if (const Transform* par = parent())
        SetLocalPosition(Vec3(par->worldToLocalMatrix() * Vec4(p, 1.f)));
    else
        SetLocalPosition(p);
}

void Transform::SetRotation(const Quat& q) {
    if (const Transform* par = parent())
        SetLocalRotation(glm::inverse(par->rotation()) * q);
    else
        SetLocalRotation(q);
}

void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
    // What SetPosition and then SetRotation give, with the children walked and marked moved once: the
    // physics writes every body back this way each step.
    if (const Transform* par = parent())
        SetLocalPositionAndRotation(Vec3(par->worldToLocalMatrix() * Vec4(p, 1.f)),
                                    glm::inverse(par->rotation()) * q);
    else
        SetLocalPositionAndRotation(p, q);
}

void Transform::Translate(const Vec3& delta, Space space) {
    if (space == Space::World)
        SetPosition(position() + delta);
    else
        SetPosition(position() + TransformDirection(delta));
}

namespace {
// math::Euler(x, +0, +0) for a finite x without its two nought turns: multiplying by them gives the
// turn about the right axis back as it is, but for its x part's nought (of either sign) coming out +0
// and its y and z parts +0 (checked bit for bit for every finite x). Wheels spin this way each frame.
bool SpinsAboutRightOnly(const Vec3& e) {
    return std::bit_cast<uint32_t>(e.y) == 0 && std::bit_cast<uint32_t>(e.z) == 0 && std::isfinite(e.x);
}

Quat TurnAboutRight(float degrees) {
    const float radians = degrees * math::kDeg2Rad;
    if (radians == 0.f) return math::Identity();
    const Quat q = glm::angleAxis(radians, math::Right());
    return Quat(q.w, q.x + 0.f, 0.f, 0.f);
}
}  // namespace

void Transform::Rotate(const Vec3& eulerDegrees, Space space) {
    const Quat r =
        SpinsAboutRightOnly(eulerDegrees) ? TurnAboutRight(eulerDegrees.x) : math::Euler(eulerDegrees);
    if (space == Space::Self)
        SetLocalRotation(localRotation_ * r);
    else
        SetRotation(r * rotation());
}

void Transform::RotateAround(const Vec3& point, const Vec3& axis, float degrees) {
    Quat q = math::AngleAxis(degrees, axis);
    SetPosition(point + q * (position() - point));
    SetRotation(q * rotation());
}

void Transform::LookAt(const Vec3& target, const Vec3& up) {
    Vec3 dir = target - position();
    if (glm::dot(dir, dir) < 1e-12f) return;
    SetRotation(math::LookRotation(dir, up));
}

}  // namespace engine
