// Prefabs and scenes in our JSON format: node trees with game-registered components, nested prefabs,
// local and world poses, and bad entries reported with the file and the node path.
#include <gtest/gtest.h>

#include <string>

#include "engine/prefab/component_registry.h"
#include "engine/prefab/prefab.h"
#include "engine/resources/resources.h"
#include "engine/ui/rect_transform.h"
#include "support/engine_fixture.h"
#include "support/temp_content.h"

using namespace engine;

namespace {

// Prefab and scene files are written to a temporary content folder, loaded through Resources, and
// compared with the node trees they should give. SetUp registers two test components with
// functions that read their JSON fields, and these must be known before anything is instantiated.
// ResultPanel records what it can see while waking, which exposes the order of building; Marker's
// defaults show which fields were refused. Further tests cover poses, error messages,
// self-inclusion, scene loading and very long node paths.
enum class Mode { Normal, Challenge, Newyear };

// Stands in for a game panel: what it saw when it woke tells whether the prefab was finished by then.
struct ResultPanel : Component {
    std::string title = "untitled";
    int reward = 0;
    Color tint;
    Mode mode = Mode::Normal;
    std::vector<std::string> labels;
    bool sawFieldsInAwake = false, sawChildrenInAwake = false;
    // A counter and not a flag, so that enabling twice during one instantiation would be caught.
    int enables = 0;
    void Awake() override {
        // The default is 0 and the prefab gives 40, so a non-zero value proves the fields were
        // read before this call.
        sawFieldsInAwake = reward != 0;
        // "close" lies two levels down and comes from a nested prefab, so finding it means that
        // nested content is in place too.
        sawChildrenInAwake = node()->FindDeep("close") != nullptr;
    }
    void OnEnable() override { ++enables; }
};

// The defaults 0 and 1 matter: a refused field must leave them as they are, and the error test
// compares against them.
struct Marker : Component {
    int count = 0;
    float speed = 1;
};

class Prefabs : public testsupport::EngineTest {
protected:
    testsupport::TempContent content;
    Resources* res = nullptr;

