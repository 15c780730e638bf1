/*
 * Scalar, vector, quaternion and noise helpers that keep no state between calls; SmoothDamp's
 * velocity lives with the caller. The scalar angle functions rest on Repeat and DeltaAngle, which
 * pick the shorter way round. Normalized turns a vector that is too short into an exact zero, and
 * AngleAxis, LookRotation and FromToRotation test for that and fall back to identity. Angles go in
 * and out in degrees and become radians just around the trigonometric calls.
 */
#include "engine/core/mathx.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace engine::math {

float Repeat(float t, float length) {
    if (length == 0.f) return 0.f;
    // Floor, unlike fmod, wraps negatives upward: Repeat(-30, 360) is -30 + 360 = 330. The clamp
    // catches rounding that would land just outside the range.
    return Clamp(t - std::floor(t / length) * length, 0.f, length);
}

float PingPong(float t, float length) {
    // Wraps over a there-and-back trip of twice the length, then folds it: t = 5 with length 3
    // stays 5 and gives 3 - |5 - 3| = 1.
    t = Repeat(t, length * 2.f);
    return length - std::fabs(t - length);
}

float DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.f);
    // The result lies in (-180, 180]. From 10 to 350 the wrapped difference is 340, which becomes
    // -20; an exact half turn stays +180.
    if (delta > 180.f) delta -= 360.f;
    return delta;
}

float LerpAngle(float a, float b, float t) {
    // The result is not wrapped: halfway from 350 to 10 is 350 + 20 * 0.5 = 360.
    return a + DeltaAngle(a, b) * Clamp01(t);
}

float MoveTowards(float current, float target, float maxDelta) {
    // A negative maxDelta never passes this test, so the value then moves away from the target.
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

float MoveTowardsAngle(float current, float target, float maxDelta) {
    float delta = DeltaAngle(current, target);
    if (-maxDelta < delta && delta < maxDelta) return target;
    // Aims at current + delta rather than target, so the step takes the short way: from 350 to 10
    // with maxDelta 5 gives 355, not 345.
    return MoveTowards(current, current + delta, maxDelta);
}

bool Approximately(float a, float b) {
    // The tolerance grows with the larger magnitude, about 0.001 around 1000. The tiny floor keeps
    // it above zero, without which the strict comparison would call 0 and 0 different.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), kEpsilon * 8.f);
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed) {
    // Keeps the division below finite for a zero or negative smoothTime.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.f / smoothTime;
    float x = omega * deltaTime;
    float exp = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float originalTo = target;
    float maxChange = maxSpeed * smoothTime;
    change = Clamp(change, -maxChange, maxChange);
    // Limits speed by pulling the goal nearer: the spring then works on the clamped distance,
    // while originalTo keeps the real target for the overshoot test.
    target = current - change;
    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * exp;
    float output = target + (change + temp) * exp;
    // Never overshoot the target.
    if ((originalTo - current > 0.f) == (output > originalTo)) {
        output = originalTo;
        // output has just been set to the target, so the velocity becomes zero and the next call
        // starts from rest.
        velocity = deltaTime > 0.f ? (output - originalTo) / deltaTime : 0.f;
    }
    return output;
}

Vec3 Lerp(const Vec3& a, const Vec3& b, float t) {
    return a + (b - a) * Clamp01(t);
}
Vec3 LerpUnclamped(const Vec3& a, const Vec3& b, float t) {
    return a + (b - a) * t;
}

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDistance) {
    Vec3 d = target - current;
    float sq = glm::dot(d, d);
    // The zero test guards the division below. The sign test is needed because squaring would hide
    // a negative maxDistance, which is meant to reach the last line and move away from the target.
    if (sq == 0.f || (maxDistance >= 0.f && sq <= maxDistance * maxDistance)) return target;
    return current + d / std::sqrt(sq) * maxDistance;
}

