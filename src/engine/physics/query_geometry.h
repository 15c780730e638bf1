#pragma once
// Exact answers for the queries' simple shapes, worked out on the shapes' own axes: where a ray meets
// a box, ball or capsule, whether two boxes overlap, where a swept box first meets another, and the
// box a shape's sweep can reach. Plain geometry, for the physics sources.
#include <btBulletCollisionCommon.h>

namespace engine {

// A box holding every broadphase box Bullet's sweep of shape from one pose to another can visit: it
// runs a ray from origin to origin, fattened by the shape's box turned as at the start.
void SweptBounds(const btConvexShape& shape, const btTransform& from, const btTransform& to, btVector3& lo,
                 btVector3& hi);

// Whether two boxes overlap, told by their separating axes where the answer is clear by a margin
// either way: the contact test says the same, and its cost is all in the contacts a query throws
// away. Boxes about touching are left to the contact test.
enum class Overlap { Clear, Unsure, Deep };

Overlap BoxOverlap(const btBoxShape& a, const btTransform& poseA, const btBoxShape& b,
                   const btTransform& poseB);

// Where a box moving along dir (unit) first meets a box standing still, worked out on their
// separating axes: the time of first touch is the latest time all of them start to overlap. Bullet's
// sweep gets there by steps to within its tolerance, and at a cost that adds up over a rival's
// casts each frame. False when they never meet within the length (or only ever overlapped).
struct BoxSweep {
    float distance = 0.f;
    btVector3 normal{0, 0, 0};  // on the box met, toward the moving one
    btVector3 point{0, 0, 0};
    bool startsInside = false;  // no answer: the boxes overlap at the start
};

bool SweepBoxes(const btBoxShape& moving, const btTransform& from, const btVector3& dir, float length,
                const btBoxShape& still, const btTransform& pose, BoxSweep& out);

// Where a ray meets a box, sphere or capsule, worked out exactly in the shape's frame. Bullet's ray
// tests against convex shapes are iterative: its default one lands millimetres off round shapes,
// and its other one tilts box-face normals by up to a few degrees, which is enough to push a
// free-rolling wheel along. False for other shapes (Bullet's answer stands).
struct Exact {
    bool inside = false;
    bool hit = false;
    float t = 0.f;
    btVector3 normal{0, 0, 0};
};

bool ExactRay(const btCollisionShape& shape, const btTransform& pose, const btVector3& from,
              const btVector3& dir, float length, Exact& out);

}  // namespace engine