    void SetUp() override {
        res = &engine.AddSubsystem<Resources>(engine, std::vector<std::filesystem::path>{content.root()});
        // The string is what a prefab writes under "type"; it need not match the C++ type's name.
        // The function fills the component from its JSON entry, before Awake.
        res->components().Register<ResultPanel>("GameSceneResultPanel", [](ResultPanel& p, FieldReader& r) {
            r.Read("title", p.title);
            r.Read("reward", p.reward);
            r.Read("tint", p.tint);
            r.Read("labels", p.labels);
            // The JSON holds words, and this table is what ties them to the enum values.
            r.ReadEnum(
                "mode", p.mode,
                {{"normal", Mode::Normal}, {"challenge", Mode::Challenge}, {"newyear", Mode::Newyear}});
        });
        res->components().Register<Marker>("Marker", [](Marker& m, FieldReader& r) {
            r.Read("count", m.count);
            r.Read("speed", m.speed);
        });
    }
};

TEST_F(Prefabs, NestedPrefabsAndGameComponentsInstantiateAndAreFoundByName) {
    // Written without a "name", so nodes made from it are called after the file unless the
    // reference names them.
    content.Write("UI/Prefabs/Common/CloseButton.prefab", R"({
        "rect": {"anchorMin": [1, 1], "anchorMax": [1, 1], "sizeDelta": [64, 64]},
        "components": [{"type": "Marker", "count": 1}],
        "children": [{"name": "icon", "rect": {}}]})");
    content.Write("UI/Prefabs/GameScene/GameSceneResultPanel.prefab", R"({
        "layer": 5, "tag": "Panel",
        "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        "components": [{"type": "GameSceneResultPanel", "title": "@12001", "reward": 40, "tint": "#FF0000",
                        "mode": "challenge", "labels": ["a", "b"]}],
        "children": [
            {"name": "frame", "transform": {"position": [0, 10, 0], "rotation": [0, 0, 90], "scale": 2},
             "children": [
                {"name": "close", "prefab": "UI/Prefabs/Common/CloseButton",
                 "rect": {"anchoredPosition": [-20, -20]},
                 "components": [{"type": "Marker", "count": 2}],
                 "children": [{"name": "badge"}]},
                {"prefab": "UI/Prefabs/Common/CloseButton", "active": false}]},
            {"name": "coinCount", "active": false, "components": [{"type": "Marker", "enabled": false}]}]})");

    LogCapture log;
    Node* canvas = engine.CreateNode("Canvas");
    Node* panel = res->Instantiate("UI/Prefabs/GameScene/GameSceneResultPanel", canvas);
    ASSERT_NE(panel, nullptr);
    // On failure the first captured message is printed, guarding against an empty record list.
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u) << (log.records().empty() ? "" : log.records()[0].message);

    EXPECT_EQ(panel->parent(), canvas);
    EXPECT_EQ(panel->name(), "GameSceneResultPanel") << "an unnamed root takes the prefab's name";
    EXPECT_EQ(panel->layer(), 5);
    EXPECT_EQ(panel->tag(), "Panel");
    auto* p = panel->GetComponent<ResultPanel>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->title, "@12001");
    // The colour text has no alpha part, and it reads as opaque.
    EXPECT_EQ(p->tint, Color(1, 0, 0, 1));
    EXPECT_EQ(p->mode, Mode::Challenge);
    EXPECT_EQ(p->labels.size(), 2u);
    EXPECT_TRUE(p->sawFieldsInAwake) << "fields are read before the component wakes";
    EXPECT_TRUE(p->sawChildrenInAwake) << "and the whole tree exists by then";
    EXPECT_EQ(p->enables, 1);

    Node* close = panel->FindDeep("close");
    ASSERT_NE(close, nullptr);
    // Two lookups, by path from the panel and from the node itself, must reach the same icon.
    EXPECT_EQ(panel->Find("frame/close/icon"), close->Find("icon")) << "the nested prefab's own children";
    EXPECT_NE(close->Find("badge"), nullptr) << "children added by the reference";
    std::vector<Marker*> markers;
    close->GetComponents(markers);
    // Components from the reference are added after those of the nested prefab and not merged with
    // them, even when the type is the same: first the one with count 1, then the one with count 2.
    ASSERT_EQ(markers.size(), 2u);
    EXPECT_EQ(markers[0]->count, 1);
    EXPECT_EQ(markers[1]->count, 2);
    auto* rect = close->GetComponent<RectTransform>();
    ASSERT_NE(rect, nullptr);
    // Unlike components, the rect is merged field by field: the reference gives only
    // anchoredPosition, so anchors and size stay as the nested prefab set them.
    EXPECT_EQ(rect->anchorMin(), Vec2(1, 1)) << "kept from the nested prefab";
    EXPECT_EQ(rect->sizeDelta(), Vec2(64, 64));
    EXPECT_EQ(rect->anchoredPosition(), Vec2(-20, -20)) << "overridden by the reference";
    EXPECT_EQ(panel->GetComponent<RectTransform>()->anchorMax(), Vec2(1, 1));

    Node* frame = panel->Find("frame");
    EXPECT_EQ(frame->transform().localPosition(), Vec3(0, 10, 0));
    // Rotation is written as Euler angles in degrees; the tolerance absorbs rounding in the
    // conversion to and from a rotation.
    EXPECT_NEAR(frame->transform().localEulerAngles().z, 90.f, 1e-3f);
    // A single number for scale applies to all three axes.
    EXPECT_EQ(frame->transform().localScale(), Vec3(2));

    // Fetched by index because the reference gives no name of its own.
    Node* second = frame->child(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->name(), "CloseButton") << "an unnamed reference takes the nested prefab's name";
    EXPECT_FALSE(second->activeSelf());
    Node* coins = panel->Find("coinCount");
    EXPECT_FALSE(coins->activeSelf());
    // Activating the node separates the two switches: the component was disabled in the prefab and
    // has to stay disabled on an active node.
    coins->SetActive(true);
    EXPECT_FALSE(coins->GetComponent<Marker>()->enabled());

    // A prefab that is a variant of another: its root is a reference.
    content.Write(
        "UI/Prefabs/BigClose.prefab",
        R"({"prefab": "UI/Prefabs/Common/CloseButton", "active": false, "transform": {"scale": 2}})");
    Node* variant = res->Instantiate("UI/Prefabs/BigClose", canvas);
    ASSERT_NE(variant, nullptr);
    // The name comes from the prefab being referenced, not from the file BigClose.
    EXPECT_EQ(variant->name(), "CloseButton");
    EXPECT_FALSE(variant->activeSelf()) << "the variant's own active state wins";
    EXPECT_EQ(variant->transform().localScale(), Vec3(2));
    EXPECT_NE(variant->Find("icon"), nullptr);
    EXPECT_EQ(variant->parent(), canvas);
    // Removed at once so that the child count below sees only the two panels.
    engine.DestroyImmediate(variant);

    // A second instance is independent; the prefab file was read once.
    Node* again = res->Instantiate("UI/Prefabs/GameScene/GameSceneResultPanel", canvas);
    EXPECT_NE(again, panel);
    EXPECT_EQ(canvas->childCount(), 2u);
}

