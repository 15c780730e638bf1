/*
 * Makes live nodes out of parsed prefab entries in two phases. Build creates the tree with its top
 * node held inactive, fills in fields, models, components and children, and notes the state each
 * top should have; Activate then applies those states. Entries that refer to another prefab are
 * built by recursion, with the referring entry's fields laid over the result. The Resources
 * functions at the end load the asset and run both phases in that order, placing the root between
 * them where a position is given.
 */
#include "engine/prefab/prefab_instantiator.h"

#include <algorithm>
#include <exception>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/prefab/component_registry.h"
#include "engine/resources/model.h"
#include "engine/resources/resources.h"
#include "engine/ui/rect_transform.h"

namespace engine {

namespace {

// Counts the outermost prefab too, so up to 15 prefabs can be nested below it.
constexpr size_t kMaxNesting = 16;

// "Props/Crate" gives "Crate"; a path without a slash is returned whole.
std::string LastSegment(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// The prefab's own path starts the nesting list, so a direct reference to itself is caught at the
// first level. Only a prefab passes fileRoot: an unnamed scene root must not be named after the
// scene file. Tops and model nodes are kept between calls, so several roots can be built before
// one Activate.
Node* PrefabInstantiator::Build(const Prefab& prefab, const PrefabNode& entry, Node* parent) {
    nesting_.assign(1, prefab.path());
    Node* n = BuildEntry(prefab, entry, parent, true, prefab.kind() == AssetKind::Prefab, std::nullopt);
    nesting_.clear();
    return n;
}

// The list is moved out before anything wakes, so the loop runs over a local copy. Nodes are held
// weakly because components waking in one root may destroy another that is still waiting.
void PrefabInstantiator::Activate() {
    auto tops = std::move(tops_);
    tops_.clear();
    for (auto& t : tops)
        if (Node* n = t.node.get()) n->SetActive(t.active);
}

// Nodes below a top take their state at once. A top is kept inactive and its wanted state is only
// recorded.
void PrefabInstantiator::SetActive(Node& node, bool active, bool top) {
    if (!top) {
        node.SetActive(active);  // under an inactive top: nothing wakes yet
        return;
    }
    // A top can be set several times: true on creation, then by its own file, then by the entry
    // that refers to it. The record is overwritten, so the outermost entry wins; false in the
    // nested file and true in the reference ends as true.
    for (auto& t : tops_)
        if (t.node.Is(&node)) {
            t.active = active;
            return;
        }
    tops_.push_back(Top{Weak<Node>(&node), active});
    node.SetActive(false);
}

// The node comes from one of three sources, tried in turn: the nested prefab's root, a node the
// parent's model already made, or a new one. The entry's own fields, model, components and
// children are then added to it.
Node* PrefabInstantiator::BuildEntry(const Prefab& file, const PrefabNode& entry, Node* parent, bool top,
                                     bool fileRoot, const std::optional<std::string>& rename) {
    Node* node = nullptr;
    if (!entry.prefab.empty()) {
        // The label is pushed just long enough to write the path. The nested build pushes its own
        // node name, so leaving this one in place would list the node twice.
        path_.Push(entry.name.value_or(LastSegment(entry.prefab)));
        const std::string label = path_.Text();
        path_.Pop();
        std::shared_ptr<Prefab> nested;
        // Finds loops through any number of files: when A includes B and B includes A, the second
        // A is already in the list.
        if (std::find(nesting_.begin(), nesting_.end(), entry.prefab) != nesting_.end() ||
            nesting_.size() >= kMaxNesting) {
            LOG_ERROR("prefab") << file.file() << ": " << label << ": prefab '" << entry.prefab
                                << "' includes itself; left out";
        } else {
            // One line for a missing file; a broken one has had its own line from the loader.
            if (!resources_.IsLoaded(AssetKind::Prefab, entry.prefab) &&
                !resources_.Resolve(entry.prefab, AssetKind::Prefab)) {
                LOG_ERROR("prefab") << file.file() << ": " << label << ": missing nested prefab '"
                                    << entry.prefab << "'";
            } else {
                nested = resources_.Load<Prefab>(entry.prefab);
                if (!nested || nested->roots().empty())
                    LOG_ERROR("prefab") << file.file() << ": " << label << ": nested prefab '" << entry.prefab
                                        << "' could not be read; left out";
            }
        }
        if (nested && !nested->roots().empty()) {
            // The nested root takes this entry's place under the same parent, not a level below
            // it, and so inherits its top flag. The path is listed only while its tree is being
            // built, so the same prefab may be used again by a sibling.
            nesting_.push_back(entry.prefab);
            // Messages inside the nested file name it and the path from the outer root.
            node = BuildEntry(*nested, nested->roots().front(), parent, top, true, entry.name);
            nesting_.pop_back();
        }
    }
    std::string name;
    // A nested prefab that was left out also arrives here without a node. It gets an empty one, so
    // the entry's children and components still have a place: a missing "Props/Crate" becomes a
    // bare node named "Crate".
    if (!node) node = ModelNode(entry, parent);
    if (!node) {
        // An unnamed prefab root takes the prefab's name, as a left-out nested one takes its reference's.
        name = entry.name.value_or(!entry.prefab.empty() ? LastSegment(entry.prefab)
                                   : fileRoot            ? LastSegment(file.path())
                                                         : std::string());
        // Only a new node is set active by default. One from a nested prefab or a model keeps its
        // state unless the entry gives one.
        node = engine_.CreateNode(name, parent);
        SetActive(*node, true, top);
    }
    ApplyFields(file, entry, *node, top);
    // The referencing entry's name counts already for the paths named inside the nested prefab.
    if (rename) node->SetName(*rename);
    // Pushed after renaming, so messages show the final name.
    path_.Push(node->name());
    // The model has to come before the children, which look among its nodes for one with their
    // name.
    AddModel(file, entry, *node);
    AddComponents(file, entry, *node);
    for (const auto& child : entry.children)
        BuildEntry(file, child, node, false, false, std::nullopt);
    path_.Pop();
    return node;
}

// Touches only what the entry sets. On a nested root this runs after the nested file's own values,
// which is what makes the entry an override.
void PrefabInstantiator::ApplyFields(const Prefab&, const PrefabNode& entry, Node& node, bool top) {
    if (entry.name) node.SetName(*entry.name);
    if (entry.layer) node.SetLayer(*entry.layer);
    if (entry.tag) node.SetTag(*entry.tag);
    Transform& t = node.transform();
    if (entry.position) t.SetLocalPosition(*entry.position);
    if (entry.rotation) t.SetLocalRotation(*entry.rotation);
    if (entry.scale) t.SetLocalScale(*entry.scale);
    if (entry.rect) {
        // A nested root may already have a RectTransform; reusing it keeps the values this entry
        // does not mention.
        auto* rect = node.GetComponent<RectTransform>();
        if (!rect) rect = node.AddComponent<RectTransform>();
        const PrefabRect& r = *entry.rect;
        if (r.anchorMin) rect->SetAnchorMin(*r.anchorMin);
        if (r.anchorMax) rect->SetAnchorMax(*r.anchorMax);
        if (r.pivot) rect->SetPivot(*r.pivot);
        if (r.anchoredPosition) rect->SetAnchoredPosition(*r.anchoredPosition);
        if (r.sizeDelta) rect->SetSizeDelta(*r.sizeDelta);
    }
    if (entry.active) SetActive(node, *entry.active, top);
}

void PrefabInstantiator::AddModel(const Prefab& file, const PrefabNode& entry, Node& node) {
    if (entry.model.empty()) return;
    auto model = resources_.Load<Model>(entry.model);
    if (!model) {
        LOG_ERROR("prefab") << file.file() << ": " << path_.Text() << ": model '" << entry.model
                            << "' could not be read; left out";
        return;
    }
    // Walks everything the model made and records it for ModelNode. The last sibling is taken off
    // the stack first, so of two siblings with the same name the later one is found.
    std::vector<Node*> stack = model->Instantiate(engine_, node);
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        modelNodes_.emplace_back(n);
        for (size_t i = 0; i < n->childCount(); ++i)
            stack.push_back(n->child(i));
    }
}

// Matches direct children of parent only, by exact name. Entries without a name or with a nested
// prefab never match and get a node of their own.
Node* PrefabInstantiator::ModelNode(const PrefabNode& entry, Node* parent) const {
    if (!parent || !entry.name || !entry.prefab.empty()) return nullptr;
    for (const Weak<Node>& w : modelNodes_) {
        Node* n = w.get();
        if (n && n->parent() == parent && n->name() == *entry.name) return n;
    }
    return nullptr;
}

void PrefabInstantiator::AddComponents(const Prefab& file, const PrefabNode& entry, Node& node) {
    if (entry.components.empty()) return;
    ComponentRegistry& registry = resources_.components();
    const std::string path = path_.Text();
    for (const PrefabComponent& c : entry.components) {
        std::string where = file.file() + ": " + path + ": " + c.type;
        const ComponentRegistry::Entry* type = registry.Find(c.type);
        if (!type) {
            LOG_ERROR("prefab") << file.file() << ": " << path << ": unknown component type '" << c.type
                                << "'; left out";
            continue;
        }
        try {
            std::unique_ptr<Component> made = type->factory();
            if (!made) {
                LOG_ERROR("prefab") << where << ": the factory made nothing";
                continue;
            }
            // The node is still under an inactive top, so the component does not wake before its
            // fields are read below.
            Component* component = node.AddComponent(std::move(made));
            if (!component) continue;
            if (!c.enabled) component->SetEnabled(false);
            FieldReader reader(c.fields, where);
            if (type->reader) type->reader(*component, reader);
            // Runs for types without a reader too, and then every field in the entry is reported.
            reader.ReportUnused({});
        } catch (const std::exception& e) {
            // A game reader that throws must not take the rest of the prefab down.
            LOG_ERROR("prefab") << where << ": " << e.what();
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Resources' side

Node* Resources::Instantiate(std::string_view path, Node* parent) {
    return InstantiateAt(path, parent, nullptr, nullptr);
}

Node* Resources::Instantiate(std::string_view path, const Vec3& position, const Quat& rotation,
                             Node* parent) {
    return InstantiateAt(path, parent, &position, &rotation);
}

// Null position and rotation leave the root where the prefab puts it. The engine is the parent's
// if there is one, then this object's own, then the current one.
Node* Resources::InstantiateAt(std::string_view path, Node* parent, const Vec3* position,
                               const Quat* rotation) {
    auto prefab = Load<Prefab>(path);
    if (!prefab || prefab->roots().empty()) return nullptr;
    Engine* engine = parent ? &parent->engine() : (engine_ ? engine_ : Engine::Current());
    if (!engine) {
        LOG_ERROR("prefab") << "no engine to instantiate '" << path << "' in";
        return nullptr;
    }
    if (instantiateDepth_ >= 8) {
        // A component that instantiates its own prefab when it wakes would never end.
        LOG_ERROR("prefab") << "instantiating '" << path << "' from inside 8 other instantiations; refused";
        return nullptr;
    }
    // The count covers Activate as well, because that is where a waking component can call back
    // into this function.
    ++instantiateDepth_;
    PrefabInstantiator builder(*this, *engine);
    // Held weakly because the root may be destroyed while it wakes; the caller then gets null. It
    // is placed before Activate so that components wake at the final position.
    Weak<Node> root(builder.Build(*prefab, prefab->roots().front(), parent));
    if (Node* r = root.get(); r && position && rotation)
        r->transform().SetPositionAndRotation(*position, *rotation);
    builder.Activate();
    --instantiateDepth_;
    return root.get();
}

bool Resources::HasScene(const std::string& name) const {
    return Resolve("Scenes/" + name, AssetKind::Scene).has_value();
}

// The scene argument supplies only the engine; the roots are built without a parent and so become
// roots of the active scene.
bool Resources::LoadSceneInto(const std::string& name, Scene& scene) {
    std::string path = "Scenes/" + name;
    auto asset = Load<SceneAsset>(path);
    if (!asset) return false;
    // Scenes are big and loaded rarely: keep no copy in the cache.
    UnloadAsset(asset);
    // One builder takes all the roots and activates them together, so no component wakes while
    // later roots are still missing. The local pointer keeps the asset alive after it has left the
    // cache.
    PrefabInstantiator builder(*this, scene.engine());
    for (const auto& root : asset->roots())
        builder.Build(*asset, root, nullptr);
    builder.Activate();
    return true;
}

}  // namespace engine
