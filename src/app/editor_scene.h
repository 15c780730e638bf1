#pragma once
// The developer's track editor page, reached only with `--scene EditorScene`: it lists the segment
// templates of a theme with a preview each, appends a clicked one to the end of the road or removes the
// last, shows the road's length, scrolls the camera along it and bakes a live top-down shadow texture
// of the road when the road has shadow casters. It saves nothing: tracks are made with the track
// generator.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/scene_base.h"
#include "engine/core/object.h"
#include "engine/ui/pointer_event_data.h"
#include "ui/bound.h"

namespace engine {
class Button;
class Camera;
class Dropdown;
class RectTransform;
class RenderTexture;
class ScrollRect;
class Scrollbar;
class Text;
}  // namespace engine
class EditorSceneMapItem;
class GameWorldMap;
class WidgetEvent;

class EditorScene : public SceneBase {
public:
    Page page() const override { return Page::EditorScene; }

    // Under each content root, one folder per theme holding that theme's segment templates.
    static constexpr const char* filePathRoot = "Entities/Map/Segments/";
    static constexpr const char* kShadowLayer = "CustomShadowMap";
    static constexpr int kShadowMapHeight = 1024;
    static constexpr float kShadowCameraHeight = 500.f;
    static constexpr float kCameraTweenDuration = 0.3f;
    // List entries: the content's width and each entry's height.
    static constexpr float kItemWidth = 300.f;
    static constexpr float kItemHeight = 400.f;

    std::vector<std::string> mThemes;
    std::vector<engine::Weak<engine::Node>> mMapSegments;

    void OnThemeDropdownChanged(int index);
    void OnClickMapItem(EditorSceneMapItem* item);
    void OnMapScrollbarValueChanged(float value);
    void OnClickRemoveLastMap();
    // Tracks are written with the track generator, not from here: each says so on its first press.
    void OnClickSave() { SayDoesNothing("save"); }
    void OnClickSaveAllLevels() { SayDoesNothing("saveAllLevels"); }
    void OnClickOpen() { SayDoesNothing("open"); }
    void OnTouchScreenEnd(engine::PointerEventData&) {}

    void ResetMapList(const std::string& theme);
    void ResetScrollbar();
    void OnMapChanged(GameWorldMap* map);
    static bool HasShadowMapNode(engine::Node* node);
    // Writes the document as indented JSON in place of the file; false (logged) when it cannot.
    // Nothing calls it.
    static bool SaveLevelData2Disk(const nlohmann::ordered_json& document, const std::string& diskPath);

    // The theme folders and one theme's template names, sorted, over every content root.
    std::vector<std::string> ListThemes() const;
    std::vector<std::string> ListTemplates(const std::string& theme) const;
    // The bake's texture, none while no shadow is baked.
    const std::shared_ptr<engine::RenderTexture>& shadowTexture() const { return shadowTexture_; }

    Bound<engine::Dropdown> ccDropdown_Dropdown{this, "Dropdown"};
    Bound<engine::Scrollbar> ccScrollbar_Scrollbar{this, "Scrollbar"};
    Bound<engine::Button> ccremoveLast_Button{this, "removeLast"};
    Bound<engine::Button> ccsave_Button{this, "save"};
    Bound<engine::Button> ccopen_Button{this, "open"};
    Bound<engine::Button> ccsaveAllLevels_Button{this, "saveAllLevels"};
    Bound<WidgetEvent> ccfullscreenEvent_WidgetEvent{this, "fullscreenEvent"};
    Bound<engine::ScrollRect> ccMapScrollView_ScrollRect{this, "MapScrollView"};
    Bound<engine::RectTransform> ccContent_RectTransform{this, "Content"};
    Bound<engine::Text> ccmapLength_Text{this, "mapLength"};
    Bound<engine::Camera> ccShadowMapCamera_Camera{this, "ShadowMapCamera"};
    Bound<GameWorldMap> ccMapRoot_GameWorldMap{this, "MapRoot"};
    // Not named by the page's logic: the camera that draws the list's previews over the screen.
    Bound<engine::Camera> ccPreviewCamera_Camera{this, "PreviewCamera"};

protected:
    // The page's own start values in place of the scenes' common start (no music, no default shadow).
    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    engine::Node* MainCameraNode() const;
    void MoveCameraTo(float z);
    void ShowScrollbar(bool shown);
    void ReleaseShadowTexture();
    void ClearShadow();
    void FitPreviewCamera();
    void SayDoesNothing(const std::string& button);

    std::shared_ptr<engine::RenderTexture> shadowTexture_;
    std::vector<std::string> saidDoesNothing_;
};
