// The track editor page on its packaged layout, over segment templates of the test's own: the list,
// appending and removing segments with the camera, the scrollbar, the live shadow bake and its
// texture, and the buttons that do nothing.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/editor_scene.h"
#include "app/editor_scene_map_item.h"
#include "core/resources_manager.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/process_reset.h"
#include "engine/engine_components.h"
#include "engine/input/input.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/resources/resources.h"
#include "engine/services/files.h"
#include "engine/tween/tweens.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "main/app_components.h"
#include "support/engine_fixture.h"
#include "support/temp_content.h"
#include "support/temp_dir.h"
#include "ui/ui_kit_components.h"
#include "ui/widget_event.h"
#include "world/game_world_map.h"
#include "world/world_components.h"

namespace {

using engine::Vec2;
using engine::Vec3;

// A segment template: a road cube of width x length starting at local z 0, and optionally a shadow
// caster (a node on "CustomShadowMap") and a rigid body.
std::string Segment(float width, float length, bool caster = false, bool body = false) {
    // The cube is centred on its position, so moving it to l / 2 makes it run from z 0 to l: a
    // length of 30 puts the centre at 15. The height of 0.2 around y -0.1 puts the road's surface
    // at y 0.
    auto cube = [](const std::string& name, int layer, float w, float l) {
        return R"({"name": ")" + name + R"(", "layer": )" + std::to_string(layer) +
               R"(, "transform": {"position": [0, -0.1, )" + std::to_string(l / 2) + R"(], "scale": [)" +
               std::to_string(w) + ", 0.2, " + std::to_string(l) +
               R"(]}, "components": [{"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer"}]})";
    };
    std::string children = cube("road", 10, width, length);
    // The caster is 2 by 2 and starts at z 0 as well, so in cast20 it lies within the 12 by 20
    // road and does not enlarge it.
    if (caster) children += ", " + cube("caster", 21, 2.f, 2.f);
    // The body sits on the template's root, and being kinematic it is not moved by gravity.
    std::string components = body ? R"([{"type": "Rigidbody", "isKinematic": true}])" : "[]";
    return R"({"components": )" + components + R"(, "children": [)" + children + "]}";
}

// Runs the real page layout over templates whose sizes the tests choose, so every expected
// position can be worked out by hand. Tests act through injected taps where they can and read the
// result from the page's own references, the render globals and the log.
class EditorTest : public testsupport::EngineTest {
protected:
    testsupport::TempContent content;
    engine::LogCapture log;
    engine::Resources* res = nullptr;
    engine::RenderSystem* render = nullptr;
    engine::Input* input = nullptr;
    EditorScene* page = nullptr;

