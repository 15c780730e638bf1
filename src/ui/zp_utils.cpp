/*
 * Finds nodes by name, copies templates by path, and turns screen and layer settings into plain
 * numbers. Nothing but the optional load hook is kept on the class: the current engine is asked
 * for afresh, and without one the answers fall back to null, zero insets or the built-in layer
 * table. A copy first goes through the load, which checks that the path holds a node template; the
 * overload with a pose then hands the new node to the re-parenting method.
 */
#include "ui/zp_utils.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/physics/layer_table.h"
#include "engine/physics/physics_world.h"
#include "engine/prefab/prefab.h"
#include "engine/resources/resources.h"
#include "engine/ui/canvas.h"

using engine::Node;

engine::Engine* ZPUtils::CurrentEngine() {
    return engine::Engine::Current();
}

Node* ZPUtils::FindSceneNodeByName(const Node* parent, std::string_view name) {
    if (!parent) return nullptr;
    for (size_t i = 0; i < parent->childCount(); ++i)
        if (Node* c = parent->child(i); c->name() == name) return c;
    return nullptr;
}

// The direct children are compared before any descent, so a child named X beats an X inside an
// earlier sibling. Below that level the earlier sibling's whole subtree is searched first, so a
// deep match there beats a shallower one under a later sibling.
Node* ZPUtils::FindSceneNodeByNameInAllChildren(const Node* parent, std::string_view name) {
    if (!parent) return nullptr;
    if (Node* direct = FindSceneNodeByName(parent, name)) return direct;
    for (size_t i = 0; i < parent->childCount(); ++i)
        if (Node* deep = FindSceneNodeByNameInAllChildren(parent->child(i), name)) return deep;
    return nullptr;
}

std::shared_ptr<engine::Asset> ZPUtils::ResourcesLoad(std::string_view path) {
    // The hook replaces the load completely: when it answers null, the packaged resources are not
    // tried.
    if (resourcesLoad) return resourcesLoad(path);
    engine::Engine* e = CurrentEngine();
    engine::Resources* res = e ? engine::Resources::Of(*e) : nullptr;
    if (!res) {
        LOG_ERROR("ui") << "ZPUtils: no packaged resources to load \"" << path << "\" from";
        return nullptr;
    }
    // A layout or model template is what callers nearly always want; try it first, quietly.
    if (res->Resolve(path, engine::AssetKind::Prefab)) return res->LoadAsset(engine::AssetKind::Prefab, path);
    // The order decides when several kinds share a path: a texture wins over a sound, and a sound
    // over a text.
    for (auto kind : {engine::AssetKind::Texture, engine::AssetKind::AudioClip, engine::AssetKind::Text})
        if (res->Resolve(path, kind)) return res->LoadAsset(kind, path);
    return nullptr;
}

Node* ZPUtils::Instantiate(std::string_view path, Node* parent) {
    auto asset = ResourcesLoad(path);
    if (!asset || asset->kind() != engine::AssetKind::Prefab) {
        LOG_ERROR("ui") << "ZPUtils.Instantiate: \"" << path << "\" holds no node template";
        return nullptr;
    }
    engine::Engine* e = CurrentEngine();
    engine::Resources* res = e ? engine::Resources::Of(*e) : nullptr;
    return res ? res->Instantiate(path, parent) : nullptr;
}

Node* ZPUtils::Instantiate(std::string_view path, Node* parent, const engine::Vec3& localPos,
                           const engine::Quat& localRotation, const engine::Vec3& localScale) {
    // The copy is made without a parent and moved afterwards; the given pose replaces the
    // template's own.
    Node* n = Instantiate(path);
    return n ? AddChild(n, parent, localPos, localRotation, localScale) : nullptr;
}

