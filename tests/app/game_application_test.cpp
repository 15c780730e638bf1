// The application object of a run: its language rule, its focus handling and its one instance.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/startup_fixture.h"
#include "crosspromo/more_game_manager.h"
#include "data/state/game_manager.h"
#include "engine/core/node.h"
#include "engine/ui/text_shaper.h"
#include "ui/sound2d.h"

namespace startuptest {
namespace {

using Tag = DifferenceManager::eAppTag;

// The application objects among the roots of every scene, the kept one included.
size_t ApplicationObjects(engine::Engine& e) {
    std::vector<engine::Scene*> scenes;
    for (size_t i = 0; i < e.scenes().sceneCount(); ++i)
        scenes.push_back(e.scenes().GetSceneAt(i));
    scenes.push_back(e.scenes().keptScene());
    size_t n = 0;
    // The inner condition tests the pointer before it reads the root count, so a null entry adds
    // nothing. Only root nodes are looked at: an application component on a child node would not
    // be counted.
    for (const engine::Scene* scene : scenes)
        for (size_t i = 0; scene && i < scene->rootCount(); ++i)
            n += scene->root(i)->GetComponent<GameApplication>() != nullptr;
    return n;
}

// Each row passes an edition tag, a proposed language and the system's language name to the static
// rule. The tag can outweigh both names: cn_ios turns english into chinese, and en_gp turns
// ChineseSimplified into chinesetraditional. Under unknown the system name decides between the two
// Chinese forms. Text shaping is a second result, left behind as a side effect.
TEST_F(StartupTest, TheLanguageRuleByEdition) {
    struct Case {
        Tag tag;
        std::string proposed, system, expected;
        bool shaping;
    };
    const std::vector<Case> cases = {
        {Tag::en_arab, "english", "English", "farsi", true},
        {Tag::en_gp, "chinese", "ChineseSimplified", "chinesetraditional", false},
        {Tag::en_gp, "french", "French", "french", false},
        {Tag::kembrinoversea, "chinese", "ChineseTraditional", "chinesetraditional", false},
        {Tag::en_ios_bx, "english", "English", "english", false},
        {Tag::cn_ios, "english", "English", "chinese", false},
        {Tag::cn_ios_wq, "french", "French", "chinese", false},
        {Tag::unknown, "chinese", "ChineseTraditional", "chinesetraditional", false},
        {Tag::unknown, "chinese", "ChineseSimplified", "chinese", false},
        {Tag::plindo, "french", "French", "french", false},
        {Tag::cn_pue, "english", "English", "english", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(DifferenceManager::AppTagName(c.tag)) + " on " + c.system);
        // The shaping switch is static and outlives a row. The en_arab row leaves it on, so
        // without the reset the next row, which expects it off, could read the earlier result.
        engine::TextShaper::Reset();
        EXPECT_EQ(GameApplication::LanguageRule(c.tag, c.proposed, c.system), c.expected);
        EXPECT_EQ(engine::TextShaper::enabled(), c.shaping);
    }
}

TEST_F(StartupTest, TheFarsiEditionReadsItsTablesInFarsiShaped) {
    StartGame("en_arab", false);
    // The first table read comes after the object's creation, so its rule decides.
    const std::string agree = GameManager::GetText("@50105");
    EXPECT_GE(LogCount("language 'farsi'"), 1u);
    EXPECT_TRUE(engine::TextShaper::enabled());
    EXPECT_FALSE(agree.empty());
    // A text that is neither empty nor the key itself shows that the key was resolved.
    EXPECT_NE(agree, "@50105");
}

// Both directions of Focus clear the notifications, so the counter goes 0, 1, 2; only the loss of
// focus adds reminders.
TEST_F(StartupTest, FocusGainedOnlyClearsAndFocusLostSchedulesTheThreeReminders) {
    StartGame("plindo", false);
    app->Focus(true);
    EXPECT_EQ(app->notificationClears, 1);
    EXPECT_TRUE(app->reminders.empty());

    app->Focus(false);
    EXPECT_EQ(app->notificationClears, 2);
    ASSERT_FALSE(app->reminders.empty());
    // The expected texts are read through the same lookup, so the test holds in whatever language
    // the run uses.
    const std::vector<std::string> texts = {GameManager::GetText("@47001"), GameManager::GetText("@47002"),
                                            GameManager::GetText("@47003")};
    for (const std::string& text : texts) {
        EXPECT_FALSE(text.empty());
        EXPECT_NE(std::find(app->reminders.begin(), app->reminders.end(), text), app->reminders.end())
            << text;
    }
    // The loop above finds every expected text among the reminders, and this one finds every
    // reminder among the expected texts. Together they compare the two as sets, so order and
    // repeats do not matter.
    for (const std::string& reminder : app->reminders)
        EXPECT_NE(std::find(texts.begin(), texts.end(), reminder), texts.end()) << reminder;
}

TEST_F(StartupTest, CreateMakesOneObjectAndInstanceHandsItOut) {
    StartGame("plindo", false);
    // Destroying the node must also clear the static instance, or Create below would return the
    // old object. The fixture's pointer is nulled because it would dangle.
    engine->DestroyImmediate(app->node());
    app = nullptr;
    ASSERT_EQ(GameApplication::_instance, nullptr);
    GameApplication* made = GameApplication::Create(*engine);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(GameApplication::Instance(), made);
    // A second Create makes no second object: it says so and hands out the one there is.
    const size_t before = LogCount("making no second");
    EXPECT_EQ(GameApplication::Create(*engine), made);
    // The difference is checked, not the total, so earlier lines of the same text do not matter.
    EXPECT_EQ(LogCount("making no second"), before + 1);
    EXPECT_EQ(ApplicationObjects(*engine), 1u);
    EXPECT_EQ(made->node()->name(), "__zpapplication__");
    EXPECT_EQ(engine->Find("__zpapplication__"), made->node());
    // Its creation registered it before anything else ran, and the managers joined its object.
    EXPECT_NE(made->GetComponent<MoreGameManager>(), nullptr);
    EXPECT_NE(made->GetComponent<Sound2D>(), nullptr);
    EXPECT_EQ(MoreGameManager::Instance(), made->GetComponent<MoreGameManager>());
}

// A run whose main has not made the application object yet.
class BeforeTheApplication : public StartupTest {
protected:
    // With no object made here, the run starts without an application.
    RoadApp* MakeApp(engine::Node*) override { return nullptr; }
};

TEST_F(BeforeTheApplication, InstanceBeforeCreateIsAnErrorAndMakesNothing) {
    StartGame("plindo", true);
    EXPECT_EQ(GameApplication::Instance(), nullptr);
    EXPECT_EQ(LogCount("GameApplication::Instance: no application object"), 1u);
    // The field is read directly, because Instance() would log its error again.
    EXPECT_EQ(GameApplication::_instance, nullptr);
    EXPECT_EQ(ApplicationObjects(*engine), 0u);
    EXPECT_EQ(engine->Find("__zpapplication__"), nullptr);
}

}  // namespace
}  // namespace startuptest
