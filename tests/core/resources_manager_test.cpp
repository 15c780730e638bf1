// Packaged resources through the game's facade: kinds, the kept node that hosts background loads, and
// the resource record "dynamic_load" in its shapes (absent, empty lists, repeated paths, malformed).
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/resources_manager.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/process_reset.h"
#include "engine/resources/resources.h"
#include "engine/resources/text_asset.h"
#include "engine/resources/texture.h"
#include "support/engine_fixture.h"
#include "support/temp_content.h"

using engine::JsonAsset;
using engine::TextAsset;
using engine::Texture;

namespace {

// Runs ResourcesManager on an engine whose only resource root is a temporary folder, so a test
// writes the files it wants found. Loads go through the static functions, which make the manager's
// node on first use; the tests then look at the returned assets, the nodes of the kept scene and
// the log. The resource record is read from the same folder and kept for the run, so trying
// another shape of it means dropping both the record and the loaded file first.
class ResourcesManagerTest : public testsupport::EngineTest {
protected:
    testsupport::TempContent content;
    engine::Resources* resources = nullptr;
    engine::LogCapture log;

    void SetUp() override {
        engine::ResetProcess();
        resources = &engine.AddSubsystem<engine::Resources>(
            engine, std::vector<std::filesystem::path>{content.root()});
        // One small file serves the load tests; as valid JSON it can be asked for both as text and
        // as JSON.
        content.Write("Tracks/level_1.json", R"({"segments": []})");
    }
    void TearDown() override { engine::ResetProcess(); }

    size_t ManagerNodes() {
        size_t n = 0;
        // Looks only among the root nodes of the kept scene, so a manager node placed in an
        // ordinary scene would not be counted.
        for (engine::Node* root : engine.scenes().keptScene()->GetRootNodes())
            n += root->name() == ResourcesManager::kNodeName;
        return n;
    }
};

TEST_F(ResourcesManagerTest, APathGivesItsAssetOnlyAsTheKindItIs) {
    std::shared_ptr<TextAsset> text = ResourcesManager::Load<TextAsset>("Tracks/level_1");
    // Stops the test here, since the next line uses the pointer.
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), R"({"segments": []})");
    EXPECT_TRUE(ResourcesManager::Load<JsonAsset>("Tracks/level_1"));
    EXPECT_FALSE(ResourcesManager::Load<Texture>("Tracks/level_1")) << "a text is no texture";
    EXPECT_FALSE(ResourcesManager::Load<TextAsset>("Tracks/level_404"));
    // Without a kind the path alone decides, and this file comes back as text.
    std::shared_ptr<engine::Asset> any = ResourcesManager::Load("Tracks/level_1");
    ASSERT_TRUE(any);
    EXPECT_EQ(any->kind(), engine::AssetKind::Text);
    EXPECT_FALSE(ResourcesManager::Load("Tracks/level_404"));

    // Drops the asset from the resource system although text and any still hold the object, so
    // IsLoaded speaks of the system and not of the object's life.
    ResourcesManager::UnloadAsset(text);
    EXPECT_FALSE(resources->IsLoaded(engine::AssetKind::Text, "Tracks/level_1"));
}

TEST_F(ResourcesManagerTest, ItsNodeIsMadeAtFirstUseOnceAndOutlivesSceneLoads) {
    EXPECT_EQ(engine.Find(ResourcesManager::kNodeName), nullptr);
    ResourcesManager::Load<TextAsset>("Tracks/level_1");
    ResourcesManager::Load<TextAsset>("Tracks/level_1");
    EXPECT_EQ(ManagerNodes(), 1u);
    ResourcesManager* first = ResourcesManager::Instance();

    engine.scenes().RegisterScene("GameScene", [](engine::Scene&) { return true; });
    engine.scenes().LoadScene("GameScene");
    // Gives the requested scene load frames to take place in before the node is looked for again.
    Frames(2);
    EXPECT_EQ(ResourcesManager::Instance(), first);
    EXPECT_EQ(ManagerNodes(), 1u);
}