    void SetUp() override {
        engine::ResetProcess();
        // Resources is rooted at the temporary folder alone, so each packaged layout the page
        // needs has to be copied there. A new prefab used by the page has to be added here.
        CopyLayout("Scenes/EditorScene.scene");
        CopyLayout("UI/Prefabs/EditorScene/EditorSceneMapItem.prefab");
        // The game's collision layers, where the shadow's casters are named.
        CopyLayout("Physics/Layers.json");
        const std::string S = "Entities/Map/Segments/";
        // The numbers in the template names are their lengths in metres, which the tests add up.
        // Only long30 has a rigid body, for the preview test to look for.
        content.Write(S + "town/long30.prefab", Segment(10, 30, false, true));
        content.Write(S + "town/short10.prefab", Segment(10, 10));
        content.Write(S + "town/notes.txt", "not a template");
        content.Write(S + "shade/cast20.prefab", Segment(12, 20, true));
        content.Write(S + "shade/plain20.prefab", Segment(12, 20));
        // Only a caster, and no renderer that is on: nothing to measure.
        content.Write(S + "shade/ghost.prefab",
                      R"({"children": [{"name": "caster", "layer": 21, "components": [
                          {"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer", "enabled": false}]}]})");
        // A sliver: 1000 m wide and 0.5 m long.
        content.Write(S + "shade/sliver.prefab", Segment(1000, 0.5f, true));
        content.Write(S + "readme.txt", "a file beside the themes is not a theme");

        res = &engine.AddSubsystem<engine::Resources>(engine,
                                                      std::vector<std::filesystem::path>{content.root()});
        // The layouts and templates name their components by type string, so the types must be
        // registered before a test loads the scene.
        engine::RegisterEngineComponents(*res);
        RegisterUiKitComponents(res->components());
        RegisterWorldComponents(*res);
        RegisterAppComponents(res->components());
        render = &engine.AddSubsystem<engine::RenderSystem>(engine);
        input = &engine.AddSubsystem<engine::UiSystem>(engine).input();
        // Taps are given in these screen units. The fixed point tapped beside the list in a later
        // test depends on this size.
        input->SetScreenSize(540, 960);
    }
    // The engine is shut down first, so the page and its components are torn down while the
    // process-wide state they may use still exists.
    void TearDown() override {
        engine.Shutdown();
        engine::ResetProcess();
    }

    void CopyLayout(const std::string& relative) {
        auto text = engine::Files::ReadAll(std::filesystem::path(MC_SOURCE_DIR) / "content" / relative);
        // A failed ASSERT leaves only this helper, not SetUp, so a missing layout is reported here
        // and may cause further failures later.
        ASSERT_TRUE(text.has_value()) << relative;
        content.Write(relative, *text);
    }

    // Can be called again within a test: the scene is loaded afresh and page is fetched anew,
    // since the old pointer belongs to the scene that was replaced.
    void Open() {
        engine.scenes().LoadScene("EditorScene");
        Frames(2);
        engine::Node* n = engine.Find("EditorScene");
        ASSERT_NE(n, nullptr);
        page = n->GetComponent<EditorScene>();
        ASSERT_NE(page, nullptr);
    }

    // Chooses by text, so tests do not depend on a theme's index. A name that is not among the
    // options leaves the choice as it was. The frame afterwards lets the list be rebuilt before
    // entries are looked up.
    void PickTheme(const std::string& theme) {
        auto* dropdown = page->ccDropdown_Dropdown.get();
        for (size_t i = 0; i < dropdown->options.size(); ++i)
            if (dropdown->options[i] == theme) dropdown->SetValue(static_cast<int>(i));
        Frames(1);
    }

    // Looks the entry up by its visible label among the current theme's entries and returns null
    // when there is none, so the theme has to be picked first.
    engine::Node* Entry(const std::string& name) {
        engine::Node* list = page->ccContent_RectTransform->node();
        for (size_t i = 0; i < list->childCount(); ++i)
            if (auto* item = list->child(i)->GetComponent<EditorSceneMapItem>();
                item && item->ccname_Text->text() == name)
                return list->child(i);
        return nullptr;
    }
    Vec2 CentreOf(engine::Node* n) {
        // The layout is brought up to date first, because a test may have just scrolled the list
        // and the corners would otherwise be those of the old place.
        engine::UiSystem::Of(engine)->UpdateLayout();
        Vec3 c[4];
        engine::UiSystem::GetWorldCorners(n->GetComponent<engine::RectTransform>(), c);
        // Corners 0 and 2 are diagonally opposite, so their average is the centre whatever the
        // pivot is.
        return Vec2((c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2);
    }
    void Tap(engine::Node* n) {
        ASSERT_NE(n, nullptr);
        // The tap goes through the input system instead of calling a handler, so an entry that is
        // covered or off the screen would not react.
        input->InjectTap(CentreOf(n));
        Frames(1);
    }
    void Append(const std::string& name) {
        engine::Node* entry = Entry(name);
        ASSERT_NE(entry, nullptr) << name;
        // The list is scrolled to show the entry first, as a developer would.
        float top = -entry->GetComponent<engine::RectTransform>()->anchoredPosition().y;
        page->ccContent_RectTransform->SetAnchoredPosition(Vec2(0, top));
        Tap(entry);
    }
    void Button(const char* name) { Tap(engine.Find(name)); }

    std::string Lines(engine::LogLevel atLeast) const {
        std::string out;
        // The text is used to explain a failed count. The comparison relies on the log levels
        // being ordered by severity.
        for (const engine::LogRecord& r : log.records())
            if (r.level >= atLeast) out += r.message + "\n";
        return out;
    }

    GameWorldMap* map() { return page->ccMapRoot_GameWorldMap.get(); }
    engine::Node* segments() { return map()->mapSegmentsNode(); }
    // Children are in the order of appending, so index 0 is the start of the road.
    float SegmentZ(size_t i) { return segments()->child(i)->transform().localPosition().z; }
    float CameraZ() { return engine::Camera::Main(engine)->node()->transform().localPosition().z; }
    std::string LengthText() { return page->ccmapLength_Text->text(); }
    bool ScrollbarShown() { return page->ccScrollbar_Scrollbar->node()->activeSelf(); }
    std::shared_ptr<engine::Texture> ShadowGlobal() {
        return render->globals().GetTexture("_Global_ShadowMap");
    }
};

