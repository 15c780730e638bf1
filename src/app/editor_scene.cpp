/*
 * Lets a road be assembled from segment templates and keeps the camera, scrollbar, length text and
 * shadow in step with it. The shared state is mMapSegments, which holds weak references in road
 * order; clicks append to its end or remove from it. After either change OnMapChanged drops dead
 * references, measures the road again and replaces the shadow texture. Start fills the theme list
 * before it asks for the first theme's templates, and the preview camera is refitted on every late
 * update.
 */
#include "app/editor_scene.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

#include <nlohmann/json.hpp>

#include "app/editor_scene_map_item.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/render/render_texture.h"
#include "engine/resources/resources.h"
#include "engine/services/files.h"
#include "engine/tween/tween_shortcuts.h"
#include "engine/tween/tweens.h"
#include "engine/ui/button.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "ui/widget_event.h"
#include "ui/zp_utils.h"
#include "world/game_world_map.h"
#include "world/game_world_utils.h"

namespace {
constexpr const char* kTemplateExtension = ".prefab";

// A segment that has been destroyed reads as z 0.
float LocalZ(const engine::Weak<engine::Node>& segment) {
    engine::Node* n = segment.get();
    return n ? n->transform().localPosition().z : 0.f;
}

int Length(const engine::Weak<engine::Node>& segment) {
    return GameWorldUtils::CalcMapSegmentLength(segment.get());
}
}  // namespace

void EditorScene::Awake() {
    // The time scale and the shader globals are reached through the engine, not held by the page,
    // so they are set here instead of relying on what an earlier scene left.
    engine().time().SetTimeScale(1.f);
    if (engine::RenderSystem* render = engine::RenderSystem::Of(engine())) {
        render->globals().SetFloat("_Global_WorldCurved_X", 0.f);
        render->globals().SetFloat("_Global_WorldCurved_Z", 0.f);
    }
}

// The rest waits for the layout's widgets to have woken.
void EditorScene::Start() {
    mThemes = ListThemes();
    if (mThemes.empty())
        LOG_ERROR("world") << "EditorScene: no theme folders under \"" << filePathRoot
                           << "\" in any content root; the segment list stays empty";
    if (engine::Dropdown* dropdown = ccDropdown_Dropdown.get()) {
        dropdown->ClearOptions();
        dropdown->AddOptions(mThemes);
        dropdown->SetValueWithoutNotify(0);
        dropdown->onValueChanged.Subscribe([this](int index) { OnThemeDropdownChanged(index); }, this);
    }
    // The dropdown's value was set without notifying, so this direct call is what fills the list
    // the first time. It also runs when there is no dropdown or no theme, and then clears the
    // list.
    OnThemeDropdownChanged(0);

    // A widget missing from the layout is skipped, and the other controls still get their
    // handlers.
    if (engine::Scrollbar* bar = ccScrollbar_Scrollbar.get())
        bar->onValueChanged.Subscribe([this](float v) { OnMapScrollbarValueChanged(v); }, this);
    if (engine::Button* b = ccremoveLast_Button.get())
        b->onClick.Subscribe([this] { OnClickRemoveLastMap(); }, this);
    if (engine::Button* b = ccopen_Button.get()) b->onClick.Subscribe([this] { OnClickOpen(); }, this);
    if (engine::Button* b = ccsave_Button.get()) b->onClick.Subscribe([this] { OnClickSave(); }, this);
    if (engine::Button* b = ccsaveAllLevels_Button.get())
        b->onClick.Subscribe([this] { OnClickSaveAllLevels(); }, this);
    if (WidgetEvent* area = ccfullscreenEvent_WidgetEvent.get())
        area->onPointerUp.Subscribe([this](engine::PointerEventData& d) { OnTouchScreenEnd(d); }, this);

    // With no segment placed yet, this hides the scrollbar and the next call writes "0 m".
    ResetScrollbar();
    OnMapChanged(ccMapRoot_GameWorldMap.get());
    FitPreviewCamera();
}

void EditorScene::LateUpdate() {
    // Repeated here so that a change of screen size or of the list's place needs no handler of its
    // own.
    FitPreviewCamera();
}

