/*
 * A floating pickup that spins and bobs once woken and is collected by the player's racer. Waking
 * sets the running flag, and collecting clears it, so the flag marks the time in which the gem can
 * be taken. Collecting plays the effect and sound, notifies the listener and replaces the idle
 * motion with a short hop.
 */
#include "world/map_element_gem.h"

#include <nlohmann/json.hpp>

#include "data/state/game_manager.h"
#include "engine/core/node.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/tween/tween_shortcuts.h"
#include "engine/tween/tweens.h"
#include "ui/sample_sound2d.h"
#include "world/motorcycle_host.h"
#include "world/track_file_format.h"

void MapElementGem::Serialize(const Json& entry) {
    transform().SetLocalPosition(
        {track::Real(entry, "px"), track::Real(entry, "py"), track::Real(entry, "pz")});
    node()->SetLayer(kLayer);
    if (auto* collider = node()->GetComponent<engine::Collider>()) collider->SetTrigger(true);
}

void MapElementGem::Enter() {
    MapElement::Enter();
    // One full turn per second. Incremental loops continue from the angle reached, so the spin has
    // no seam.
    engine::tween::LocalRotate(node(), {0.f, 360.f, 0.f}, 1.f, engine::RotateMode::Beyond360)
        .SetRelative()
        .SetEase(engine::Ease::Linear)
        .SetLoops(-1, engine::LoopType::Incremental);
    // Yoyo runs the move back again: a gem at y 1 rises to 1.3 in half a second and returns in the
    // next.
    engine::tween::LocalMoveY(node(), 0.3f, 0.5f)
        .SetRelative()
        .SetEase(engine::Ease::InOutSine)
        .SetLoops(-1, engine::LoopType::Yoyo);
}

void MapElementGem::OnTriggerEnter(engine::Collider* other) {
    // Ignores touches before the gem is woken and after it is taken.
    if (!isRunning || !other) return;
    engine::Rigidbody* body = other->attachedRigidbody();
    // The racer is recognised by the node of its rigidbody, so whichever of its colliders touches
    // the gem will do.
    if (!body || !body->node()->GetComponent<MotorcycleHost>()) return;
    // Cleared before the listener runs, so a second collider of the same racer cannot collect the
    // gem again.
    isRunning = false;
    // The effect moves to the gem's parent so that it does not ride along with the hop.
    if (engine::Node* effect = GameManager::PlayEffect(kEffectName, node()))
        effect->SetParent(node()->parent(), true);
    if (!onHostGetted.empty()) onHostGetted();
    if (auto* collider = node()->GetComponent<engine::Collider>()) collider->SetEnabled(false);
    // The endless bob drives the same local y as the hop below, so it has to end first.
    engine::Tweens::Of(engine()).Kill(engine::TweenId(node()));
    engine::tween::LocalMoveY(node(), 1.f, 0.3f).SetRelative().SetEase(engine::Ease::OutBack);
    SampleSound2D::PlayEffect(kSoundKey);
}

MapElement::OrderedJson MapElementGem::ToJson() const {
    const engine::Vec3& p = transform().localPosition();
    OrderedJson out;
    out["path"] = resPathPrefix() + node()->name();
    out["px"] = Widen(p.x);
    out["py"] = Widen(p.y);
    out["pz"] = Widen(p.z);
    return out;
}

std::string MapElementGem::TemplateFault() const {
    return node()->GetComponent<engine::Collider>() ? std::string() : "the gem has no collider";
}