Node* ZPUtils::AddChild(Node* child, Node* parent, const engine::Vec3& localPos,
                        const engine::Quat& localRotation, const engine::Vec3& localScale) {
    if (!child) return nullptr;
    child->SetParent(parent, false);
    child->transform().SetLocalPosition(localPos);
    child->transform().SetLocalRotation(localRotation);
    child->transform().SetLocalScale(localScale);
    return child;
}

Node* ZPUtils::AddChild(Node* child, Node* parent) {
    // Resets the local pose to no offset, no turn and scale 1, whatever the child had before.
    return AddChild(child, parent, engine::Vec3(0.f), engine::Quat(1.f, 0.f, 0.f, 0.f), engine::Vec3(1.f));
}

engine::Canvas* ZPUtils::RootCanvas() {
    engine::Engine* e = CurrentEngine();
    Node* n = e ? e->Find("Canvas") : nullptr;
    return n ? n->GetComponent<engine::Canvas>() : nullptr;
}

namespace {

struct Screen {
    engine::Vec2 size{0.f};
    engine::Rect safe;
};

// False without an input system or with an empty screen, which keeps the inset methods from
// dividing by zero.
bool ReadScreen(Screen& s) {
    engine::Engine* e = engine::Engine::Current();
    engine::Input* in = e ? engine::Input::Of(*e) : nullptr;
    if (!in) return false;
    s.size = in->screenSize();
    s.safe = in->safeArea();
    return s.size.x > 0.f && s.size.y > 0.f;
}

// The physics world's own table comes first, so masks agree with the layers its simulation uses.
const engine::LayerTable& Layers() {
    engine::Engine* e = engine::Engine::Current();
    if (e)
        if (auto* world = e->GetSubsystem<engine::PhysicsWorld>()) return world->layers();
    // Static because a reference to it is returned; a later call on the same thread that loads the
    // text again overwrites it.
    static thread_local engine::LayerTable loaded;
    engine::Resources* res = e ? engine::Resources::Of(*e) : nullptr;
    if (res && res->Resolve("Physics/Layers", engine::AssetKind::Text)) {
        if (auto text = res->LoadText("Physics/Layers")) {
            loaded = engine::LayerTable::FromJson(*text, "\"Physics/Layers\"");
            return loaded;
        }
    }
    return engine::LayerTable::BuiltIn();
}

}  // namespace

float ZPUtils::safeAreaLeft() {
    Screen s;
    return ReadScreen(s) ? s.safe.x / s.size.x : 0.f;
}
// The safe area's y counts from the bottom edge: on a screen 2000 high, y 60 and height 1800 leave
// 1 - 1860/2000 = 0.07 at the top and 60/2000 = 0.03 at the bottom.
float ZPUtils::safeAreaTop() {
    Screen s;
    return ReadScreen(s) ? 1.f - (s.safe.y + s.safe.height) / s.size.y : 0.f;
}
float ZPUtils::safeAreaRight() {
    Screen s;
    return ReadScreen(s) ? 1.f - (s.safe.x + s.safe.width) / s.size.x : 0.f;
}
float ZPUtils::safeAreaBottom() {
    Screen s;
    return ReadScreen(s) ? s.safe.y / s.size.y : 0.f;
}

int ZPUtils::NameToLayer(std::initializer_list<std::string_view> layerNames) {
    return NameToLayer(std::vector<std::string>(layerNames.begin(), layerNames.end()));
}

int ZPUtils::NameToLayer(const std::vector<std::string>& layerNames) {
    const engine::LayerTable& table = Layers();
    uint32_t mask = 0;
    for (const auto& name : layerNames) {
        int index = table.NameToLayer(name);  // logs an unknown name
        if (index < 0) continue;
        // Layers 3 and 5 give 8 + 32 = 40. The remainder keeps the shift below 32, since a wider
        // shift of a 32-bit value is undefined.
        mask |= uint32_t(1) << (index % 32);
    }
    // Layer 31 sets the sign bit, so test the result for zero or by its bits, not for being
    // positive.
    return static_cast<int>(mask);
}
