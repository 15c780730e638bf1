#pragma once
// Tweens of what renderers show, as thin wrappers on the getter/setter tween: each is bound to the
// renderer's node (and dies with it) and has the renderer as its target. The colour tween works on the
// renderer's own material, so other things that share the material keep their colour.
#include "engine/core/mathx.h"
#include "engine/tween/tween.h"

namespace engine {

class Renderer;

namespace tween {

TweenHandle ColorTo(Renderer* renderer, Color to, float duration);
TweenHandle Fade(Renderer* renderer, float alpha, float duration);

}  // namespace tween
}  // namespace engine
