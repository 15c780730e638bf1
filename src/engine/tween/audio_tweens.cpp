/*
 * Builds a volume tween on the node-linked Fade, holding the source weakly so that once it is gone
 * the getter reads 0 and the setter does nothing.
 */
#include "engine/tween/audio_tweens.h"

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/tween/tween_shortcuts.h"

namespace engine::tween {

TweenHandle Fade(AudioSource* source, float volume, float duration) {
    // A source without a node is refused too, since the tween links to that node.
    if (!source || !source->node()) {
        LOG_ERROR("tween") << "volume tween without a source; not started";
        return {};
    }
    // The source may be removed from a node that lives on.
    Weak<AudioSource> weak(source);
    return Fade(
               source->node(), [weak] { return weak ? weak->volume() : 0.f; },
               [weak](const float& v) {
                   if (weak) weak->SetVolume(v);
               },
               volume, duration)
        .SetTarget(source);
}

}  // namespace engine::tween