TEST_F(Prefabs, KeepsLocalPoseUnderAParentOrTakesAWorldPose) {
    content.Write("Entities/Gem.prefab", R"({"name": "Gem", "transform": {"position": [1, 2, 3]}})");
    Node* parent = engine.CreateNode("track");
    parent->transform().SetLocalPosition(Vec3(10, 0, 0));
    parent->transform().SetLocalScale(Vec3(2));

    Node* local = res->Instantiate("Entities/Gem", parent);
    EXPECT_EQ(local->transform().localPosition(), Vec3(1, 2, 3));
    // The parent scales by 2 and sits at x = 10: 10 + 2 * 1 = 12, 2 * 2 = 4, 2 * 3 = 6.
    EXPECT_EQ(local->transform().position(), Vec3(12, 4, 6));

    Quat yaw = math::Euler(0, 90, 0);
    // The given pose replaces the file's position and is in world space. Under this parent the
    // local position has to become (-2.5, 2.5, 2.5), so the checks allow for rounding.
    Node* placed = res->Instantiate("Entities/Gem", Vec3(5, 5, 5), yaw, parent);
    EXPECT_LT(glm::length(placed->transform().position() - Vec3(5, 5, 5)), 1e-4f);
    EXPECT_LT(math::Angle(placed->transform().rotation(), yaw), 0.01f);

    Node* root = res->Instantiate("Entities/Gem");
    EXPECT_EQ(root->parent(), nullptr);
    // Without a parent the node belongs to the active scene.
    EXPECT_EQ(root->scene(), engine.scenes().activeScene());
}