TEST_F(EditorTest, ThePageOpensFlatWithTheFirstThemesTemplatesAndAnEmptyRoad) {
    // The time scale and both curve values are set to something wrong beforehand, so the values
    // checked after Open must have been put there by the page.
    engine.time().SetTimeScale(0.25f);
    render->globals().SetFloat("_Global_WorldCurved_X", 3.f);
    render->globals().SetFloat("_Global_WorldCurved_Z", -2.f);
    Open();
    EXPECT_FLOAT_EQ(engine.time().timeScale(), 1.f);
    // The fallback of 9 differs from the expected 0, so a global that was never set could not pass
    // for one that was reset.
    EXPECT_FLOAT_EQ(render->globals().GetFloat("_Global_WorldCurved_X", 9.f), 0.f);
    EXPECT_FLOAT_EQ(render->globals().GetFloat("_Global_WorldCurved_Z", 9.f), 0.f);

    // Themes sorted whatever the file system says; only folders count.
    EXPECT_EQ(page->mThemes, (std::vector<std::string>{"shade", "town"}));
    EXPECT_EQ(page->ccDropdown_Dropdown->options, page->mThemes);
    // Theme 0's templates, one entry each at 400 units apart; other files are not templates.
    engine::RectTransform* list = page->ccContent_RectTransform.get();
    // The shade folder holds four templates, and at 400 units each the content is 1600 high.
    ASSERT_EQ(list->node()->childCount(), 4u);
    EXPECT_EQ(list->sizeDelta(), Vec2(300, 1600));
    const char* names[] = {"cast20", "ghost", "plain20", "sliver"};
    for (size_t i = 0; i < 4; ++i) {
        auto* item = list->node()->child(i)->GetComponent<EditorSceneMapItem>();
        ASSERT_NE(item, nullptr);
        // The path is relative to the content root and has no ".prefab" ending.
        EXPECT_EQ(item->filePath, std::string("Entities/Map/Segments/shade/") + names[i]);
        EXPECT_EQ(item->ccname_Text->text(), names[i]);
        EXPECT_EQ(item->GetComponent<engine::RectTransform>()->anchoredPosition(), Vec2(0, -400.f * i));
    }
    EXPECT_EQ(segments()->childCount(), 0u);
    EXPECT_EQ(LengthText(), "0 m");
    EXPECT_FALSE(ScrollbarShown());
    EXPECT_EQ(ShadowGlobal(), nullptr);
    EXPECT_FALSE(page->ccShadowMapCamera_Camera->enabled());
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u) << Lines(engine::LogLevel::Error);
}

TEST_F(EditorTest, APreviewIsTiltedStillAndOutOfTheWorldsSight) {
    Open();
    PickTheme("town");
    EditorSceneMapItem* item = Entry("long30")->GetComponent<EditorSceneMapItem>();
    engine::Node* mapNode = item->ccmapNode.get();
    ASSERT_EQ(mapNode->childCount(), 1u);
    engine::Node* preview = mapNode->child(0);
    // A tilt of -45 degrees, read back in the range 0 to 360.
    EXPECT_NEAR(engine::math::EulerAngles(preview->transform().localRotation()).x, 315.f, 1e-3f);
    EXPECT_EQ(preview->transform().localPosition(), Vec3(0.f));
    EXPECT_EQ(preview->transform().localScale(), Vec3(1.f));
    std::vector<engine::Rigidbody*> bodies;
    // The long30 template carries a Rigidbody on its root, so an empty result shows that the
    // preview does not keep it.
    preview->GetComponentsInChildren<engine::Rigidbody>(bodies, true);
    EXPECT_TRUE(bodies.empty());
    // The world's camera does not draw the list's layer.
    EXPECT_FALSE(engine::Camera::Main(engine)->Draws(preview->Find("road")->layer()));
    // The old theme's entries are gone.
    EXPECT_EQ(page->ccContent_RectTransform->node()->childCount(), 2u);
}

