// GameManager's effects by resource name: instances of the packaged effect templates, the flying
// currency that lands on the currency bar, the flash that outlines a model and the pointing finger. What
// draws them is the installed presentation (GamePresentation).
#include <memory>
#include <string>
#include <vector>

#include "data/state/game_manager.h"
#include "data/state/game_presentation.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic_raycaster.h"

// Turns effect names into template paths, has the installed presentation instantiate them under a
// parent, and adjusts the instance where the effect needs it. This method repeats the name as
// folder and file, so "hit" becomes "Effect/hit/hit"; the ITO and weapon variants add their folder
// and go through PlayITOEffectByPath, which can also schedule the instance's end. PlayFlash makes
// the particles start from the parent's own geometry, and ShowFingerHint raises the parent's
// sorting before it adds the finger. Where a node is returned it can be null, so callers check it.
engine::Node* GameManager::PlayEffect(std::string_view name, engine::Node* parent) {
    std::string n(name);
    return GamePresentation::Installed().Instantiate("Effect/" + n + "/" + n, parent);
}

// A delayDestroy of 0 or less leaves the instance in place. A positive one schedules its
// destruction, so the returned pointer must not be used after that delay.
engine::Node* GameManager::PlayITOEffectByPath(std::string_view path, engine::Node* parent,
                                               float delayDestroy) {
    engine::Node* n = GamePresentation::Installed().Instantiate(path, parent);
    if (n && delayDestroy > 0.f) n->engine().Destroy(n, delayDestroy);
    return n;
}

engine::Node* GameManager::PlayITOEffect(std::string_view name, engine::Node* parent, float delayDestroy) {
    return PlayITOEffectByPath("Effect/ITO/" + std::string(name), parent, delayDestroy);
}

engine::Node* GameManager::PlayWeaponEffect(std::string_view name, engine::Node* parent, float delayDestroy) {
    return PlayITOEffectByPath("Effect/Weapon/" + std::string(name), parent, delayDestroy);
}

engine::Node* GameManager::PlayFlyEffect(std::string_view path, engine::Node* begin, engine::Node* end) {
    return GamePresentation::Installed().PlayFlyEffect(path, begin, end);
}

// Plays the flight only and takes no amount; the balance itself changes through AddCoin or
// SetCoin.
void GameManager::FlyCoinFrom(engine::Node* begin) {
    GamePresentation::Installed().FlyCurrency(GamePresentation::Currency::coin, begin);
}

void GameManager::FlyGemFrom(engine::Node* begin) {
    GamePresentation::Installed().FlyCurrency(GamePresentation::Currency::gem, begin);
}

void GameManager::FlyFlagFrom(engine::Node* begin) {
    GamePresentation::Installed().FlyCurrency(GamePresentation::Currency::flag, begin);
}

namespace {

// Every mesh drawn under `model`, in the model's own space: a weapon's meshes sit on its parts, not on its
// root, and the flash should run over the whole of it.
std::shared_ptr<const engine::Mesh> SurfaceOf(engine::Node* model) {
    if (!model) return nullptr;
    // A mesh on the root itself wins and is shared without a copy; only a model without one gets
    // its parts merged.
    if (auto* own = model->GetComponent<engine::MeshFilter>(); own && own->sharedMesh())
        return own->sharedMesh();
    std::vector<engine::MeshFilter*> filters;
    model->GetComponentsInChildren<engine::MeshFilter>(filters);
    std::vector<engine::Vec3> vertices;
    std::vector<uint32_t> triangles;
    for (engine::MeshFilter* f : filters) {
        const engine::Mesh* mesh = f->sharedMesh().get();
        if (!mesh) continue;
        // Triangles index their own part's vertices, so each index is shifted by the vertices
        // gathered before it. If the first part has 24 vertices, index 3 of the second becomes 27.
        const auto base = static_cast<uint32_t>(vertices.size());
        // Each point goes from the part's space to world and back into the model's space, so parts
        // keep their place relative to the root.
        for (const engine::Vec3& p : mesh->vertices())
            vertices.push_back(
                model->transform().InverseTransformPoint(f->node()->transform().TransformPoint(p)));
        for (uint32_t i : mesh->triangles())
            triangles.push_back(base + i);
    }
    // No parts, or parts without triangles, count as having no surface, and the caller gets null
    // instead of an empty mesh.
    if (triangles.empty()) return nullptr;
    // The merged mesh is a snapshot built anew on each call; parts that move later do not change
    // it.
    auto surface = std::make_shared<engine::Mesh>(model->name() + "Surface");
    surface->SetVertices(std::move(vertices));
    surface->SetTriangles(std::move(triangles));
    return surface;
}

}  // namespace

engine::Node* GameManager::PlayFlash(engine::Node* parent) {
    // Gathered before the flash is instantiated under the same parent, so that meshes inside the
    // flash cannot end up in the surface.
    std::shared_ptr<const engine::Mesh> surface = SurfaceOf(parent);
    engine::Node* n = GamePresentation::Installed().Instantiate("Effect/flash/flash", parent);
    if (!n) return nullptr;
    if (!surface)
        LOG_WARN("effects") << "PlayFlash: '" << (parent ? parent->name() : std::string("(none)"))
                            << "' has no mesh; the flash starts at its centre";
    std::vector<engine::ParticleSystem*> systems;
    n->GetComponentsInChildren<engine::ParticleSystem>(systems, true);
    for (engine::ParticleSystem* s : systems) {
        s->shape.enabled = true;
        s->shape.shapeType = engine::ParticleSystemShapeType::Mesh;
        s->shape.mesh = surface;
    }
    return n;
}

// Changes only systems that simulate in world space. Once switched they are no longer World, so a
// second call with another space leaves them as they are.
void GameManager::TranslateEffectSimulationWorldToCustom(engine::Node* node,
                                                         engine::Node* customSimulationSpace) {
    if (!node) return;
    std::vector<engine::ParticleSystem*> systems;
    node->GetComponentsInChildren<engine::ParticleSystem>(systems, true);
    for (engine::ParticleSystem* s : systems) {
        if (s->main.simulationSpace != engine::ParticleSystemSimulationSpace::World) continue;
        s->main.simulationSpace = engine::ParticleSystemSimulationSpace::Custom;
        // Held weakly, so the particle systems do not keep the space node alive.
        s->main.customSimulationSpace = engine::Weak<engine::Node>(customSimulationSpace);
    }
}

// A repeated call reuses the canvas and raycaster already on the parent but adds another finger.
engine::Node* GameManager::ShowFingerHint(engine::Node* parent) {
    if (!parent) return nullptr;
    auto* canvas = parent->GetComponent<engine::Canvas>();
    if (!canvas) canvas = parent->AddComponent<engine::Canvas>();
    // Without the override the nested canvas would sort with its outer canvas and the order of 100
    // would not count.
    canvas->overrideSorting = true;
    canvas->sortingOrder = 100;
    if (!parent->GetComponent<engine::GraphicRaycaster>()) parent->AddComponent<engine::GraphicRaycaster>();
    return GamePresentation::Installed().Instantiate("Spine/finger", parent);
}
