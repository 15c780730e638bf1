/*
 * Drives a small scene for trying out rendering, tweens and clicks. Start copies the component's
 * fog and sky fields into the render system's settings, Update turns the model each frame, and a
 * click updates the label and plays two tweens on the model. Missing nodes or components are
 * skipped, so a partly built scene still runs.
 */
#include "main/render_test_scene.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/prefab/component_registry.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "engine/render/render_tweens.h"
#include "engine/resources/material.h"
#include "engine/resources/resources.h"
#include "engine/tween/tween_shortcuts.h"
#include "engine/ui/text.h"

using namespace engine;

namespace {
const Color kPalette[] = {
    {0.85f, 0.2f, 0.15f}, {0.2f, 0.6f, 0.95f}, {0.95f, 0.8f, 0.2f}, {0.3f, 0.85f, 0.4f}};
}

// Looked up afresh on each call, so no pointer outlives the node; callers check for null.
Node* RenderTestScene::Model() const {
    return engine().Find(model);
}

void RenderTestScene::Start() {
    RenderSystem* rs = RenderSystem::Of(engine());
    if (!rs) return;
    RenderSettings& s = rs->settings();
    s.fog = fog;
    s.fogColor = fogColor;
    s.fogStartDistance = fogStart;
    s.fogEndDistance = fogEnd;
    if (!skybox.empty())
        if (Resources* res = Resources::Of(engine())) s.skybox = res->Load<Material>(skybox);
}

// Scaled by the frame time, so speed does not depend on frame rate: 30 degrees per second over a
// 0.1 s frame turns 3 degrees.
void RenderTestScene::Update() {
    if (Node* m = Model())
        m->transform().Rotate(Vec3(0.f, spin * engine().time().deltaTime(), 0.f), Space::World);
}

void RenderTestScene::OnPointerClick(PointerEventData&) {
    ++clicks_;
    if (Node* n = node()->Find(label); n)
        if (auto* t = n->GetComponent<Text>()) t->SetText("Clicks: " + std::to_string(clicks_));
    if (Node* m = Model()) {
        // The count has already gone up, so the first click takes palette entry 1 and the fourth
        // wraps round to entry 0. Unscaled tweens keep playing when game time is slowed or
        // stopped.
        if (auto* r = m->GetComponent<MeshRenderer>())
            tween::ColorTo(r, kPalette[clicks_ % std::size(kPalette)], 0.25f).SetUnscaled();
        tween::PunchScale(m, Vec3(0.25f), 0.4f).SetUnscaled();
    }
    LOG_INFO("app") << "test scene clicked " << clicks_ << " times";
}

// main calls this separately from RegisterGameComponents, so a program that calls only the latter
// does not know this type.
void RenderTestScene::Register(ComponentRegistry& registry) {
    registry.Register<RenderTestScene>("RenderTestScene", [](RenderTestScene& s, FieldReader& f) {
        f.Read("label", s.label);
        f.Read("model", s.model);
        f.Read("skybox", s.skybox);
        f.Read("fog", s.fog);
        f.Read("fogColor", s.fogColor);
        f.Read("fogStart", s.fogStart);
        f.Read("fogEnd", s.fogEnd);
        f.Read("spin", s.spin);
    });
}