TEST_F(EditorTest, SegmentsJoinEndToEndWithTheFirstEndingAtZero) {
    Open();
    PickTheme("town");
    struct Step {
        const char* name;
        float z;
        const char* length;
        bool scrollbar;
    };
    // The first segment is placed at minus its own length, so it ends at 0. Each later one starts
    // where the last ended: short10 covers 0 to 10, the second long30 covers 10 to 40, and the
    // last starts at 40. The scrollbar appears with the third segment.
    const Step steps[] = {{"long30", -30, "30 m", false},
                          {"short10", 0, "40 m", false},
                          {"long30", 10, "70 m", true},
                          {"short10", 40, "80 m", true}};
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& s = steps[i];
        Append(s.name);
        ASSERT_EQ(segments()->childCount(), i + 1) << s.name;
        EXPECT_FLOAT_EQ(SegmentZ(i), s.z) << s.name;
        // Named by its path, which is what the track file's writer takes.
        EXPECT_EQ(segments()->child(i)->name(), std::string("Entities/Map/Segments/town/") + s.name);
        EXPECT_EQ(LengthText(), s.length);
        EXPECT_EQ(ScrollbarShown(), s.scrollbar) << s.name;
        // The bar already stands at its end, so setting it to 1 again changes nothing and the
        // camera is free to glide.
        EXPECT_FLOAT_EQ(page->ccScrollbar_Scrollbar->value(), 1.f);
        // The camera glides there in 0.3 s.
        Seconds(0.15);
        // Halfway through the glide the camera must still be clearly short of its goal, which
        // tells a glide from a jump. The next wait brings the total to 0.35 s, past the end.
        EXPECT_GT(std::abs(CameraZ() - s.z), 0.5f) << "still on its way to " << s.z;
        Seconds(0.2);
        EXPECT_FLOAT_EQ(CameraZ(), s.z);
    }
    nlohmann::ordered_json doc = map()->ToJson();
    ASSERT_EQ(doc["MapSegments"].size(), 4u);
    EXPECT_EQ(doc["MapSegments"][0]["posZ"], -30);
    // The length is measured from the template, here the 10 m of short10.
    EXPECT_EQ(doc["MapSegments"][3]["length"], 10);
}

TEST_F(EditorTest, RemovingTheLastMovesTheCameraBackAndAnEmptyRoadOnlyRefreshes) {
    Open();
    PickTheme("town");
    for (const char* name : {"long30", "short10", "long30"})
        Append(name);
    // Lets the last glide finish, so the camera movements checked below come from the removals
    // alone.
    Seconds(0.5);
    ASSERT_TRUE(ScrollbarShown());

    Button("removeLast");
    EXPECT_EQ(segments()->childCount(), 2u) << "gone at once, not at the end of the frame";
    EXPECT_EQ(LengthText(), "40 m");
    EXPECT_FALSE(ScrollbarShown()) << "two segments hide it";
    // Just longer than the 0.3 s glide. The camera goes to the start of the new last segment: 0
    // for short10, then -30 once only long30 is left.
    Seconds(0.35);
    EXPECT_FLOAT_EQ(CameraZ(), 0.f);
    Button("removeLast");
    Seconds(0.35);
    EXPECT_FLOAT_EQ(CameraZ(), -30.f);
    Button("removeLast");
    EXPECT_EQ(LengthText(), "0 m");
    Seconds(0.35);
    EXPECT_FLOAT_EQ(CameraZ(), -30.f) << "no segment left to go to";

    // Nothing left: only the length and the shadow state are refreshed.
    render->globals().SetTexture("_Global_ShadowMap", render->whiteTexture());
    // A marker value that a refresh of the scrollbar would overwrite. It is set without notifying,
    // because a notification would move the camera.
    page->ccScrollbar_Scrollbar->SetValueWithoutNotify(0.3f);
    Button("removeLast");
    EXPECT_EQ(LengthText(), "0 m");
    EXPECT_EQ(ShadowGlobal(), nullptr);
    EXPECT_FLOAT_EQ(page->ccScrollbar_Scrollbar->value(), 0.3f);
    EXPECT_FLOAT_EQ(CameraZ(), -30.f);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u) << Lines(engine::LogLevel::Error);
}