void EditorScene::OnDestroy() {
    // The bake's texture is a pooled one: give it back, and leave no global pointing at it (the next
    // scene's start would unload it as an asset). A shadow the next scene already set stays.
    engine::RenderSystem* render = engine::RenderSystem::Of(engine());
    if (render && shadowTexture_ && render->globals().GetTexture("_Global_ShadowMap") == shadowTexture_)
        render->globals().SetTexture("_Global_ShadowMap", nullptr);
    // This comes last because it empties shadowTexture_, which the comparison above needs.
    ReleaseShadowTexture();
}

// The set sorts the names and merges themes found under several roots: folders a, c in one and b,
// c in another give a, b, c. A root whose listing fails is passed over.
std::vector<std::string> EditorScene::ListThemes() const {
    std::set<std::string> names;
    if (engine::Resources* res = engine::Resources::Of(engine()))
        for (const std::filesystem::path& root : res->contentRoots())
            if (auto found = engine::Files::ListFolders(root / filePathRoot))
                names.insert(found->begin(), found->end());
    return {names.begin(), names.end()};
}

std::vector<std::string> EditorScene::ListTemplates(const std::string& theme) const {
    std::set<std::string> names;
    engine::Resources* res = engine::Resources::Of(engine());
    // Only a single folder name is accepted, since a slash or ".." could lead the path below away
    // from the theme's own folder.
    if (!res || theme.empty() || theme.find('/') != std::string::npos ||
        theme.find("..") != std::string::npos)
        return {};
    for (const std::filesystem::path& root : res->contentRoots()) {
        auto found = engine::Files::ListFiles(root / filePathRoot / theme);
        if (!found) continue;
        for (const std::string& file : *found) {
            std::filesystem::path p(file);
            // "bend.prefab" is listed as "bend", while "bend.prefab.meta" has the extension
            // ".meta" and is left out.
            if (p.extension() == kTemplateExtension) names.insert(p.stem().string());
        }
    }
    return {names.begin(), names.end()};
}

// The index counts in mThemes, which Start also gave the dropdown as its options; the two must
// keep the same order.
void EditorScene::OnThemeDropdownChanged(int index) {
    if (index < 0 || static_cast<size_t>(index) >= mThemes.size()) {
        // Empty theme list: there is nothing to fill the list with.
        ResetMapList("");
        return;
    }
    ResetMapList(mThemes[static_cast<size_t>(index)]);
}

// Replaces the list's entries only. The road is left alone, so it can mix segments of several
// themes.
void EditorScene::ResetMapList(const std::string& theme) {
    engine::RectTransform* content = ccContent_RectTransform.get();
    if (!content) {
        LOG_ERROR("world") << "EditorScene: the layout has no list \"Content\"";
        return;
    }
    engine::Node* contentNode = content->node();
    // The loop ends only because each destroyed child leaves the node at once; a deferred destroy
    // would keep the count above zero.
    while (contentNode->childCount() > 0)
        engine().DestroyImmediate(contentNode->child(contentNode->childCount() - 1));

    std::vector<std::string> files = theme.empty() ? std::vector<std::string>{} : ListTemplates(theme);
    content->SetAnchoredPosition(engine::Vec2(0.f));
    // Three templates give a content 1200 high, with entries at y 0, -400 and -800.
    content->SetSizeDelta(engine::Vec2(kItemWidth, kItemHeight * static_cast<float>(files.size())));
    for (size_t i = 0; i < files.size(); ++i) {
        std::string path = std::string(filePathRoot) + theme + "/" + files[i];
        EditorSceneMapItem* item = EditorSceneMapItem::Create(contentNode, path);
        // An entry that could not be created leaves its slot empty, and the later ones keep their
        // places.
        if (!item) continue;
        if (auto* rect = item->GetComponent<engine::RectTransform>())
            rect->SetAnchoredPosition(engine::Vec2(0.f, -kItemHeight * static_cast<float>(i)));
        item->onClick.Subscribe([this](EditorSceneMapItem* clicked) { OnClickMapItem(clicked); }, this);
    }
}

