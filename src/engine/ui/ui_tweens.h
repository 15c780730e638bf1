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

namespace tween {

TweenHandle Fade(CanvasGroup* group, float alpha, float duration);
// The alpha of an image's or a text's colour.
TweenHandle Fade(Graphic* graphic, float alpha, float duration);
TweenHandle ColorTo(Graphic* graphic, Color to, float duration);
TweenHandle FillAmount(Image* image, float amount, float duration);

}  // namespace tween
}  // namespace engine
