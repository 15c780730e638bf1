#pragma once
// Tweens of the UI's own values, as thin wrappers on the getter/setter tween: each is bound to the
// widget's node (and dies with it) and has the widget as its target, so kill-by-target finds it.
// The size of a rect is tween::SizeDelta in tween_shortcuts.h.
#include "engine/core/mathx.h"
#include "engine/tween/tween.h"

namespace engine {

class CanvasGroup;
class Graphic;
class Image;
class RectTransform;

namespace tween {

TweenHandle Fade(CanvasGroup* group, float alpha, float duration);
// The alpha of an image's or a text's colour.
TweenHandle Fade(Graphic* graphic, float alpha, float duration);
TweenHandle ColorTo(Graphic* graphic, Color to, float duration);
TweenHandle FillAmount(Image* image, float amount, float duration);
// tween::PunchPosition on a UI node, moved through UiSystem::MoveRect: the same values, and a frame
// with nothing else changed lays out the moved node alone.
TweenHandle PunchPosition(RectTransform* rect, Vec3 punch, float duration, int vibrato = 10,
                          float elasticity = 1.f);

}  // namespace tween
}  // namespace engine
