#include "engine/physics/ray_walk.h"

namespace engine {

namespace {

// The broadphase's own walk spends most of a racer's rays on its boxes: it copies each box to the
// stack and picks its sides by index at every node, and pushes children before testing them. This one
// tests the same boxes (the children of every box the ray meets) with the sides picked once per ray,
// and pushes only the children the ray meets, the first child first, so that the second and all below
// it still come out first.
template <bool NegX, bool NegY, bool NegZ, class Leaf>
void WalkRay(const btDbvtNode* root, const btVector3& from, const btVector3& inv, float lambdaMax,
             std::vector<const btDbvtNode*>& stack, Leaf&& leaf) {
    const float fx = from.x(), fy = from.y(), fz = from.z();
    const float ix = inv.x(), iy = inv.y(), iz = inv.z();
    // The broadphase's slab test, comparison for comparison (its ray has no box of its own).
    auto meets = [&](const btDbvtNode* n) {
        const btVector3& lo = n->volume.Mins();
        const btVector3& hi = n->volume.Maxs();
        float tmin = ((NegX ? hi : lo).x() - fx) * ix;
        float tmax = ((NegX ? lo : hi).x() - fx) * ix;
        const float tymin = ((NegY ? hi : lo).y() - fy) * iy;
        const float tymax = ((NegY ? lo : hi).y() - fy) * iy;
        if (tmin > tymax || tymin > tmax) return false;
        if (tymin > tmin) tmin = tymin;
        if (tymax < tmax) tmax = tymax;
        const float tzmin = ((NegZ ? hi : lo).z() - fz) * iz;
        const float tzmax = ((NegZ ? lo : hi).z() - fz) * iz;
        if (tmin > tzmax || tzmin > tmax) return false;
        if (tzmin > tmin) tmin = tzmin;
        if (tzmax < tmax) tmax = tzmax;
        return tmin < lambdaMax && tmax > 0.f;
    };
    if (!root || !meets(root)) return;
    if (stack.size() < 64) stack.resize(64);
    const btDbvtNode** top = stack.data();
    size_t room = stack.size(), depth = 0;
    top[depth++] = root;
    do {
        const btDbvtNode* n = top[--depth];
        if (n->isleaf()) {
            leaf(n);
            continue;
        }
        if (depth + 2 > room) {
            stack.resize(room * 2);
            top = stack.data();
            room = stack.size();
        }
        if (meets(n->childs[0])) top[depth++] = n->childs[0];
        if (meets(n->childs[1])) top[depth++] = n->childs[1];
    } while (depth);
}

}  // namespace

void BroadphaseRayTest(const btDbvtBroadphase& broadphase, const btVector3& from, const btVector3& to,
                       btCollisionWorld::RayResultCallback& cb, std::vector<const btDbvtNode*>& stack) {
    // The direction, its reciprocals and the ray's length as the world's ray test works them out.
    btVector3 dir = to - from;
    dir.normalize();
    btVector3 inv;
    for (int i = 0; i < 3; ++i)
        inv[i] = dir[i] == 0.f ? float(BT_LARGE_FLOAT) : 1.f / dir[i];
    const float lambdaMax = dir.dot(to - from);
    btTransform fromPose, toPose;
    fromPose.setIdentity();
    fromPose.setOrigin(from);
    toPose.setIdentity();
    toPose.setOrigin(to);
    auto leaf = [&](const btDbvtNode* n) {
        if (cb.m_closestHitFraction == 0.f) return;
        auto* proxy = static_cast<btBroadphaseProxy*>(n->data);
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!cb.needsCollision(object->getBroadphaseHandle())) return;
        btCollisionWorld::rayTestSingle(fromPose, toPose, object, object->getCollisionShape(),
                                        object->getWorldTransform(), cb);
    };
    const int signs = int(inv.x() < 0.f) | int(inv.y() < 0.f) << 1 | int(inv.z() < 0.f) << 2;
    // The moving objects' tree, then the resting ones'.
    for (const btDbvt& set : broadphase.m_sets) {
        switch (signs) {
            case 0:
                WalkRay<false, false, false>(set.m_root, from, inv, lambdaMax, stack, leaf);
                break;
            case 1:
                WalkRay<true, false, false>(set.m_root, from, inv, lambdaMax, stack, leaf);
                break;
            case 2:
                WalkRay<false, true, false>(set.m_root, from, inv, lambdaMax, stack, leaf);
                break;
            case 3:
                WalkRay<true, true, false>(set.m_root, from, inv, lambdaMax, stack, leaf);
                break;
            case 4:
                WalkRay<false, false, true>(set.m_root, from, inv, lambdaMax, stack, leaf);
                break;
            case 5:
                WalkRay<true, false, true>(set.m_root, from, inv, lambdaMax, stack, leaf);
                break;
            case 6:
                WalkRay<false, true, true>(set.m_root, from, inv, lambdaMax, stack, leaf);
                break;
            default:
                WalkRay<true, true, true>(set.m_root, from, inv, lambdaMax, stack, leaf);
                break;
        }
    }
}

}  // namespace engine
