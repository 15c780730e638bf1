#pragma once
// The volume of an audio source as a tween: bound to the source's node (and dying with it), with the
// source as its target, so killing the source's tweens stops its fades.
#include "engine/tween/tween.h"

namespace engine {

class AudioSource;

namespace tween {

TweenHandle Fade(AudioSource* source, float volume, float duration);

}  // namespace tween
}  // namespace engine
