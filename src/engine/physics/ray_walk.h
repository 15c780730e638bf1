#pragma once
// A ray or a box through the broadphase, for the physics sources and their tests.
#include <btBulletCollisionCommon.h>

#include <vector>

namespace engine {

// What the world's rayTest does over a dynamic-tree broadphase, for less: the callback sees the same
// objects in the same order, so it collects the same hits in the same order. `stack` is scratch,
// kept by the caller so that a ray allocates nothing once it has grown. `groups`: the callback turns
// down every object whose filter group shares no bit with it, so those are not asked about, and a
// tree holding none but those is not walked.
void BroadphaseRayTest(const btDbvtBroadphase& broadphase, const btVector3& from, const btVector3& to,
                       btCollisionWorld::RayResultCallback& cb, std::vector<const btDbvtNode*>& stack,
                       int groups = -1);

// What the broadphase's aabbTest does, for less: the callback is given the same objects in the same
// order, those whose boxes meet the box from lo to hi.
void BroadphaseAabbTest(const btDbvtBroadphase& broadphase, const btVector3& lo, const btVector3& hi,
                        btBroadphaseAabbCallback& cb, std::vector<const btDbvtNode*>& stack);

}  // namespace engine