Vec3 SmoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float deltaTime,
                float maxSpeed) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.f / smoothTime;
    float x = omega * deltaTime;
    float exp = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    Vec3 change = current - target;
    Vec3 originalTo = target;
    change = ClampMagnitude(change, maxSpeed * smoothTime);
    Vec3 goal = current - change;
    Vec3 temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * exp;
    Vec3 output = goal + (change + temp) * exp;
    // The vector form of the overshoot test: the product is positive when output lies beyond the
    // target as seen from current. Going from 0 to 10 along one axis, an output of 11 gives 10 * 1
    // > 0.
    if (glm::dot(originalTo - current, output - originalTo) > 0.f) {
        output = originalTo;
        velocity = deltaTime > 0.f ? (output - originalTo) / deltaTime : Vec3(0);
    }
    return output;
}

Vec3 Normalized(const Vec3& v) {
    float len = glm::length(v);
    return len > 1e-5f ? v / len : Vec3(0);
}

Vec3 ClampMagnitude(const Vec3& v, float maxLength) {
    float sq = glm::dot(v, v);
    // With SmoothDamp's default maxSpeed the square overflows to infinity, the comparison fails
    // and v comes back unchanged, which means no limit.
    if (sq > maxLength * maxLength) return v / std::sqrt(sq) * maxLength;
    return v;
}

Vec3 Project(const Vec3& v, const Vec3& onNormal) {
    float sq = glm::dot(onNormal, onNormal);
    if (sq < kEpsilon) return Vec3(0);
    // Dividing by the squared length lets onNormal have any length: (3, 4, 0) onto (0, 2, 0) is
    // (0, 2, 0) * 8 / 4 = (0, 4, 0).
    return onNormal * (glm::dot(v, onNormal) / sq);
}

Vec3 ProjectOnPlane(const Vec3& v, const Vec3& planeNormal) {
    // A zero normal projects to zero, so v is returned as it is.
    return v - Project(v, planeNormal);
}

float Angle(const Vec3& from, const Vec3& to) {
    float denom = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
    if (denom < 1e-15f) return 0.f;
    // Rounding can push the cosine of parallel vectors slightly past 1, where acos gives NaN.
    float dot = Clamp(glm::dot(from, to) / denom, -1.f, 1.f);
    return std::acos(dot) * kRad2Deg;
}

float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis) {
    float unsignedAngle = Angle(from, to);
    // The cross product points along the axis for a positive turn: from +z to +x about +y gives
    // +90. When the product is zero, as with an axis square to it, the angle stays positive.
    float s = glm::dot(axis, glm::cross(from, to));
    return s < 0.f ? -unsignedAngle : unsignedAngle;
}

Quat AngleAxis(float degrees, const Vec3& axis) {
    Vec3 n = Normalized(axis);
    if (n == Vec3(0)) return Identity();
    return glm::angleAxis(degrees * kDeg2Rad, n);
}

namespace {
// glm::angleAxis about a unit axis; a turn of nought (either sign) skips the sine and cosine, which
// give that nought and 1 exactly. Wheels spin about one axis only.
Quat Turn(float radians, const Vec3& axis) {
    if (radians != 0.f) return glm::angleAxis(radians, axis);
    return Quat(1.f, axis * (radians * 0.5f));
}
}  // namespace

// The rightmost factor acts first. Euler(90, 90, 0) tips +z down to -y, and the y turn then leaves
// it there; in the opposite order +z would end up at +x.
Quat Euler(float x, float y, float z) {
    // AngleAxis about axes of unit length already, which its normalizing leaves as they are.
    return Turn(y * kDeg2Rad, Up()) * Turn(x * kDeg2Rad, Right()) * Turn(z * kDeg2Rad, Forward());
}