TEST_F(ResourcesManagerTest, ABackgroundLoadAnswersOnceOnALaterFrameWithTheAssetOfItsKind) {
    struct Answer {
        int calls = 0;
        bool asset = false;
        // Starts below every frame number, so an answer that never came also fails the comparison
        // with the asking frame.
        int64_t frame = -1;
    };
    Answer text, texture, missing;
    // Makes a callback for one Answer. The inner lambda takes its asset as auto, so the same
    // recorder fits text and texture loads. It refers to the caller's Answer, which must live
    // until the load has answered.
    auto record = [this](Answer& a) {
        return [this, &a](auto asset) {
            ++a.calls;
            a.asset = asset != nullptr;
            a.frame = engine.time().frameCount();
        };
    };
    Frames(1);
    const int64_t asked = engine.time().frameCount();
    ResourcesManager::LoadAsync<TextAsset>("Tracks/level_1", record(text));
    ResourcesManager::LoadAsync<Texture>("Tracks/level_1", record(texture));
    ResourcesManager::LoadAsync<TextAsset>("Tracks/level_404", record(missing));
    EXPECT_EQ(text.calls + texture.calls + missing.calls, 0) << "never inside the call";
    // All three answers must arrive within these five frames; failed loads answer too, with a null
    // asset.
    Frames(5);
    for (const Answer* a : {&text, &texture, &missing}) {
        EXPECT_EQ(a->calls, 1);
        EXPECT_GT(a->frame, asked);
    }
    EXPECT_TRUE(text.asset);
    EXPECT_FALSE(texture.asset) << "a text is no texture";
    EXPECT_FALSE(missing.asset);
}

TEST_F(ResourcesManagerTest, TheRecordIsReadOnceInItsShapesAndAMalformedOneGivesTheDefault) {
    using Levels = std::map<std::string, std::vector<std::string>>;
    using Record = std::map<std::string, Levels>;
    // One scene with one level and no paths. A malformed file gives exactly this and nothing of
    // what could be read: in the last row "Entities/Gem" is dropped along with the 7 that follows
    // it.
    const Record kDefault = {{"defaultScene", {{"public", {}}}}};
    struct Case {
        const char* name;
        std::optional<std::string> file;
        Record record;
        std::set<std::string> paths;
        bool error;
    };
    const Case cases[] = {
        {"no record file", std::nullopt, kDefault, {}, false},
        {"empty lists add no paths",
         R"({"GameScene": {"public": [], "3": []}})",
         {{"GameScene", {{"public", {}}, {"3", {}}}}},
         {},
         false},
        {"a path under two levels is held once",
         R"({"GameScene": {"public": ["Entities/Gem", "Effect/Boom"], "12": ["Entities/Gem"]},
             "MotorcycleScene": {"public": ["Entities/Garage"]}})",
         {{"GameScene", {{"public", {"Entities/Gem", "Effect/Boom"}}, {"12", {"Entities/Gem"}}}},
          {"MotorcycleScene", {{"public", {"Entities/Garage"}}}}},
         {"Entities/Gem", "Effect/Boom", "Entities/Garage"},
         false},
        {"not JSON", R"({"GameScene": )", kDefault, {}, true},
        {"not an object", R"(["Entities/Gem"])", kDefault, {}, true},
        {"a scene that is no object", R"({"GameScene": ["Entities/Gem"]})", kDefault, {}, true},
        {"a level that is no list", R"({"GameScene": {"public": "Entities/Gem"}})", kDefault, {}, true},
        {"a path that is no text", R"({"GameScene": {"public": ["Entities/Gem", 7]}})", kDefault, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the record kept by the previous row; without this Record would return it and never
        // look at the new file.
        ResourcesManager::ResetForTests();
        // Lets go of the text loaded for the previous row, which could otherwise be served again
        // in place of the file written below.
        resources->UnloadUnusedAssets();
        std::filesystem::remove(content.root() / "dynamic_load.json");
        if (c.file) content.Write("dynamic_load.json", *c.file);
        // Cleared just before the read, so the messages checked below belong to this row alone.
        log.Clear();

        ResourcesRecordManager& record = ResourcesManager::Record();

        // Compares addresses: a second call must return the same object, not an equal one read
        // again.
        EXPECT_EQ(&ResourcesManager::Record(), &record) << "one record for the run";
        EXPECT_EQ(record.defaultRecordFilePath, "dynamic_load");
        EXPECT_EQ(record.recordLoadData, c.record);
        EXPECT_EQ(record.allFilePaths, c.paths);
        EXPECT_EQ(log.Contains(engine::LogLevel::Error, "'dynamic_load' is malformed"), c.error);
        // The rows with malformed files are left out, as only the valid and absent ones promise a
        // log without warnings.
        if (!c.error) {
            EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u) << "an absent record is no fault";
        }
    }
}

TEST_F(ResourcesManagerTest, SetLevelIndexNamesTheSceneAndLevelBeingSwitchedTo) {
    ResourcesRecordManager& record = ResourcesManager::Record();
    EXPECT_EQ(record.curScene, "defaultScene");
    EXPECT_EQ(record.curLevel, "public");
    // A level is named by text, as in the record's own keys, so the number 12 is passed as "12".
    record.SetLevelIndex("GameScene", std::to_string(12));
    EXPECT_EQ(record.curScene, "GameScene");
    EXPECT_EQ(record.curLevel, "12");
    // Asked for through a new call, to show that the change is kept in the shared record.
    EXPECT_EQ(ResourcesManager::Record().curLevel, "12");
}

}  // namespace