TEST_F(Prefabs, BadEntriesNameTheFileAndNodePathAndTheRestLoads) {
    // The child refers to the file it is in, which would nest without end if it were followed.
    content.Write("UI/Prefabs/Loop.prefab",
                  R"({"name": "Loop", "children": [{"prefab": "UI/Prefabs/Loop"}]})");
    content.Write("UI/Prefabs/Inner.prefab",
                  R"({"name": "Inner", "components": [{"type": "Marker", "speed": "fast"}]})");
    // Each entry has its own fault and its own name, so every expected message can be tied to one
    // node; "ok" at the end shows that loading went on past them all.
    content.Write("UI/Prefabs/Bad.prefab", R"({"name": "Root", "children": [
        {"name": "a", "components": [{"type": "Nope"}]},
        {"name": "b", "components": [{"type": "Marker", "count": "three", "speed": 2}]},
        {"name": "c", "prefab": "UI/Nowhere"},
        {"name": "d", "transform": {"position": [1, 2]}},
        {"name": "e", "layer": 40},
        {"name": "f", "components": [{"type": "Marker", "cout": 3}]},
        {"name": "g", "components": [{"count": 3}]},
        {"name": "h", "prefab": "UI/Prefabs/Loop"},
        {"name": "i", "prefab": "UI/Prefabs/Inner"},
        {"name": "j", "active": "yes", "colour": 1},
        7,
        {"name": "k", "components": [{"type": "Marker", "count": 3000000000}]},
        {"name": "l", "components": [{"type": "Marker", "speed": 1e300}], "transform": {"scale": -1e39}},
        {"name": "ok"}]})");

    LogCapture log;
    Node* root = res->Instantiate("UI/Prefabs/Bad");
    ASSERT_NE(root, nullptr);

    struct Case {
        LogLevel level;
        const char* text;
    };
    // A message names the file that holds the fault, but the path runs from the outermost root:
    // the bad speed in Inner.prefab is reported at Root/i. An entry without a name is given by its
    // index, so the bare 7 after a to j is [10]. An unknown component field is a warning, an
    // unknown node key an error. 3000000000 exceeds a 32-bit int, and 1e300 and -1e39 exceed the
    // range of a float.
    const Case cases[] = {
        {LogLevel::Error, "Bad.prefab: Root/a: unknown component type 'Nope'"},
        {LogLevel::Error, "Bad.prefab: Root/b: Marker: field 'count' should be a whole number, not a string"},
        {LogLevel::Error, "Bad.prefab: Root/c: missing nested prefab 'UI/Nowhere'"},
        {LogLevel::Error, "Bad.prefab: Root/d: 'transform.position' should be [x, y, z]"},
        {LogLevel::Error, "Bad.prefab: Root/e: 'layer' should be a layer number 0..31"},
        {LogLevel::Warning, "Bad.prefab: Root/f: Marker: unknown field 'cout'"},
        {LogLevel::Error, "Bad.prefab: Root/g: component 0 needs a \"type\" name"},
        {LogLevel::Error, "Loop.prefab: Root/h/Loop: prefab 'UI/Prefabs/Loop' includes itself"},
        {LogLevel::Error, "Inner.prefab: Root/i: Marker: field 'speed' should be a number"},
        {LogLevel::Error, "Bad.prefab: Root/j: 'active' should be true or false"},
        {LogLevel::Error, "Bad.prefab: Root/j: unknown key 'colour'"},
        {LogLevel::Error, "Bad.prefab: Root/[10]: a node is an object, not a number"},
        {LogLevel::Error, "Bad.prefab: Root/k: Marker: field 'count' should be a whole number in range"},
        {LogLevel::Error, "Bad.prefab: Root/l: Marker: field 'speed' should be a number"},
        {LogLevel::Error, "Bad.prefab: Root/l: 'transform.scale' should be [x, y, z] or a number"},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(log.Contains(c.level, c.text)) << c.text;
    // Counts records of every level, so a repeat of the complaint at another stage or severity
    // would also fail.
    EXPECT_EQ(
        std::count_if(log.records().begin(), log.records().end(),
                      [](const LogRecord& r) { return r.message.find("UI/Nowhere") != std::string::npos; }),
        1)
        << "one line for a missing nested prefab";

    // Everything else is there with its defaults.
    EXPECT_NE(root->Find("ok"), nullptr);
    auto* b = root->Find("b")->GetComponent<Marker>();
    ASSERT_NE(b, nullptr);
    // The wrong type leaves count at its default, and speed, read after it, still arrives.
    EXPECT_EQ(b->count, 0);
    EXPECT_EQ(b->speed, 2.f);
    EXPECT_NE(root->Find("c"), nullptr) << "a missing nested prefab leaves an empty node";
    EXPECT_EQ(root->Find("d")->transform().localPosition(), Vec3(0));
    // Both values are refused outright, neither clamped nor turned into infinity.
    EXPECT_EQ(root->Find("l")->GetComponent<Marker>()->speed, 1.f) << "out of the float range: refused";
    EXPECT_EQ(root->Find("l")->transform().localScale(), Vec3(1));
    // An unknown type adds nothing to the node, not even a placeholder.
    EXPECT_EQ(root->Find("a")->components().size(), 0u);
    EXPECT_NE(root->Find("h/Loop"), nullptr);
    // The first level of Loop is built; the node that would include it again is kept but stays
    // empty.
    EXPECT_EQ(root->Find("h/Loop")->childCount(), 0u);
    EXPECT_NE(root->Find("i")->GetComponent<Marker>(), nullptr);

    // Cleared so that the checks below cannot match messages from the prefab above.
    log.Clear();
    content.Write("UI/Prefabs/Syntax.prefab", "{\"name\": \"x\",\n \"children\": [}");
    EXPECT_EQ(res->Instantiate("UI/Prefabs/Syntax"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Syntax.prefab: line 2"));
    EXPECT_EQ(res->Instantiate("UI/Prefabs/Missing"), nullptr);
    EXPECT_TRUE(log.Contains("UI/Prefabs/Missing"));
}

TEST_F(Prefabs, AComponentThatInstantiatesItselfIsStopped) {
    struct Spawner : Component {
        // Every instance makes another beneath itself while it is still waking, so the recursion
        // ends only when Instantiate refuses to go on.
        void Awake() override { Resources::Of(engine())->Instantiate("Entities/Spawner", node()); }
    };
    // Registered without a reading function, as this component has no fields.
    res->components().Register<Spawner>("Spawner");
    content.Write("Entities/Spawner.prefab", R"({"components": [{"type": "Spawner"}]})");
    LogCapture log;
    Node* n = res->Instantiate("Entities/Spawner");
    // The refusal stops only the inner copies; the outermost instance is still returned.
    ASSERT_NE(n, nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "refused"));
}

TEST_F(Prefabs, ScenesLoadFromSceneFilesThroughTheSceneManager) {
    content.Write("UI/Prefabs/Title.prefab",
                  R"({"name": "Title", "components": [{"type": "Marker", "count": 7}]})");
    content.Write("Scenes/GameScene.scene", R"({"roots": [
        {"name": "Canvas", "children": [{"prefab": "UI/Prefabs/Title"}]},
        {"name": "World", "transform": {"position": [0, 0, 5]}}]})");
    // The bare name stands for Scenes/GameScene.scene. The test runs a frame before it looks at
    // the new scene.
    engine.scenes().LoadScene("GameScene");
    Frames(1);
    Scene* scene = engine.scenes().activeScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->name(), "GameScene");
    EXPECT_EQ(scene->rootCount(), 2u);
    // Found under the nested prefab's own name, since the reference in the scene file gives none.
    Node* title = engine.Find("Canvas/Title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetComponent<Marker>()->count, 7);
    EXPECT_FALSE(res->IsLoaded(AssetKind::Scene, "Scenes/GameScene")) << "scene files are not kept";

    LogCapture log;
    auto op = engine.scenes().LoadSceneAsync("NoSuchScene");
    // Gives the asynchronous load a few frames to finish before its outcome is read.
    Frames(3);
    EXPECT_FALSE(op->succeeded());
    // "World" belongs to the scene loaded earlier, so finding it shows that the failed load left
    // that scene standing.
    EXPECT_NE(engine.Find("World"), nullptr) << "an unknown scene unloads nothing";
}

}  // namespace