TEST_F(EditorTest, TheScrollbarMovesTheCameraAlongTheRoadAndAnAppendJumpsToTheEnd) {
    Open();
    PickTheme("town");
    for (const char* name : {"long30", "short10", "long30"})
        Append(name);  // z -30, 0, 10
    Seconds(0.5);
    engine::Scrollbar* bar = page->ccScrollbar_Scrollbar.get();
    bar->SetValue(0.5f);
    // The bar spans the starts of the first and last segments, -30 to 10, so 0.5 gives -30 + 0.5 *
    // 40 = -10.
    EXPECT_FLOAT_EQ(CameraZ(), -10.f);
    bar->SetValue(0.f);
    EXPECT_FLOAT_EQ(CameraZ(), -30.f);
    // The page's own refresh shows it from 2 segments, with the camera's place along the road.
    Button("removeLast");
    Seconds(0.5);  // camera at 0, the last of two
    bar->SetValue(0.25f);
    // With two segments the span is -30 to 0, so 0.25 gives -30 + 0.25 * 30 = -22.5.
    EXPECT_FLOAT_EQ(CameraZ(), -22.5f);
    // Works the other way round, from camera to bar: (-22.5 + 30) / 30 = 0.25. It shows the bar
    // for two segments, although the removal had just hidden it.
    page->ResetScrollbar();
    EXPECT_TRUE(ScrollbarShown());
    EXPECT_FLOAT_EQ(bar->value(), 0.25f);
    // Moved off the end, an append sets it back to 1, which puts the camera at the new end at once.
    Append("short10");
    EXPECT_FLOAT_EQ(CameraZ(), 10.f);
    // A tween still running would pull the camera away from where the scrollbar put it. This
    // differs from an append with the bar already at 1, where the camera glides.
    EXPECT_FALSE(engine::Tweens::Of(engine).IsTweening(engine::Camera::Main(engine)->node()));
}

TEST_F(EditorTest, TheShadowIsBakedOnlyForARoadWithACasterFramedOnTheRoad) {
    Open();
    engine::Camera* shadow = page->ccShadowMapCamera_Camera.get();
    // No theme is picked, so the list shows shade, the first in sorted order. This template has no
    // caster.
    Append("plain20");
    EXPECT_EQ(ShadowGlobal(), nullptr);
    EXPECT_FALSE(shadow->enabled());
    EXPECT_EQ(render->temporaryInUse(), 0u);

    Append("cast20");  // road z -20 .. 20, 12 m wide
    ASSERT_NE(page->shadowTexture(), nullptr);
    EXPECT_EQ(ShadowGlobal(), page->shadowTexture());
    // The length of 40 m takes 1024 pixels, which is 25.6 per metre, so 12 m become 307.2 and are
    // cut to 307.
    EXPECT_EQ(page->shadowTexture()->width(), static_cast<int>(12.f * 1024 / 40.f));
    EXPECT_EQ(page->shadowTexture()->height(), 1024);
    EXPECT_EQ(shadow->targetTexture, page->shadowTexture());
    EXPECT_TRUE(shadow->enabled());
    EXPECT_TRUE(shadow->orthographic);
    // The orthographic size is half the height of the view, so 20 covers the 40 m road. The camera
    // stands over the road's middle, z 0, and looks straight down.
    EXPECT_NEAR(shadow->orthographicSize, 20.f, 1e-3f);
    EXPECT_NEAR(glm::distance(shadow->node()->transform().position(), Vec3(0, 500, 0)), 0.f, 1e-3f);
    EXPECT_NEAR(glm::dot(shadow->forward(), Vec3(0, -1, 0)), 1.f, 1e-5f);
    EXPECT_NEAR(render->globals().GetFloat("_Global_ShadowMap_Width"), 12.f, 1e-3f);
    EXPECT_NEAR(render->globals().GetFloat("_Global_ShadowMap_Height"), 40.f, 1e-3f);
    // The offset is the z at which the road begins, not its centre.
    EXPECT_NEAR(render->globals().GetFloat("_Global_ShadowMap_Offset"), -20.f, 1e-3f);
    EXPECT_EQ(render->temporaryInUse(), 1u);

    // Each change bakes afresh into one texture; the last caster gone, nothing is baked.
    Append("plain20");
    // The count stays at one because the earlier texture is given back when the longer road is
    // baked.
    EXPECT_EQ(render->temporaryInUse(), 1u);
    EXPECT_NEAR(render->globals().GetFloat("_Global_ShadowMap_Height"), 60.f, 1e-3f);
    // The first press takes away the second plain20, the next one cast20, which leaves a road
    // without a caster.
    Button("removeLast");
    Button("removeLast");
    EXPECT_EQ(ShadowGlobal(), nullptr);
    EXPECT_FALSE(shadow->enabled());
    EXPECT_EQ(shadow->targetTexture, nullptr);
    EXPECT_EQ(render->temporaryInUse(), 0u);
}

