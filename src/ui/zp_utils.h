#pragma once
// The toolbox behind binding UI classes and world objects to their templates by node name: node search,
// template instantiation by resource path, re-parenting, the root canvas, the screen's safe area as
// fractions and collision-layer masks by name.
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/mathx.h"
#include "engine/core/node.h"

namespace engine {
class Asset;
class Canvas;
class Engine;
}  // namespace engine

class ZPUtils {
public:
    ZPUtils() = delete;

    // Replaces the packaged-resource load of ResourcesLoad when set; nothing in the game sets it.
    static inline std::function<std::shared_ptr<engine::Asset>(std::string_view)> resourcesLoad;

    // The first direct child named exactly `name`, in child order; none for no parent or no match.
    static engine::Node* FindSceneNodeByName(const engine::Node* parent, std::string_view name);
    // A direct child first, else the same search in each child's subtree in child order; the parent
    // itself never matches.
    static engine::Node* FindSceneNodeByNameInAllChildren(const engine::Node* parent, std::string_view name);
    template <class T>
    static T* FindComponent(const engine::Node* node, std::string_view name) {
        engine::Node* found = FindSceneNodeByNameInAllChildren(node, name);
        return found ? found->GetComponent<T>() : nullptr;
    }

    // The hook's answer, else the packaged asset at path (a prefab when there is one, else whatever is
    // there). None when nothing is there.
    static std::shared_ptr<engine::Asset> ResourcesLoad(std::string_view path);
    // A copy of the template at path under parent with the template's local pose, or at the top of the
    // active scene when parent is none. None when path holds no node template (with the hook set, when the
    // hook answers anything but a prefab; the copy itself is always made from the packaged prefab).
    static engine::Node* Instantiate(std::string_view path, engine::Node* parent = nullptr);
    static engine::Node* Instantiate(std::string_view path, engine::Node* parent,
                                     const engine::Vec3& localPos, const engine::Quat& localRotation,
                                     const engine::Vec3& localScale);
    // Makes child a child of parent, then sets its local pose.
    static engine::Node* AddChild(engine::Node* child, engine::Node* parent, const engine::Vec3& localPos,
                                  const engine::Quat& localRotation, const engine::Vec3& localScale);
    static engine::Node* AddChild(engine::Node* child, engine::Node* parent);

    // The canvas on the active node named "Canvas"; none in a scene without one.
    static engine::Canvas* RootCanvas();

    // Insets of the safe area as fractions of the screen; all 0 on a screen without insets.
    static float safeAreaLeft();
    static float safeAreaTop();
    static float safeAreaRight();
    static float safeAreaBottom();

    // Bits of the named collision layers of "Physics/Layers". A name no layer has adds nothing and is
    // logged (a stray bit would join an unrelated layer to the mask).
    static int NameToLayer(std::initializer_list<std::string_view> layerNames);
    static int NameToLayer(const std::vector<std::string>& layerNames);

private:
    static engine::Engine* CurrentEngine();
};
