// The SDK's bridge over the application object: files in the data folder and native key/values go to
// the object it was given, or to GameApplication::Instance; a given object that is gone gives nothing.
#include <gtest/gtest.h>

#include <memory>

#include "app_run.h"
#include "engine/core/log.h"
#include "engine/services/files.h"
#include "sdk/zp_application_bridge.h"
#include "support/temp_dir.h"

using Quillarbor::ZPApplicationBridge;

// Both cases run the same steps on one data folder. The first leaves note.txt moved aside and its
// own name under zp_app_id, so the second starts with no file and must overwrite the value to
// pass.
TEST(ZPApplicationBridge, FilesAndNativeValuesGoToTheApplicationObject) {
    testsupport::TempDir dir;
    sdktest::AppRun run(dir.path());
    struct Case {
        const char* name;
        std::unique_ptr<ZPApplicationBridge> bridge;
    } cases[] = {
        {"given", std::make_unique<ZPApplicationBridge>(run.app())},
        {"GameApplication::Instance", std::make_unique<ZPApplicationBridge>()},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZPApplicationBridge& bridge = *c.bridge;
        EXPECT_EQ(bridge.ReadAllText("note.txt"), std::nullopt);
        ASSERT_TRUE(bridge.WriteAllText("note.txt", c.name));
        EXPECT_EQ(engine::Files::ReadAll(dir / "note.txt"), c.name);
        EXPECT_EQ(bridge.ReadAllText("note.txt"), c.name);

        ASSERT_TRUE(bridge.MoveAside("note.txt"));
        EXPECT_FALSE(engine::Files::Exists(dir / "note.txt"));
        EXPECT_TRUE(bridge.MoveAside("note.txt")) << "nothing there is out of the way too";

        bridge.SetKeyValue2NativeCode("zp_app_id", c.name);
        // Read once from the application object and once through the bridge, so a bridge that
        // merely kept the value to itself would fail.
        EXPECT_EQ(run.app()->GetKeyValueFromNativeCode("zp_app_id"), c.name);
        EXPECT_EQ(bridge.GetKeyValueFromNativeCode("zp_app_id"), c.name);
        EXPECT_EQ(bridge.GetKeyValueFromNativeCode("zp_user_id"), std::nullopt);
        EXPECT_EQ(bridge.debug(), run.app()->debug());
        EXPECT_EQ(bridge.hostPlatform(), run.app()->hostPlatform());
        EXPECT_FALSE(bridge.hostPlatform().empty());
    }
    // Names that leave the data folder are refused by the application object.
    ZPApplicationBridge bridge(run.app());
    engine::LogCapture log;
    EXPECT_FALSE(bridge.WriteAllText("../outside.txt", "x"));
    EXPECT_FALSE(bridge.MoveAside("../outside.txt"));
    // Seen from the data folder, the refused name would resolve to this path beside it.
    EXPECT_FALSE(engine::Files::Exists(dir.path().parent_path() / "outside.txt"));
}

TEST(ZPApplicationBridge, AGivenApplicationObjectThatIsGoneGivesNothing) {
    testsupport::TempDir dir;
    sdktest::AppRun run(dir.path());
    ZPApplicationBridge bridge(run.app());
    // The bridge is made while the object lives and used after it is destroyed, so the loss has to
    // be noticed when a call is made, not at construction.
    run.engine().DestroyImmediate(run.app()->node());
    engine::LogCapture log;
    EXPECT_EQ(bridge.ReadAllText("note.txt"), std::nullopt);
    EXPECT_FALSE(bridge.WriteAllText("note.txt", "x"));
    // False here, while a missing file under a living object gives true: the two situations stay
    // apart.
    EXPECT_FALSE(bridge.MoveAside("note.txt"));
    EXPECT_EQ(bridge.GetKeyValueFromNativeCode("zp_app_id"), std::nullopt);
    EXPECT_FALSE(bridge.debug());
    // An empty name marks the lost object; a living one gives a non-empty name.
    EXPECT_EQ(bridge.hostPlatform(), "");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "the application object is gone"));
    EXPECT_FALSE(engine::Files::Exists(dir / "note.txt"));
}
