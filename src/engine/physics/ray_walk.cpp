#include "engine/physics/ray_walk.h"

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

namespace {

// The broadphase's slab test, for one ray against many boxes. Per axis, the ray's distances to the
// box's two sides are worked out as the broadphase works them out, the nearer side first; the smaller
// of the two is exactly that nearer one, so no side is picked by the ray's signs. The ray meets the box
// when its furthest entry is no later than its nearest exit, before its end and ahead of its start:
// the broadphase's comparisons one by one come to the same answer for every box.
struct Slabs {
#if defined(__SSE2__)
    __m128 from, inv, ends;
#else
    btVector3 from, inv;
#endif
    float lambdaMax;

    Slabs(const btVector3& origin, const btVector3& reciprocal, float length) : lambdaMax(length) {
#if defined(__SSE2__)
        from = _mm_setr_ps(origin.x(), origin.y(), origin.z(), 0.f);
        inv = _mm_setr_ps(reciprocal.x(), reciprocal.y(), reciprocal.z(), 0.f);
        ends = _mm_set1_ps(lambdaMax);
#else
        from = origin;
        inv = reciprocal;
#endif
    }

    bool Meets(const btDbvtNode* n) const {
        float enter, exit;
#if defined(__SSE2__)
        const __m128 a = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(&n->volume.Mins().x()), from), inv);
        const __m128 b = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(&n->volume.Maxs().x()), from), inv);
        const __m128 near = _mm_min_ps(a, b), far = _mm_max_ps(a, b);
        // x, y and z only: the fourth lane holds whatever the box keeps there.
        const __m128 in =
            _mm_max_ss(_mm_max_ss(near, _mm_shuffle_ps(near, near, 1)), _mm_movehl_ps(near, near));
        const __m128 out = _mm_min_ss(_mm_min_ss(far, _mm_shuffle_ps(far, far, 1)), _mm_movehl_ps(far, far));
        enter = _mm_cvtss_f32(in);
        exit = _mm_cvtss_f32(out);
#else
        enter = -BT_LARGE_FLOAT;
        exit = BT_LARGE_FLOAT;
        for (int i = 0; i < 3; ++i) {
            const float a = (n->volume.Mins()[i] - from[i]) * inv[i];
            const float b = (n->volume.Maxs()[i] - from[i]) * inv[i];
            enter = std::max(enter, std::min(a, b));
            exit = std::min(exit, std::max(a, b));
        }
#endif
        return enter <= exit && enter < lambdaMax && exit > 0.f;
    }

    // Which of an inner box's two children the ray meets: bit 0 the first, bit 1 the second. The
    // same test side by side, each child's entry and exit taken over its axes in the same order.
    int MeetsChildren(const btDbvtNode* n) const {
#if defined(__SSE2__)
        const btDbvtVolume& v0 = n->childs[0]->volume;
        const btDbvtVolume& v1 = n->childs[1]->volume;
        const __m128 a0 = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(&v0.Mins().x()), from), inv);
        const __m128 b0 = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(&v0.Maxs().x()), from), inv);
        const __m128 a1 = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(&v1.Mins().x()), from), inv);
        const __m128 b1 = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(&v1.Maxs().x()), from), inv);
        const __m128 near0 = _mm_min_ps(a0, b0), far0 = _mm_max_ps(a0, b0);
        const __m128 near1 = _mm_min_ps(a1, b1), far1 = _mm_max_ps(a1, b1);
        // Lanes x0 x1 y0 y1 and z0 z1: the first two lanes end up with each child's x, then y, then z.
        const __m128 nearXY = _mm_unpacklo_ps(near0, near1), nearZ = _mm_unpackhi_ps(near0, near1);
        const __m128 farXY = _mm_unpacklo_ps(far0, far1), farZ = _mm_unpackhi_ps(far0, far1);
        const __m128 in = _mm_max_ps(_mm_max_ps(nearXY, _mm_movehl_ps(nearXY, nearXY)), nearZ);
        const __m128 out = _mm_min_ps(_mm_min_ps(farXY, _mm_movehl_ps(farXY, farXY)), farZ);
        const __m128 meets = _mm_and_ps(_mm_and_ps(_mm_cmple_ps(in, out), _mm_cmplt_ps(in, ends)),
                                        _mm_cmpgt_ps(out, _mm_setzero_ps()));
        return _mm_movemask_ps(meets) & 3;
#else
        return int(Meets(n->childs[0])) | int(Meets(n->childs[1])) << 1;
#endif
    }
};

// The broadphase's own walk spends most of a racer's rays on its boxes: it copies each box to the
// stack and picks its sides by index at every node, and pushes children before testing them. This one
// tests the same boxes (the children of every box met) in the same order: as if it pushed the children
// met, the first child first, and took the last pushed next, so that the second and all below it come
// out first. Only a first child met with its second waits on the stack; a lone child met is gone into at
// once, as it would have been pushed and taken straight back. `childrenMet` gives bit 0 for the first
// child, bit 1 for the second.
template <class ChildrenMet, class Leaf>
void Walk(const btDbvtNode* root, std::vector<const btDbvtNode*>& stack, ChildrenMet&& childrenMet,
          Leaf&& leaf) {
    if (stack.size() < 64) stack.resize(64);
    const btDbvtNode** top = stack.data();
    size_t room = stack.size(), depth = 0;
    const btDbvtNode* n = root;
    for (;;) {
        int meets = 0;
        if (n->isleaf())
            leaf(n);
        else
            meets = childrenMet(n);
        if (meets == 3) {
            if (depth == room) {
                stack.resize(room * 2);
                top = stack.data();
                room = stack.size();
            }
            top[depth++] = n->childs[0];
            n = n->childs[1];
        } else if (meets) {
            n = n->childs[meets >> 1];
        } else if (depth) {
            n = top[--depth];
        } else {
            return;
        }
    }
}