TEST_F(EditorTest, ARoadWithNoSizeOrASliverOfOneBakesNothing) {
    for (const char* name : {"ghost", "sliver"}) {
        SCOPED_TRACE(name);
        Open();
        Append(name);
        // The caster node is found in both cases, so it is the road's measured size that prevents
        // the bake and not a missing caster.
        EXPECT_TRUE(EditorScene::HasShadowMapNode(segments()));
        EXPECT_EQ(ShadowGlobal(), nullptr);
        EXPECT_EQ(page->shadowTexture(), nullptr);
        EXPECT_FALSE(page->ccShadowMapCamera_Camera->enabled());
        EXPECT_EQ(render->temporaryInUse(), 0u);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "no shadow baked"));
        // Cleared so that the second round has to produce its own warning.
        log.Clear();
    }
}

TEST_F(EditorTest, SaveOpenSaveAllAndAReleaseOnTheScreenChangeNothing) {
    Open();
    Append("cast20");
    Append("plain20");
    // The camera has to settle first, or its glide alone would make two snapshots differ.
    Seconds(0.5);
    // Puts the track, length, camera, scrollbar, shadow texture, list size and theme into one
    // string, so a single comparison covers them all. The texture enters by address, so a swapped
    // one would show even if it had the same size.
    auto snapshot = [this] {
        std::ostringstream s;
        s << map()->ToJson().dump() << '|' << LengthText() << '|' << CameraZ() << '|' << ScrollbarShown()
          << '|' << page->ccScrollbar_Scrollbar->value() << '|' << ShadowGlobal().get() << '|'
          << page->ccContent_RectTransform->node()->childCount() << '|' << page->ccDropdown_Dropdown->value();
        return s.str();
    };
    const std::string before = snapshot();
    for (const char* name : {"save", "open", "saveAllLevels"}) {
        Button(name);
        Seconds(0.5);
        EXPECT_EQ(snapshot(), before) << name;
    }
    // The road's view, beside the list and the scrollbar.
    int releases = 0;
    // Counting releases proves that the tap reached the widget. Without it an unchanged snapshot
    // could simply mean that the tap missed.
    page->ccfullscreenEvent_WidgetEvent->onPointerUp.Subscribe(
        [&](engine::PointerEventData&) { ++releases; });
    input->InjectTap(Vec2(430, 300));
    Seconds(0.5);
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(snapshot(), before) << "a release on the screen";
    // The three buttons were pressed above, so whatever they log must not be a warning.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u) << Lines(engine::LogLevel::Warning);
}

