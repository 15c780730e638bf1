// Every text the game's layouts hold fits its box in each language: a wrapped text whose lines are
// taller than its box loses its last lines, and the CJK font's lines are taller than the Latin ones.
// Read from the layouts themselves (filled as their panels fill them) and from the level tips the race
// shows, measured with the real fonts.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "data/state/game_manager.h"
#include "data/state/theme_manager.h"
#include "data/tables/level_template.h"
#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "features/task_panel.h"
#include "race/game_scene.h"
#include "race/race_languages.h"
#include "support/race_scene_fixture.h"
#include "ui/text_labels.h"
#include "ui/zp_utils.h"

namespace racetest {
namespace {

class TextFit : public PanelSceneTest, public ::testing::WithParamInterface<Language> {
protected:
    // "path: text" for each shown text at or below root that wraps and loses a line to its box. The first
    // line is always drawn, so a single line taller than its box (the Arabic face's line is tall) is no cut.
    static std::vector<std::string> Cut(engine::Node* root, const std::string& where) {
        std::vector<std::string> out;
        std::vector<engine::Text*> texts;
        root->GetComponentsInChildren<engine::Text>(texts, false);
        for (engine::Text* t : texts) {
            if (t->text().empty() || t->horizontalOverflow != engine::HorizontalWrapMode::Wrap ||
                t->verticalOverflow != engine::VerticalWrapMode::Truncate)
                continue;
            auto* rect = t->node()->GetComponent<engine::RectTransform>();
            if (!rect) continue;
            const float room = rect->rect().height;
            const size_t lines = t->Layout().lines.size();
            bool lost = false;
            for (size_t i = 1; i < lines && !lost; ++i)
                lost = t->LineOrigin(i).y < rect->rect().y - 0.5f;
            if (lost)
                out.push_back(where + "/" + t->node()->name() + " (" +
                              std::to_string(int(t->preferredHeight())) + " in " + std::to_string(int(room)) +
                              "): " + t->text());
        }
        return out;
    }
    static void Named(engine::Node* root, const std::string& name, std::vector<engine::Node*>& out) {
        if (root->name() == name) out.push_back(root);
        for (size_t i = 0; i < root->childCount(); ++i)
            Named(root->child(i), name, out);
    }
    // Screen x of a UI node's left and right edges.
    static float LeftOf(engine::Node* n) { return Corner(n, 0).x; }
    static float RightOf(engine::Node* n) { return Corner(n, 2).x; }
    static engine::Vec3 Corner(engine::Node* n, int i) {
        engine::Vec3 c[4];
        engine::UiSystem::GetWorldCorners(n->GetComponent<engine::RectTransform>(), c);
        return c[i];
    }
    static std::string Join(const std::vector<std::string>& v) {
        std::string out;
        for (const auto& s : v)
            out += s + "\n";
        return out;
    }
};

TEST_P(TextFit, NoLabelOfAnyLayoutIsCut) {
    ASSERT_NE(Reach(GetParam().appTag), nullptr);
    engine::Node* canvas = ZPUtils::RootCanvas()->node();
    std::vector<std::string> cut;
    // The authored content folder: the first of the build's content roots.
    const std::string roots = MC_CONTENT_DIR;
    const std::filesystem::path prefabs =
        std::filesystem::path(roots.substr(0, roots.find(':'))) / "UI/Prefabs";
    ASSERT_TRUE(std::filesystem::is_directory(prefabs)) << prefabs;
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(prefabs))
        if (entry.path().extension() == ".prefab")
            paths.push_back(
                "UI/Prefabs/" +
                std::filesystem::relative(entry.path(), prefabs).replace_extension().generic_string());
    std::sort(paths.begin(), paths.end());
    ASSERT_FALSE(paths.empty());
    for (const std::string& path : paths) {
        engine::Node* n = ZPUtils::Instantiate(path, canvas);
        if (!n) continue;
        TextLabels::Fill(n);
        engine::UiSystem::Of(*engine)->UpdateLayout();
        for (const std::string& c : Cut(n, path))
            cut.push_back(c);
        engine->DestroyImmediate(n);
    }
    // The scene's own labels, as the home page shows them.
    TextLabels::Fill(canvas);
    engine::UiSystem::Of(*engine)->UpdateLayout();
    for (const std::string& c : Cut(canvas, "GameScene"))
        cut.push_back(c);
    EXPECT_EQ(Join(cut), "");
}

TEST_P(TextFit, EveryLevelTipFitsItsBanner) {
    ASSERT_NE(Reach(GetParam().appTag), nullptr);
    ThemeManager* themes = ThemeManager::Instance();
    ASSERT_NE(themes, nullptr);
    std::set<std::string> seen;
    std::vector<std::string> cut;
    for (int p = 0; p < 40; ++p) {
        themes->playTimes = p;
        themes->RefreshData();
        LevelTemplate* level = themes->currentLevel;
        if (!level || level->tips.empty() || !seen.insert(level->tips).second) continue;
        GameScene* scene = EnterMode(GameScene::SceneMode::normal);
        ASSERT_NE(scene, nullptr);
        // The tip comes with the race's first touch.
        Tap(CenterOf(scene->FindNode("FullScreenEvent")));
        Frames(2);
        engine::Node* banner = scene->FindNode("gameTipsNode");
        ASSERT_TRUE(banner && banner->activeInHierarchy());
        engine::UiSystem::Of(*engine)->UpdateLayout();
        for (const std::string& c : Cut(banner, level->tips))
            cut.push_back(c);
    }
    ASSERT_FALSE(seen.empty()) << "no level has a tip";
    EXPECT_EQ(Join(cut), "");
}

TEST_P(TextFit, TheTaskRowsFinishButtonHoldsItsLabelRightOfTheVideoIcon) {
    ASSERT_NE(Reach(GetParam().appTag), nullptr);
    // The list as the first home page of a process opens it from level 2 on, its tasks to be done.
    ThemeManager* themes = ThemeManager::Instance();
    ASSERT_NE(themes, nullptr);
    themes->playTimes = 2;
    themes->RefreshData();
    GameScene::sHasDisplayTaskPanel = false;
    ASSERT_NE(EnterMode(GameScene::SceneMode::normal), nullptr);
    Unscaled(1.0);
    TaskPanel* list = Opened<TaskPanel>();
    ASSERT_NE(list, nullptr);
    engine::UiSystem::Of(*engine)->UpdateLayout();
    std::vector<engine::Node*> buttons;
    Named(list->node(), "complete", buttons);
    ASSERT_FALSE(buttons.empty());
    for (engine::Node* button : buttons) {
        ASSERT_TRUE(button->activeInHierarchy());
        engine::Node* label = ZPUtils::FindSceneNodeByNameInAllChildren(button, "@50050");
        engine::Node* video = ZPUtils::FindSceneNodeByNameInAllChildren(button, "video");
        ASSERT_TRUE(label && video);
        auto* text = label->GetComponent<engine::Text>();
        ASSERT_NE(text, nullptr);
        ASSERT_FALSE(text->text().empty());
        const engine::Rect box = label->GetComponent<engine::RectTransform>()->rect();
        EXPECT_LE(text->preferredWidth(), box.width) << text->text() << " runs out of its box";
        // The box itself lies right of the icon, so a text held in it stays clear of it.
        EXPECT_GE(LeftOf(label), RightOf(video) - 0.5f);
        EXPECT_LE(RightOf(label), RightOf(button) + 0.5f);
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, TextFit, ::testing::ValuesIn(kLanguages), LanguageName);

}  // namespace
}  // namespace racetest