Vec3 EulerAngles(const Quat& qIn) {
    Quat q = glm::normalize(qIn);
    glm::mat3 m = glm::mat3_cast(q);
    // m[col][row]; R = Ry * Rx * Rz.
    float sx = -m[2][1];
    // Rounding may carry the sine just outside [-1, 1], where asin gives NaN.
    sx = Clamp(sx, -1.f, 1.f);
    float x = std::asin(sx);
    float y, z;
    // Both arguments of each atan2 below carry a factor cos x, which cancels while it is well
    // above zero. Past a sine of 0.9999, about 89.2 degrees, it is too small to rely on, and y and
    // z turn about nearly the same axis.
    if (std::fabs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: put everything into y.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.f;
    }
    auto wrap = [](float rad) {
        float d = rad * kRad2Deg;
        // fmod gives back a value within a turn as it is, and asin and atan2 give at most half a turn.
        if (!(std::fabs(d) < 360.f)) d = std::fmod(d, 360.f);
        if (d < 0.f) d += 360.f;
        // Needed after the addition: -0.000001 + 360 rounds to exactly 360 in a float, which must
        // come out as 0.
        if (d >= 360.f) d -= 360.f;
        return d;
    };
    return {wrap(x), wrap(y), wrap(z)};
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
    Vec3 f = Normalized(forward);
    if (f == Vec3(0)) return Identity();
    // The order matters: up cross forward gives right, as +y cross +z is +x.
    Vec3 r = glm::cross(up, f);
    // The fallback crosses with Up, unless f is itself nearly vertical, where that product would
    // vanish too and Right is used.
    if (glm::dot(r, r) < 1e-12f) {
        // Up parallel to forward: pick any perpendicular.
        r = glm::cross(std::fabs(f.y) < 0.99f ? Up() : Right(), f);
    }
    r = glm::normalize(r);
    // f and r are perpendicular unit vectors, so u is already of unit length. It replaces the
    // caller's up, which need not be square to forward.
    Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}

Quat FromToRotation(const Vec3& from, const Vec3& to) {
    Vec3 a = Normalized(from), b = Normalized(to);
    if (a == Vec3(0) || b == Vec3(0)) return Identity();
    float d = glm::dot(a, b);
    // Directions closer than about 0.08 degrees count as equal.
    if (d >= 1.f - 1e-6f) return Identity();
    // For opposite directions the cross product vanishes and gives no axis, so this makes a half
    // turn about some perpendicular. Up takes over when a lies along Right.
    if (d <= -1.f + 1e-6f) {
        Vec3 axis = glm::cross(Right(), a);
        if (glm::dot(axis, axis) < 1e-6f) axis = glm::cross(Up(), a);
        return glm::angleAxis(kPi, glm::normalize(axis));
    }
    Vec3 c = glm::cross(a, b);
    // Adding 1 to the cosine halves the angle once normalized: at 90 degrees, w = 1 and |c| = 1
    // become 0.707 each, the cosine and sine of 45.
    Quat q(1.f + d, c.x, c.y, c.z);
    return glm::normalize(q);
}

Quat SlerpUnclamped(const Quat& a, const Quat& b, float t) {
    return glm::normalize(glm::slerp(a, b, t));
}
Quat Slerp(const Quat& a, const Quat& b, float t) {
    return SlerpUnclamped(a, b, Clamp01(t));
}

Quat Lerp(const Quat& a, const Quat& b, float t) {
    t = Clamp01(t);
    // q and -q are the same rotation; flipping one when the dot product is negative blends along
    // the shorter way.
    Quat bb = glm::dot(a, b) < 0.f ? -b : b;
    return glm::normalize(
        Quat(a.w + (bb.w - a.w) * t, a.x + (bb.x - a.x) * t, a.y + (bb.y - a.y) * t, a.z + (bb.z - a.z) * t));
}

float Angle(const Quat& a, const Quat& b) {
    // The absolute value treats q and -q as equal, so the result stays within 0 to 180. The dot
    // product is the cosine of half the angle, hence the doubling below.
    float d = std::min(std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.f);
    return d > 1.f - 1e-6f ? 0.f : std::acos(d) * 2.f * kRad2Deg;
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    float angle = Angle(from, to);
    // Angle returns an exact 0 for rotations closer than about 0.16 degrees, so this test suffices
    // to avoid dividing by zero.
    if (angle == 0.f) return to;
    // The fraction of the way to go: 30 degrees out of 90 gives t = 1/3. The cap at 1 stops it at
    // to; a negative maxDegrees turns away from it.
    return SlerpUnclamped(from, to, std::min(1.f, maxDegrees / angle));
}

Quat Inverse(const Quat& q) {
    return glm::inverse(q);
}

Mat4 TRS(const Vec3& position, const Quat& rotation, const Vec3& scale) {
    Mat4 m = glm::mat4_cast(rotation);
    // Scaling the columns equals multiplying by a scale matrix on the right, so a point is scaled
    // along its local axes, then rotated, then moved.
    m[0] *= scale.x;
    m[1] *= scale.y;
    m[2] *= scale.z;
    m[3] = Vec4(position, 1.f);
    return m;
}