TEST_F(Prefabs, AFileWithLongNamesDeepDownStaysTheSizeOfTheFile) {
    // Forty levels of 5,000-character names, and under the deepest 20,000 leaves: a 260 KB prefab. Each
    // leaf once kept the whole path above it, 4 GB in all, and building them copied it as often.
    std::string prefab;
    // The first pass also opens the root "Deep", so 41 objects are open after the loop. The
    // letters repeat after 26 levels, which does no harm, as each level has one child.
    for (int level = 0; level < 40; ++level)
        prefab += std::string(level ? "{" : "{\"name\": \"Deep\", \"children\": [{") + "\"name\": \"" +
                  std::string(5000, char('a' + level % 26)) + "\", \"children\": [";
    // Every leaf ends in a comma, so "last" has to follow to keep the JSON valid. Only "first"
    // carries faults, which keeps the messages few.
    for (int leaf = 0; leaf < 20000; ++leaf)
        prefab += leaf == 0 ? "{\"name\": \"first\", \"components\": [{\"type\": \"Nope\"}], \"colour\": 1},"
                            : "{},";
    prefab += "{\"name\": \"last\"}";
    // Forty closings for the long-named levels; the one after the loop closes "Deep".
    for (int level = 0; level < 40; ++level)
        prefab += "]}";
    prefab += "]}";
    content.Write("UI/Prefabs/Deep.prefab", prefab);

    LogCapture log;
    auto asset = res->Load<Prefab>("UI/Prefabs/Deep");
    ASSERT_NE(asset, nullptr);
    // The root, the forty long-named levels, and 20,000 leaves plus "last": 20,042 in all.
    EXPECT_EQ(asset->nodeCount(), 1u + 40u + 20001u);
    Node* root = res->Instantiate("UI/Prefabs/Deep");
    ASSERT_NE(root, nullptr);
    // Messages name the end of the path, which says where the entry is.
    for (const char* text : {"/first: unknown key 'colour'", "/first: unknown component type 'Nope'"}) {
        ASSERT_TRUE(log.Contains(LogLevel::Error, text)) << text;
        for (const LogRecord& r : log.records())
            if (r.message.find(text) != std::string::npos) {
                // A single name above the leaf has 5,000 characters, so staying under 400 proves
                // that the path was cut; the ellipsis after the file name marks where its
                // beginning is left out.
                EXPECT_LT(r.message.size(), 400u) << r.message.substr(0, 400);
                EXPECT_NE(r.message.find("Deep.prefab: …"), std::string::npos) << r.message.substr(0, 400);
            }
    }
}
