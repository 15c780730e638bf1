#pragma once
// Tweens of the things that exist in the engine, made in one call. Node tweens are bound to their
// node and die with it; the generic getter/setter forms take the node they belong to, so that a
// widget's fade, fill or volume tween is one line around them. Everything returns an empty handle
// (and logs) when given no node.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/mathx.h"
#include "engine/tween/punch_shake.h"
#include "engine/tween/tween.h"
#include "engine/tween/tweens.h"
#include "engine/tween/value_tween.h"

namespace engine {

class Material;
class RectTransform;

// Fast: the shortest way to the end rotation. Beyond360: Euler angles as given, so 0 to 720 on z
// turns twice (and incremental loops keep spinning). A relative rotation always turns by the angles
// given, in either mode: +360 on z is one full turn.
enum class RotateMode { Fast, Beyond360 };

namespace tween {

// --- Any value by getter and setter; link binds it to a node (none: lives until it ends) ---
template <class T>
TweenHandle To(Engine& engine, Node* link, std::function<T()> get, std::function<void(const T&)> set, T end,
               float duration) {
    auto t = std::make_shared<ValueTween<T>>(std::move(get), std::move(set), end, duration);
    if (link) t->SetLink(link);
    return Tweens::Of(engine).Add(std::move(t));
}
TweenHandle To(Node* link, std::function<float()> get, std::function<void(const float&)> set, float end,
               float duration);
// Opacity as a plain float (a canvas group's alpha, an audio volume).
TweenHandle Fade(Node* link, std::function<float()> get, std::function<void(const float&)> set, float alpha,
                 float duration);
// Only the alpha of a colour (an image's or a text's).
TweenHandle FadeAlpha(Node* link, std::function<Color()> get, std::function<void(const Color&)> set,
                      float alpha, float duration);
TweenHandle ColorTo(Node* link, std::function<Color()> get, std::function<void(const Color&)> set, Color end,
                    float duration);
TweenHandle Punch(Node* link, std::function<Vec3()> get, std::function<void(const Vec3&)> set, Vec3 punch,
                  float duration, int vibrato = 10, float elasticity = 1.f);
TweenHandle Shake(Node* link, std::function<Vec3()> get, std::function<void(const Vec3&)> set, Vec3 strength,
                  float duration, int vibrato = 10, float randomness = 90.f, bool snapping = false,
                  bool fadeOut = true);

// --- Transforms ---
TweenHandle Move(Node* node, Vec3 to, float duration);
TweenHandle MoveX(Node* node, float x, float duration);
TweenHandle MoveY(Node* node, float y, float duration);
TweenHandle MoveZ(Node* node, float z, float duration);
TweenHandle LocalMove(Node* node, Vec3 to, float duration);
TweenHandle LocalMoveX(Node* node, float x, float duration);
TweenHandle LocalMoveY(Node* node, float y, float duration);
TweenHandle LocalMoveZ(Node* node, float z, float duration);
// Euler degrees.
TweenHandle Rotate(Node* node, Vec3 to, float duration, RotateMode mode = RotateMode::Fast);
TweenHandle LocalRotate(Node* node, Vec3 to, float duration, RotateMode mode = RotateMode::Fast);
TweenHandle Rotate(Node* node, Quat to, float duration);
TweenHandle Scale(Node* node, Vec3 to, float duration);
TweenHandle Scale(Node* node, float to, float duration);
TweenHandle ScaleX(Node* node, float x, float duration);
TweenHandle ScaleY(Node* node, float y, float duration);
TweenHandle ScaleZ(Node* node, float z, float duration);
TweenHandle PunchPosition(Node* node, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1.f);
TweenHandle PunchScale(Node* node, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1.f);
TweenHandle PunchRotation(Node* node, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1.f);
TweenHandle ShakePosition(Node* node, float duration, Vec3 strength, int vibrato = 10,
                          float randomness = 90.f, bool snapping = false, bool fadeOut = true);
TweenHandle ShakeScale(Node* node, float duration, Vec3 strength, int vibrato = 10, float randomness = 90.f,
                       bool fadeOut = true);
TweenHandle ShakeRotation(Node* node, float duration, Vec3 strength, int vibrato = 10,
                          float randomness = 90.f, bool fadeOut = true);

// --- Rect transforms ---
TweenHandle AnchoredMove(RectTransform* rect, Vec2 to, float duration);
TweenHandle AnchoredMoveX(RectTransform* rect, float x, float duration);
TweenHandle AnchoredMoveY(RectTransform* rect, float y, float duration);
TweenHandle SizeDelta(RectTransform* rect, Vec2 to, float duration);
TweenHandle PunchAnchored(RectTransform* rect, Vec2 punch, float duration, int vibrato = 10,
                          float elasticity = 1.f);

// --- Materials (kept alive by the tween) ---
TweenHandle MaterialColor(Node* link, std::shared_ptr<Material> material, Color to, float duration);
TweenHandle MaterialFloat(Node* link, std::shared_ptr<Material> material, std::string property, float to,
                          float duration);

// --- The clock ---
// The global time scale; unscaled, or a tween towards 0 would stop itself. Target: the engine's Time.
TweenHandle TimeScale(Engine& engine, float to, float duration);
// A zero-length tween: fn after `delay` seconds (scaled unless set otherwise).
TweenHandle DelayedCall(Engine& engine, float delay, std::function<void()> fn);

}  // namespace tween
}  // namespace engine