void EditorScene::OnClickMapItem(EditorSceneMapItem* item) {
    GameWorldMap* map = ccMapRoot_GameWorldMap.get();
    if (!item || !map) return;
    // The new segment goes under the node that OnMapChanged searches and measures for the shadow.
    engine::Node* segment = ZPUtils::Instantiate(item->filePath, map->mapSegmentsNode());
    if (!segment) return;
    // The name is what GameWorldMap::ToJson writes as the segment's path.
    segment->SetName(item->filePath);
    engine::Vec3 p = segment->transform().localPosition();
    // A first segment 20 long is put at z -20 and ends at 0. The next one goes to -20 + 20 = 0,
    // and if that is 30 long, the third goes to 30. Only z is changed; x and y stay as the
    // template gave them.
    if (mMapSegments.empty())
        p.z = -static_cast<float>(GameWorldUtils::CalcMapSegmentLength(segment));  // the road ends at z 0
    else
        p.z = LocalZ(mMapSegments.back()) + static_cast<float>(Length(mMapSegments.back()));
    segment->transform().SetLocalPosition(p);
    // Added only after it is placed, because the lines above need back() to be the previous
    // segment.
    mMapSegments.emplace_back(segment);

    MoveCameraTo(p.z);
    ShowScrollbar(mMapSegments.size() > 2);
    // The value 1 stands for the start of the last segment, which is where the camera is heading.
    if (engine::Scrollbar* bar = ccScrollbar_Scrollbar.get()) bar->SetValue(1.f);
    OnMapChanged(map);
}

void EditorScene::OnClickRemoveLastMap() {
    // Segments destroyed elsewhere are gone from the road too.
    std::erase_if(mMapSegments, [](const engine::Weak<engine::Node>& s) { return !s.get(); });
    if (!mMapSegments.empty()) {
        // Destroyed at once, so that OnMapChanged below measures and bakes the road without it.
        // The weak reference is dropped afterwards, as it is the way to the node.
        engine().DestroyImmediate(mMapSegments.back().get());
        mMapSegments.pop_back();
        if (!mMapSegments.empty()) MoveCameraTo(LocalZ(mMapSegments.back()));
        ShowScrollbar(mMapSegments.size() > 2);
        if (engine::Scrollbar* bar = ccScrollbar_Scrollbar.get()) bar->SetValue(1.f);
    }
    // Outside the condition on purpose: the clean-up at the top may have emptied the road, and the
    // length and shadow must still follow.
    OnMapChanged(ccMapRoot_GameWorldMap.get());
}

void EditorScene::SayDoesNothing(const std::string& button) {
    // Remembered by button, so a second press of "save" is silent while a first press of "open"
    // still logs.
    if (std::find(saidDoesNothing_.begin(), saidDoesNothing_.end(), button) != saidDoesNothing_.end()) return;
    saidDoesNothing_.push_back(button);
    LOG_INFO("world") << "EditorScene: \"" << button
                      << "\" does nothing on this page; tracks are written by tools/trackgen";
}

void EditorScene::OnMapScrollbarValueChanged(float value) {
    engine::Node* camera = MainCameraNode();
    if (!camera || mMapSegments.empty()) return;
    // A camera tween still running would go on writing z and pull the camera away from the
    // scrollbar's position.
    engine::Tweens::Of(engine()).Kill(camera);
    float first = LocalZ(mMapSegments.front()), last = LocalZ(mMapSegments.back());
    engine::Vec3 p = camera->transform().localPosition();
    // With the first segment at -20 and the last at 60, a value of 0.25 gives -20 + 0.25 * 80 = 0.
    // The finite test comes before the clamp because clamping a NaN returns NaN, which would end
    // up in the camera's position; an infinite value also counts as 0.
    p.z = first + std::clamp(std::isfinite(value) ? value : 0.f, 0.f, 1.f) * (last - first);
    camera->transform().SetLocalPosition(p);
}

void EditorScene::ResetScrollbar() {
    engine::Scrollbar* bar = ccScrollbar_Scrollbar.get();
    if (!bar) return;
    if (mMapSegments.size() < 2) {
        ShowScrollbar(false);
        return;
    }
    ShowScrollbar(true);
    engine::Node* camera = MainCameraNode();
    float first = LocalZ(mMapSegments.front()), last = LocalZ(mMapSegments.back());
    float z = camera ? camera->transform().localPosition().z : first;
    // The reverse of OnMapScrollbarValueChanged: a camera at z 0 on a road from -20 to 60 gives 20
    // / 80 = 0.25. The test avoids dividing by zero when both segments start at the same z.
    bar->SetValue(last != first ? (z - first) / (last - first) : 0.f);
}

