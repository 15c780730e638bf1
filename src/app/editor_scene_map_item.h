#pragma once
// One entry of the track editor's segment list: a small tilted preview of the segment template, its
// name, and a click that asks the editor to append it to the road.
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "ui/bound.h"

namespace engine {
class Text;
}  // namespace engine
class ScrollRectDrag;

class EditorSceneMapItem : public engine::Component {
public:
    static constexpr const char* kPrefab = "UI/Prefabs/EditorScene/EditorSceneMapItem";

    // The segment template's resource path.
    std::string filePath;
    engine::Event<EditorSceneMapItem*> onClick;

    // The entry under parent for the template at path; none (logged) without its layout.
    static EditorSceneMapItem* Create(engine::Node* parent, const std::string& path);
    void Init(const std::string& path);
    void OnClick();

    Bound<ScrollRectDrag> ccEditorSceneMapItem_ScrollRectDrag{this};
    Bound<engine::Text> ccname_Text{this, "name"};
    Bound<engine::Node> ccmapNode{this, "mapNode"};
};
