#include "app/editor_scene_map_item.h"

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/text.h"
#include "ui/scroll_rect_drag.h"
#include "ui/zp_utils.h"

namespace {
constexpr float kPreviewTilt = -45.f;

void SetLayerDeep(engine::Node* node, int layer) {
    node->SetLayer(layer);
    for (size_t i = 0; i < node->childCount(); ++i)
        SetLayerDeep(node->child(i), layer);
}
}  // namespace

EditorSceneMapItem* EditorSceneMapItem::Create(engine::Node* parent, const std::string& path) {
    engine::Node* n = ZPUtils::Instantiate(kPrefab, parent);
    if (!n) return nullptr;
    auto* item = n->AddComponent<EditorSceneMapItem>();
    item->Init(path);
    return item;
}

void EditorSceneMapItem::Init(const std::string& path) {
    filePath = path;
    engine::Node* mapNode = ccmapNode.get();
    if (!mapNode) {
        LOG_ERROR("world") << "EditorSceneMapItem: the layout has no node 'mapNode'; no preview";
    } else if (engine::Node* preview =
                   ZPUtils::Instantiate(path, mapNode, engine::Vec3(0.f),
                                        engine::math::Euler(kPreviewTilt, 0.f, 0.f), engine::Vec3(1.f))) {
        // A preview must not fall or be pushed: it is a picture, not part of the road.
        std::vector<engine::Rigidbody*> bodies;
        preview->GetComponentsInChildren<engine::Rigidbody>(bodies);
        for (engine::Rigidbody* body : bodies)
            engine().DestroyImmediate(body);
        // The list's own camera draws it (the layout puts "mapNode" on that camera's layer), so the
        // world's cameras and the shadow bake never see it.
        SetLayerDeep(preview, mapNode->layer());
    }
    if (engine::Text* label = ccname_Text.get()) {
        size_t slash = path.find_last_of('/');
        label->SetText(slash == std::string::npos ? path : path.substr(slash + 1));
    }
    if (ScrollRectDrag* relay = ccEditorSceneMapItem_ScrollRectDrag.get())
        relay->onClick.Subscribe([this] { OnClick(); }, this);
}

void EditorSceneMapItem::OnClick() {
    if (!onClick.empty()) onClick.Raise(this);
}