// A developer pressing save, open or save-all hears once that the page writes nothing.
TEST_F(EditorTest, SaveOpenAndSaveAllSayOnceThatTheyDoNothing) {
    Open();
    auto said = [this](const std::string& name) {
        size_t n = 0;
        // The closing quote is part of the search, so "save" does not also count the message for
        // "saveAllLevels".
        for (const engine::LogRecord& r : log.records())
            n += r.message.find("\"" + name + "\" does nothing") != std::string::npos;
        return n;
    };
    // Each button is pressed twice, with the others in between, and each must still have spoken
    // exactly once.
    for (int press = 0; press < 2; ++press)
        for (const char* name : {"save", "open", "saveAllLevels"}) {
            Button(name);
            Seconds(0.2);
        }
    for (const char* name : {"save", "open", "saveAllLevels"})
        EXPECT_EQ(said(name), 1u) << name;
}

TEST_F(EditorTest, ClosingThePageGivesBackTheBakedTextureAndClearsTheGlobal) {
    Open();
    Append("cast20");
    ASSERT_EQ(render->temporaryInUse(), 1u);
    // No frame runs before the checks below, so the texture has to be returned during the
    // destruction itself.
    engine.DestroyImmediate(page->node());
    EXPECT_EQ(render->temporaryInUse(), 0u);
    EXPECT_EQ(ShadowGlobal(), nullptr);
    Frames(2);

    // Left for another scene, the same; a shadow set after the bake is not the page's to clear.
    content.Write("Scenes/Other.scene", R"({"roots": [{"name": "Other"}]})");
    Open();
    Append("cast20");
    ASSERT_EQ(render->temporaryInUse(), 1u);
    engine.scenes().LoadScene("Other");
    Frames(2);
    EXPECT_EQ(render->temporaryInUse(), 0u);
    EXPECT_EQ(ShadowGlobal(), nullptr);
    Open();
    Append("cast20");
    // The page still holds its baked texture but the global now points elsewhere. On leaving, it
    // must return its own texture and leave the other in place.
    render->globals().SetTexture("_Global_ShadowMap", render->whiteTexture());
    engine.scenes().LoadScene("Other");
    Frames(2);
    EXPECT_EQ(render->temporaryInUse(), 0u);
    EXPECT_EQ(ShadowGlobal(), render->whiteTexture());
}

TEST_F(EditorTest, WithoutSegmentFoldersThePageOpensWithAnEmptyList) {
    // Removed after SetUp has written them but before Open, because the themes are read when the
    // page opens.
    std::filesystem::remove_all(content.root() / "Entities");
    Open();
    EXPECT_TRUE(page->mThemes.empty());
    EXPECT_EQ(page->ccContent_RectTransform->node()->childCount(), 0u);
    EXPECT_EQ(LengthText(), "0 m");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no theme folders"));
    // Pressing the button with neither themes nor segments must be harmless.
    Button("removeLast");
    EXPECT_EQ(LengthText(), "0 m");
}

TEST(EditorSceneSave, SaveLevelData2DiskReplacesTheFileWithIndentedJson) {
    testsupport::TempDir dir;
    // The extra braces make each value an array holding one object. ordered_json keeps the keys in
    // the order of insertion instead of sorting them.
    nlohmann::ordered_json doc = {
        {"MapSegments", {{{"path", "Entities/Map/Segments/town/long30"}, {"posZ", -30}}}},
        {"MapElements", {{{"px", 12.0}}}}};
    const std::filesystem::path file = dir / "level.json";
    // Text already at this path, which is not JSON. If the save appended to it, the parse below
    // would fail.
    ASSERT_TRUE(engine::Files::WriteAll(file, "old content that is longer than nothing"));
    ASSERT_TRUE(EditorScene::SaveLevelData2Disk(doc, file.string()));
    std::string text = *engine::Files::ReadAll(file);
    EXPECT_EQ(nlohmann::ordered_json::parse(text), doc);
    // A line break followed by four spaces before the first key shows an indent of 4.
    EXPECT_NE(text.find("\n    \"MapSegments\""), std::string::npos) << text;
    EXPECT_NE(text.find("12.0"), std::string::npos) << "reals keep their point";
    engine::LogCapture log;
    // The parent folder does not exist. The save reports failure by returning false and does not
    // create the folder to succeed.
    EXPECT_FALSE(EditorScene::SaveLevelData2Disk(doc, (dir / "missing" / "level.json").string()));
}

}  // namespace