namespace {
// Ken Perlin's reference permutation, repeated.
const int kPerm[512] = {
#define P                                                                                                    \
    151, 160, 137, 91, 90, 15, 131, 13, 201, 95, 96, 53, 194, 233, 7, 225, 140, 36, 103, 30, 69, 142, 8, 99, \
        37, 240, 21, 10, 23, 190, 6, 148, 247, 120, 234, 75, 0, 26, 197, 62, 94, 252, 219, 203, 117, 35, 11, \
        32, 57, 177, 33, 88, 237, 149, 56, 87, 174, 20, 125, 136, 171, 168, 68, 175, 74, 165, 71, 134, 139,  \
        48, 27, 166, 77, 146, 158, 231, 83, 111, 229, 122, 60, 211, 133, 230, 220, 105, 92, 41, 55, 46, 245, \
        40, 244, 102, 143, 54, 65, 25, 63, 161, 1, 216, 80, 73, 209, 76, 132, 187, 208, 89, 18, 169, 200,    \
        196, 135, 130, 116, 188, 159, 86, 164, 100, 109, 198, 173, 186, 3, 64, 52, 217, 226, 250, 124, 123,  \
        5, 202, 38, 147, 118, 126, 255, 82, 85, 212, 207, 206, 59, 227, 47, 16, 58, 17, 182, 189, 28, 42,    \
        223, 183, 170, 213, 119, 248, 152, 2, 44, 154, 163, 70, 221, 153, 101, 155, 167, 43, 172, 9, 129,    \
        22, 39, 253, 19, 98, 108, 110, 79, 113, 224, 232, 178, 185, 112, 104, 218, 246, 97, 228, 251, 34,    \
        242, 193, 238, 210, 144, 12, 191, 179, 162, 241, 81, 51, 145, 235, 249, 14, 239, 107, 49, 192, 214,  \
        31, 181, 199, 106, 157, 184, 84, 204, 176, 115, 121, 50, 45, 127, 4, 150, 254, 138, 236, 205, 93,    \
        222, 114, 67, 29, 24, 72, 243, 141, 128, 195, 78, 66, 215, 61, 156, 180
    P, P
#undef P
};
// Has zero first and second derivatives at 0 and 1, so neighbouring cells join without a visible
// crease. Fade(0.5) is 0.5.
float Fade(float t) {
    return t * t * t * (t * (t * 6.f - 15.f) + 10.f);
}
// The low three bits pick one of eight gradient directions; the result is its dot product with the
// offset (x, y).
float Grad(int hash, float x, float y) {
    switch (hash & 7) {
        case 0:
            return x + y;
        case 1:
            return -x + y;
        case 2:
            return x - y;
        case 3:
            return -x - y;
        case 4:
            return x;
        case 5:
            return -x;
        case 6:
            return y;
        default:
            return -y;
    }
}
}  // namespace

float PerlinNoise(float x, float y) {
    // The mask makes the pattern repeat every 256 units and works for negatives: -1 becomes 255.
    // The floored coordinate must fit in an int.
    int xi = static_cast<int>(std::floor(x)) & 255;
    int yi = static_cast<int>(std::floor(y)) & 255;
    float xf = x - std::floor(x);
    float yf = y - std::floor(y);
    float u = Fade(xf), v = Fade(yf);
    // The largest index is 255 + 255 + 1 = 511, which is why the table holds the permutation
    // twice.
    int aa = kPerm[kPerm[xi] + yi], ab = kPerm[kPerm[xi] + yi + 1];
    int ba = kPerm[kPerm[xi + 1] + yi], bb = kPerm[kPerm[xi + 1] + yi + 1];
    // Each corner's gradient takes the offset from that corner, hence the -1 on the far sides. At
    // whole coordinates all the blends give 0, so the noise there is 0.5.
    float x1 = LerpUnclamped(Grad(aa, xf, yf), Grad(ba, xf - 1.f, yf), u);
    float x2 = LerpUnclamped(Grad(ab, xf, yf - 1.f), Grad(bb, xf - 1.f, yf - 1.f), u);
    float n = LerpUnclamped(x1, x2, v);  // about [-1, 1]
    return Clamp01((n + 1.f) * 0.5f);
}

}  // namespace engine::math
