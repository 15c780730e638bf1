#pragma once
// GLM plus the helpers the game leans on. Conventions: +z forward, +y up, +x right; angles in
// degrees; Euler angles apply z, then x, then y (the order the game's data was authored in).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.f) : r(r_), g(g_), b(b_), a(a_) {}
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    bool operator==(const Color&) const = default;
};

namespace math {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.f;
constexpr float kRad2Deg = 180.f / kPi;
constexpr float kEpsilon = 1.17549435e-38f;

inline Vec3 Forward() {
    return {0, 0, 1};
}
inline Vec3 Up() {
    return {0, 1, 0};
}
inline Vec3 Right() {
    return {1, 0, 0};
}
inline Quat Identity() {
    return Quat(1, 0, 0, 0);
}

// Value below lo gives lo, else above hi gives hi; with lo > hi that makes lo win below it and hi
// above it, which is what the game's data was tuned against.
inline float Clamp(float v, float lo, float hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}
inline int Clamp(int v, int lo, int hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}
inline float Clamp01(float v) {
    return Clamp(v, 0.f, 1.f);
}
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
inline float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
inline float InverseLerp(float a, float b, float v) {
    return a != b ? Clamp01((v - a) / (b - a)) : 0.f;
}
inline float Sign(float v) {
    return v >= 0.f ? 1.f : -1.f;
}
float Repeat(float t, float length);
float PingPong(float t, float length);
float DeltaAngle(float current, float target);
float LerpAngle(float a, float b, float t);
float MoveTowards(float current, float target, float maxDelta);
float MoveTowardsAngle(float current, float target, float maxDelta);
bool Approximately(float a, float b);
// Critically damped spring towards target; velocity is carried between calls.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = 3.402823466e+38f);

Vec3 Lerp(const Vec3& a, const Vec3& b, float t);
Vec3 LerpUnclamped(const Vec3& a, const Vec3& b, float t);
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDistance);
Vec3 SmoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float deltaTime,
                float maxSpeed = 3.402823466e+38f);
// Unit vector, or zero for vectors too short to have a direction.
Vec3 Normalized(const Vec3& v);
Vec3 ClampMagnitude(const Vec3& v, float maxLength);
Vec3 Project(const Vec3& v, const Vec3& onNormal);
Vec3 ProjectOnPlane(const Vec3& v, const Vec3& planeNormal);
// Unsigned angle in degrees between two directions.
float Angle(const Vec3& from, const Vec3& to);
float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis);

Quat Euler(float x, float y, float z);
inline Quat Euler(const Vec3& e) {
    return Euler(e.x, e.y, e.z);
}
// Euler angles of a rotation, each in [0, 360).
Vec3 EulerAngles(const Quat& q);
Quat AngleAxis(float degrees, const Vec3& axis);
// Rotation whose +z is forward and whose +y is as close to up as it can be; identity for a zero forward.
Quat LookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));
Quat FromToRotation(const Vec3& from, const Vec3& to);
Quat Slerp(const Quat& a, const Quat& b, float t);
Quat SlerpUnclamped(const Quat& a, const Quat& b, float t);
Quat Lerp(const Quat& a, const Quat& b, float t);
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);
float Angle(const Quat& a, const Quat& b);
Quat Inverse(const Quat& q);

Mat4 TRS(const Vec3& position, const Quat& rotation, const Vec3& scale);

// Smooth 2D gradient noise, roughly in [0, 1].
float PerlinNoise(float x, float y);

}  // namespace math
}  // namespace engine
