// The kit's packaged layouts: each one loads without a single complaint (every component, nested
// prefab and sprite there) and holds every node its class looks up by name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/ui/text.h"
#include "ui/ui_kit_fixture.h"
#include "ui/zp_utils.h"

using uikittest::UiKitTest;

TEST_F(UiKitTest, KitLayoutsLoadCleanlyAndHoldTheirNodes) {
    struct Layout {
        const char* path;
        std::vector<const char*> nodes;
    } layouts[] = {
        {"UI/Prefabs/Tips", {"Text"}},
        {"UI/Prefabs/TokenBox",
         {"coinIcon", "gemIcon", "flagIcon", "coinCount", "gemCount", "flagCount", "flag"}},
        {"Prefabs/WaittingDialog", {"bg", "spinner"}},
        {"UI/Prefabs/MessageBox",
         {"bg", "frame", "confirm", "ScrollView", "Viewport", "Content", "Text", "@50041"}},
        {"UI/Prefabs/VersionUpgradeDialog",
         {"bg", "frame", "close", "upgrade", "ScrollView", "Viewport", "Content", "@50039", "@50040"}},
        {"Effect/flash/flash", {}},
        {"Spine/finger", {}},
    };
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.path);
        log.Clear();
        engine::Node* n = ZPUtils::Instantiate(l.path, canvas);
        ASSERT_NE(n, nullptr);
        Frames(1);
        for (const auto& r : log.records())
            EXPECT_LT(int(r.level), int(engine::LogLevel::Warning)) << r.message;
        for (const char* name : l.nodes)
            EXPECT_NE(ZPUtils::FindSceneNodeByNameInAllChildren(n, name), nullptr) << name;
        // "bg" and "frame" are where the popup entrance looks: "frame" a direct child.
        if (ZPUtils::FindSceneNodeByNameInAllChildren(n, "frame")) {
            EXPECT_NE(ZPUtils::FindSceneNodeByName(n, "frame"), nullptr);
        }
        // Every "@" label names a row of the text table.
        std::vector<engine::Text*> texts;
        n->GetComponentsInChildren<engine::Text>(texts, true);
        for (engine::Text* t : texts)
            if (t->node()->name()[0] == '@') {
                EXPECT_NE(GameManager::GetText(t->node()->name()), t->node()->name());
            }
        engine.Destroy(n);
        Frames(1);
    }
}
