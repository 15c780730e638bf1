#pragma once
// A ray or a box through the broadphase, for the physics sources and their tests.
#include <btBulletCollisionCommon.h>

#include <vector>

namespace engine {

// The filter groups of the objects each of a broadphase's two trees holds (its DYNAMIC_SET, then its
// FIXED_SET), for a ray to leave out a tree holding nothing it could take. Read down the broadphase's
// lists again only when an object may have come into a tree or left it since the last read.
class TreeGroups {
public:
    // The broadphase gives every object it takes in a new id and counts its steps, and an object's
    // group is set when it is taken in. Between steps and with no object taken in, an object leaves a
    // tree only by being removed, which lowers that tree's count, or by moving from the resting tree
    // to the moving one, one over from one count to the other: no mix of those leaves both counts as
    // they were, so unchanged ids, steps and counts mean the same objects in the same trees.
    const int* Of(const btDbvtBroadphase& broadphase) {
        if (read_ != &broadphase || made_ != broadphase.m_gid || steps_ != broadphase.m_pid ||
            leaves_[0] != broadphase.m_sets[0].m_leaves || leaves_[1] != broadphase.m_sets[1].m_leaves)
            Read(broadphase);
        return groups_;
    }

private:
    void Read(const btDbvtBroadphase& broadphase);
    const btDbvtBroadphase* read_ = nullptr;
    int made_ = 0, steps_ = 0, leaves_[2] = {0, 0};
    int groups_[2] = {0, 0};
};

// What the world's rayTest does over a dynamic-tree broadphase, for less: the callback sees the same
// objects in the same order, so it collects the same hits in the same order. `stack` is scratch,
// kept by the caller so that a ray allocates nothing once it has grown. `groups`: the callback turns
// down every object whose filter group shares no bit with it, so those are not asked about, and a
// tree holding none but those is not walked (`trees` keeps what the trees hold from ray to ray).
void BroadphaseRayTest(const btDbvtBroadphase& broadphase, const btVector3& from, const btVector3& to,
                       btCollisionWorld::RayResultCallback& cb, std::vector<const btDbvtNode*>& stack,
                       int groups = -1, TreeGroups* trees = nullptr);

// What the broadphase's aabbTest does, for less: the callback is given the same objects in the same
// order, those whose boxes meet the box from lo to hi.
void BroadphaseAabbTest(const btDbvtBroadphase& broadphase, const btVector3& lo, const btVector3& hi,
                        btBroadphaseAabbCallback& cb, std::vector<const btDbvtNode*>& stack);

}  // namespace engine