template <class Leaf>
void WalkRay(const btDbvtNode* root, const Slabs& ray, std::vector<const btDbvtNode*>& stack, Leaf&& leaf) {
    if (!root || !ray.Meets(root)) return;
    Walk(
        root, stack, [&](const btDbvtNode* n) { return ray.MeetsChildren(n); }, leaf);
}

// The broadphase's box overlap test (each axis's lower side no higher than the other box's upper and
// its upper no lower than the other's lower), for one box against many: the same comparisons, three
// axes at once.
struct Overlaps {
#if defined(__SSE2__)
    __m128 lo, hi;
#endif
    const btDbvtVolume& box;

    explicit Overlaps(const btDbvtVolume& b) : box(b) {
#if defined(__SSE2__)
        lo = _mm_loadu_ps(&b.Mins().x());
        hi = _mm_loadu_ps(&b.Maxs().x());
#endif
    }

#if defined(__SSE2__)
    // All of x, y and z; the fourth lane holds whatever the box keeps there.
    bool Meets(const btDbvtVolume& v) const {
        const __m128 in = _mm_and_ps(_mm_cmple_ps(_mm_loadu_ps(&v.Mins().x()), hi),
                                     _mm_cmple_ps(lo, _mm_loadu_ps(&v.Maxs().x())));
        return (_mm_movemask_ps(in) & 7) == 7;
    }
#else
    bool Meets(const btDbvtVolume& v) const {
        return Intersect(v, box);
    }
#endif
};

// Each set as the broadphase's own box test walks it, from the last child pushed, but pushing only the
// children that meet the box: those it would have pushed and dropped on meeting them come to nothing.
void WalkBox(const btDbvtNode* root, const Overlaps& box, std::vector<const btDbvtNode*>& stack,
             btBroadphaseAabbCallback& cb) {
    if (!root || !box.Meets(root->volume)) return;
    Walk(
        root, stack,
        [&](const btDbvtNode* n) {
            return int(box.Meets(n->childs[0]->volume)) | int(box.Meets(n->childs[1]->volume)) << 1;
        },
        [&](const btDbvtNode* n) { cb.process(static_cast<btBroadphaseProxy*>(n->data)); });
}

}  // namespace

// The moving tree's objects are those in the broadphase's lists of its two stages, the resting tree's
// those in its last list.
void TreeGroups::Read(const btDbvtBroadphase& broadphase) {
    read_ = &broadphase;
    made_ = broadphase.m_gid;
    steps_ = broadphase.m_pid;
    for (int i = 0; i < 2; ++i)
        leaves_[i] = broadphase.m_sets[i].m_leaves;
    groups_[0] = groups_[1] = 0;
    for (int stage = 0; stage <= btDbvtBroadphase::STAGECOUNT; ++stage) {
        const int in = stage < btDbvtBroadphase::STAGECOUNT ? btDbvtBroadphase::DYNAMIC_SET
                                                            : btDbvtBroadphase::FIXED_SET;
        for (const btDbvtProxy* p = broadphase.m_stageRoots[stage]; p; p = p->links[1])
            groups_[in] |= p->m_collisionFilterGroup;
    }
}

void BroadphaseAabbTest(const btDbvtBroadphase& broadphase, const btVector3& lo, const btVector3& hi,
                        btBroadphaseAabbCallback& cb, std::vector<const btDbvtNode*>& stack) {
    const btDbvtVolume box = btDbvtVolume::FromMM(lo, hi);
    const Overlaps overlaps(box);
    // The moving objects' tree, then the resting ones', as the broadphase's test goes.
    for (const btDbvt& set : broadphase.m_sets)
        WalkBox(set.m_root, overlaps, stack, cb);
}

void BroadphaseRayTest(const btDbvtBroadphase& broadphase, const btVector3& from, const btVector3& to,
                       btCollisionWorld::RayResultCallback& cb, std::vector<const btDbvtNode*>& stack,
                       int groups, TreeGroups* trees) {
    // The direction, its reciprocals and the ray's length as the world's ray test works them out.
    btVector3 dir = to - from;
    dir.normalize();
    btVector3 inv;
    for (int i = 0; i < 3; ++i)
        inv[i] = dir[i] == 0.f ? float(BT_LARGE_FLOAT) : 1.f / dir[i];
    const float lambdaMax = dir.dot(to - from);
    auto leaf = [&](const btDbvtNode* n) {
        if (cb.m_closestHitFraction == 0.f) return;
        auto* proxy = static_cast<btBroadphaseProxy*>(n->data);
        if (!(proxy->m_collisionFilterGroup & groups)) return;
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!cb.needsCollision(object->getBroadphaseHandle())) return;
        // Only a shape the callback leaves to Bullet needs the ray's two ends as poses.
        const btTransform fromPose(btMatrix3x3::getIdentity(), from), toPose(btMatrix3x3::getIdentity(), to);
        btCollisionWorld::rayTestSingle(fromPose, toPose, object, object->getCollisionShape(),
                                        object->getWorldTransform(), cb);
    };
    const Slabs ray(from, inv, lambdaMax);
    // The moving objects' tree, then the resting ones'. A query's layers often leave out every
    // moving object (the racers, their triggers), and then its walk of their tree would find nothing.
    TreeGroups once;
    const int* held = groups == -1 ? nullptr : (trees ? trees : &once)->Of(broadphase);
    for (int set = 0; set < 2; ++set)
        if (!held || (held[set] & groups)) WalkRay(broadphase.m_sets[set].m_root, ray, stack, leaf);
}

}  // namespace engine
