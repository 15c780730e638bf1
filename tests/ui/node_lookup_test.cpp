// The node search every accessor stands on, the accessors' cache, the sprite cache and layer masks.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/ui/text.h"
#include "ui/bound.h"
#include "ui/ui_kit_fixture.h"
#include "ui/widget_atlas.h"
#include "ui/zp_utils.h"

using engine::Node;
using uikittest::UiKitTest;

namespace {

// root
//   a
//     x            (grandchild under the first child)
//     deep
//       y          (great-grandchild under the first child)
//   b
//     frame        (grandchild namesake of a direct child)
//     x
//     y            (grandchild under the second child)
//   frame          (direct child, after a deeper namesake)
struct Tree {
    Node *root, *a, *ax, *ay, *b, *bframe, *bx, *by, *frame;
    explicit Tree(engine::Engine& e) {
        root = e.CreateNode("root");
        a = root->CreateChild("a");
        ax = a->CreateChild("x");
        ay = a->CreateChild("deep")->CreateChild("y");
        b = root->CreateChild("b");
        bframe = b->CreateChild("frame");
        bx = b->CreateChild("x");
        by = b->CreateChild("y");
        frame = root->CreateChild("frame");
    }
};

struct Owner : engine::Component {
    Bound<Node> ccframe{this, "frame"};
    Bound<engine::Text> cclabel_Text{this, "label"};
    Bound<Node> ccOwner{this};
};

}  // namespace

TEST_F(UiKitTest, DeepSearchPrefersDirectChildrenThenEarlierSubtrees) {
    Tree t(engine);
    struct Case {
        const char* name;
        Node* expected;
    } cases[] = {
        {"frame", t.frame},  // a direct child beats a grandchild under an earlier child
        {"x", t.ax},         // of two grandchildren, the one under the first child
        {"y", t.ay},         // a great-grandchild under the first child beats a grandchild under the second
        {"root", nullptr},   // the parent itself never matches
        {"nothing", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZPUtils::FindSceneNodeByNameInAllChildren(t.root, c.name), c.expected) << c.name;
    EXPECT_EQ(ZPUtils::FindSceneNodeByName(t.root, "x"), nullptr);
    EXPECT_EQ(ZPUtils::FindSceneNodeByName(t.b, "x"), t.bx);
    EXPECT_EQ(ZPUtils::FindSceneNodeByNameInAllChildren(nullptr, "x"), nullptr);
}

TEST_F(UiKitTest, AccessorFindsTheReplacementOfADestroyedNodeAndNeverCachesAMiss) {
    Tree t(engine);
    auto* owner = t.root->AddComponent<Owner>();
    EXPECT_EQ(owner->ccOwner.get(), t.root);
    EXPECT_EQ(owner->ccframe.get(), t.frame);

    engine.Destroy(t.frame);
    engine.Destroy(t.bframe);
    Frames(1);
    Node* replacement = t.a->CreateChild("frame");
    EXPECT_EQ(owner->ccframe.get(), replacement);

    // A miss, then the node arrives: found on the next access.
    EXPECT_EQ(owner->cclabel_Text.get(), nullptr);
    Node* label = t.b->CreateChild("label");
    EXPECT_EQ(owner->cclabel_Text.get(), nullptr);  // no text on it yet
    auto* text = label->AddComponent<engine::Text>();
    EXPECT_EQ(owner->cclabel_Text.get(), text);
    // The component is replaced on the same node.
    engine.Destroy(text);
    Frames(1);
    auto* again = label->AddComponent<engine::Text>();
    EXPECT_EQ(owner->cclabel_Text.get(), again);
}

TEST_F(UiKitTest, AtlasIsAskedOnceForASpriteItLacks) {
    auto coin = WidgetAtlas::GetSprite("icon_coin");
    EXPECT_NE(coin, nullptr);
    EXPECT_EQ(WidgetAtlas::GetSprite("icon_coin"), coin);
    log.Clear();
    EXPECT_EQ(WidgetAtlas::GetSprite("no_such_sprite"), nullptr);
    EXPECT_EQ(WidgetAtlas::GetSprite("no_such_sprite"), nullptr);
    // The atlas logs every name it is asked for and lacks: one line means one question.
    EXPECT_EQ(LogCount("no_such_sprite"), 1u);
}

TEST_F(UiKitTest, NameToLayerSetsOnlyTheNamedLayersAndLogsUnknownNames) {
    int road = ZPUtils::NameToLayer({"Road"});
    int ribbon = ZPUtils::NameToLayer({"AccelerationRibbon"});
    ASSERT_NE(road, 0);
    ASSERT_NE(ribbon, 0);
    EXPECT_EQ(ZPUtils::NameToLayer({"Road", "AccelerationRibbon"}), road | ribbon);
    EXPECT_EQ(__builtin_popcount(unsigned(road | ribbon)), 2);
    EXPECT_EQ(ZPUtils::NameToLayer(std::vector<std::string>{}), 0);
    log.Clear();
    // A misspelt name must not join layer 31 to the mask.
    EXPECT_EQ(ZPUtils::NameToLayer({"Road", "Raod"}), road);
    EXPECT_GE(LogCount("Raod"), 1u);
}

TEST_F(UiKitTest, SafeAreaFractionsFollowTheInsets) {
    EXPECT_FLOAT_EQ(ZPUtils::safeAreaLeft(), 0.f);
    EXPECT_FLOAT_EQ(ZPUtils::safeAreaTop(), 0.f);
    input->SetSafeArea(engine::Rect(36, 64, 648, 1152));  // 36 px each side, 64 px top and bottom
    EXPECT_FLOAT_EQ(ZPUtils::safeAreaLeft(), 0.05f);
    EXPECT_FLOAT_EQ(ZPUtils::safeAreaRight(), 0.05f);
    EXPECT_FLOAT_EQ(ZPUtils::safeAreaTop(), 0.05f);
    EXPECT_FLOAT_EQ(ZPUtils::safeAreaBottom(), 0.05f);
    // Each side its own: a left cut-out wider than the right one, a top bar taller than the bottom one.
    input->SetSafeArea(engine::Rect(72, 32, 720 - 72 - 18, 1280 - 32 - 128));
    EXPECT_NEAR(ZPUtils::safeAreaLeft(), 0.1f, 1e-6f);
    EXPECT_NEAR(ZPUtils::safeAreaRight(), 0.025f, 1e-6f);
    EXPECT_NEAR(ZPUtils::safeAreaTop(), 0.1f, 1e-6f);
    EXPECT_NEAR(ZPUtils::safeAreaBottom(), 0.025f, 1e-6f);
}

TEST_F(UiKitTest, InstantiateWithoutParentMakesARootAndRefusesNonTemplates) {
    Node* n = ZPUtils::Instantiate("UI/Prefabs/Tips");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->parent(), nullptr);
    EXPECT_EQ(ZPUtils::Instantiate("UI/Atlas/game/icon_coin"), nullptr);  // a picture, not a node
    EXPECT_NE(ZPUtils::RootCanvas(), nullptr);
}