// Must run after every change to the road. It accepts a null map, in which case the length is
// still written and the shadow is cleared.
void EditorScene::OnMapChanged(GameWorldMap* map) {
    std::erase_if(mMapSegments, [](const engine::Weak<engine::Node>& s) { return !s.get(); });
    int length = 0;
    if (!mMapSegments.empty()) {
        // Measured from the start of the first segment to the end of the last: starts at -20 and
        // 60 with a last length of 30 give 80 + 30 = 110.
        double l = static_cast<double>(LocalZ(mMapSegments.back())) - LocalZ(mMapSegments.front()) +
                   Length(mMapSegments.back());
        // Clamped while still a double, because converting a value outside int's range is
        // undefined.
        length = static_cast<int>(std::clamp(l, -2147483648.0, 2147483647.0));
    }
    if (engine::Text* text = ccmapLength_Text.get()) text->SetText(std::to_string(length) + " m");

    // Given back before the checks, so that every early return below leaves the page holding no
    // texture.
    ReleaseShadowTexture();
    engine::Camera* shadowCamera = ccShadowMapCamera_Camera.get();
    engine::RenderSystem* render = engine::RenderSystem::Of(engine());
    engine::Node* segments = map ? map->mapSegmentsNode() : nullptr;
    if (!shadowCamera || !render || !segments || !HasShadowMapNode(segments)) {
        ClearShadow();
        return;
    }
    engine::Vec3 size = GameWorldUtils::CalcMapSegmentSize(segments);
    float h = size.z;
    // The first child is taken as the near end of the road, so the order of the children matters.
    float z0 = segments->childCount() > 0 ? segments->child(0)->transform().localPosition().z : 0.f;
    // A road with nothing drawn has no size, and a sliver of one would ask for a texture thousands of
    // pixels wide: neither has a shadow to bake.
    double width = h > 0.f ? std::trunc(static_cast<double>(size.x) * kShadowMapHeight / h) : 0.0;
    // The texture's height is fixed and its width follows the road's shape: 20 m by 100 m gives 20
    // * 1024 / 100 = 204.8, cut to 204 pixels, while 20 m by 1 m would ask for 20480. Checking the
    // double first keeps the later cast to int within range.
    if (!std::isfinite(size.x) || !std::isfinite(h) || h <= 0.f || width < 1.0 ||
        width > engine::RenderTexture::kMaxSize) {
        LOG_WARN("world") << "EditorScene: the road measures " << size.x << " x " << h
                          << " m; no shadow baked";
        ClearShadow();
        return;
    }
    engine::Node* cameraNode = shadowCamera->node();
    // Placed above the middle of the road's length and turned to look straight down. With z0 -20
    // and a length of 100 the centre is z 30, and a half-height of 50 covers -20 to 80. The x of 0
    // expects a road centred on that axis.
    cameraNode->transform().SetPosition(engine::Vec3(0.f, kShadowCameraHeight, z0 + h / 2.f));
    cameraNode->transform().SetRotation(engine::math::Euler(90.f, 0.f, 0.f));
    shadowCamera->orthographic = true;
    shadowCamera->orthographicSize = h / 2.f;
    shadowTexture_ = render->GetTemporary(static_cast<int>(width), kShadowMapHeight, 24);
    shadowCamera->targetTexture = shadowTexture_;
    // Undoes the disabling in ClearShadow from an earlier road that had no shadow.
    shadowCamera->SetEnabled(true);
    engine::ShaderGlobals& globals = render->globals();
    globals.SetTexture("_Global_ShadowMap", shadowTexture_);
    // Width, height and offset are in world units, not pixels: they tell shaders which stretch of
    // ground the texture covers.
    globals.SetFloat("_Global_ShadowMap_Width", size.x);
    globals.SetFloat("_Global_ShadowMap_Height", h);
    globals.SetFloat("_Global_ShadowMap_Offset", z0);
}

// Searches the node and everything below it, stopping at the first match.
bool EditorScene::HasShadowMapNode(engine::Node* node) {
    if (!node) return false;
    const int mask = ZPUtils::NameToLayer({kShadowLayer});
    // The layer comes back as a bit mask, and an empty mask can match no node, so the search ends
    // here.
    if (mask == 0) return false;
    // For a node on layer 9 the mask must have bit 9 set: 512 >> 9 is 1.
    if ((mask >> node->layer()) & 1) return true;
    for (size_t i = 0; i < node->childCount(); ++i)
        if (HasShadowMapNode(node->child(i))) return true;
    return false;
}

bool EditorScene::SaveLevelData2Disk(const nlohmann::ordered_json& document, const std::string& diskPath) {
    // The ordered document keeps its keys in the order they were added. Its strings must be valid
    // UTF-8, otherwise dump throws before the file is touched.
    return engine::Files::WriteAll(diskPath, document.dump(4) + "\n");
}

// Looked up at each use instead of being kept, and null when there is no main camera, so callers
// must check.
engine::Node* EditorScene::MainCameraNode() const {
    engine::Camera* camera = engine::Camera::Main(engine());
    return camera ? camera->node() : nullptr;
}

void EditorScene::MoveCameraTo(float z) {
    engine::Node* camera = MainCameraNode();
    if (!camera) return;
    // Two quick clicks would otherwise leave two tweens writing the same z.
    engine::Tweens::Of(engine()).Kill(camera);
    engine::tween::LocalMoveZ(camera, z, kCameraTweenDuration).SetEase(engine::Ease::Linear);
}

void EditorScene::ShowScrollbar(bool shown) {
    if (engine::Scrollbar* bar = ccScrollbar_Scrollbar.get()) bar->node()->SetActive(shown);
}

// Can be called with no texture held. It leaves the global shadow map alone, so the caller must
// replace or clear that.
void EditorScene::ReleaseShadowTexture() {
    // Detached first, so the camera cannot draw into a texture that the pool may already have
    // handed out again.
    if (engine::Camera* camera = ccShadowMapCamera_Camera.get()) camera->targetTexture = nullptr;
    if (!shadowTexture_) return;
    if (engine::RenderSystem* render = engine::RenderSystem::Of(engine()))
        render->ReleaseTemporary(shadowTexture_);
    shadowTexture_.reset();
}

// Used after ReleaseShadowTexture has taken the camera's target away, hence the camera is switched
// off too.
void EditorScene::ClearShadow() {
    if (engine::Camera* camera = ccShadowMapCamera_Camera.get()) camera->SetEnabled(false);
    if (engine::RenderSystem* render = engine::RenderSystem::Of(engine()))
        render->globals().SetTexture("_Global_ShadowMap", nullptr);
}

void EditorScene::FitPreviewCamera() {
    // The list lives in screen pixels: this camera draws exactly the list's viewport, one world unit to
    // a pixel, so each preview shows inside its entry and none outside the list.
    engine::Camera* camera = ccPreviewCamera_Camera.get();
    engine::ScrollRect* list = ccMapScrollView_ScrollRect.get();
    engine::RenderSystem* render = engine::RenderSystem::Of(engine());
    engine::RectTransform* viewport = list ? list->viewport() : nullptr;
    if (!camera || !render || !viewport) return;
    engine::Vec2 screen = render->screenSize();
    if (screen.x <= 0.f || screen.y <= 0.f) return;
    engine::Vec3 corners[4];
    engine::UiSystem::GetWorldCorners(viewport, corners);
    // Corners 0 and 2 are opposite ones. Cutting them to the screen keeps one unit to a pixel even
    // when part of the list lies outside.
    engine::Vec2 lo = glm::max(engine::Vec2(corners[0]), engine::Vec2(0.f));
    engine::Vec2 hi = glm::min(engine::Vec2(corners[2]), screen);
    // With nothing of the list on screen the camera keeps its last setting, as an empty rectangle
    // has no usable size.
    if (hi.x <= lo.x || hi.y <= lo.y) return;
    // The rectangle is in fractions of the screen: a viewport from (100, 200) to (400, 800) on a
    // 1000 by 1000 screen gives 0.1, 0.2, 0.3, 0.6. The half-height is then 300 and the centre
    // (250, 500).
    camera->rect =
        engine::Rect(lo.x / screen.x, lo.y / screen.y, (hi.x - lo.x) / screen.x, (hi.y - lo.y) / screen.y);
    camera->orthographic = true;
    camera->orthographicSize = (hi.y - lo.y) / 2.f;
    // The camera's own depth is kept; only x and y follow the list.
    float z = camera->node()->transform().position().z;
    camera->node()->transform().SetPosition(engine::Vec3((lo + hi) / 2.f, z));
}
