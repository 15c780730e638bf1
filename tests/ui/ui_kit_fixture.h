#pragma once
// A headless engine on the packaged content with the UI kit registered, a portrait screen, the scene's
// "Canvas", and a pointer driven one frame at a time; every static of the kit back at its start.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "core/ab_test_manager.h"
#include "core/archive.h"
#include "core/i_archive.h"
#include "core/resources_manager.h"
#include "data/state/game_manager.h"
#include "data/state/game_platform.h"
#include "data/tables/config_manager.h"
#include "engine/core/log.h"
#include "engine/core/process_reset.h"
#include "engine/engine_components.h"
#include "engine/input/input.h"
#include "engine/resources/resources.h"
#include "engine/services/key_value_store.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "support/engine_fixture.h"
#include "support/pinned_clock.h"
#include "ui/sample_sound2d.h"
#include "ui/tips.h"
#include "ui/token_box.h"
#include "ui/ui_kit_components.h"
#include "ui/version_upgrade_dialog.h"
#include "ui/waitting_dialog.h"
#include "ui/widget_atlas.h"

namespace uikittest {

// The framework's Archive over an in-memory store, as it is over the engine's store in the game.
class MemoryArchive : public IArchive {
public:
    engine::KeyValueStore kv;
    int GetInt(std::string_view key) override { return kv.GetInt(key, 0); }
    bool GetBool(std::string_view key, bool d) override { return kv.HasKey(key) ? kv.GetInt(key) == 1 : d; }
    void SetInt(std::string_view key, int value) override { kv.SetInt(key, value); }
    void SetBool(std::string_view key, bool value) override { kv.SetInt(key, value ? 1 : 0); }
    bool HasKey(std::string_view key) override { return kv.HasKey(key); }
    void Save() override { kv.Save(); }
};

class UiKitTest : public testsupport::EngineTest {
protected:
    engine::LogCapture log;
    engine::Resources* res = nullptr;
    engine::UiSystem* ui = nullptr;
    engine::Input* input = nullptr;
    engine::Node* canvas = nullptr;
    MemoryArchive archive;
    GamePlatform platform;  // every remote value its default, no edition switch
    testsupport::PinnedLocalClock pinnedClock;

    // GameManager started on the packaged tables and an in-memory store, so balances are real.
    void InitPlayerState() {
        Archive::archiveInterface = &archive;
        ABTestManager::SetVersionSource([] { return std::string("1.0.0"); });
        pinnedClock.Follow(engine);
        GameManager::SetServices({&archive.kv, &pinnedClock, &engine, &platform, nullptr, nullptr});
        GameManager::Init();
        ASSERT_TRUE(GameManager::initialized());
    }

    void SetUp() override {
        engine::ResetProcess();
        // CTest passes the roots; run by hand, the binary knows where its build put them.
        const char* roots = std::getenv("MC_CONTENT_DIR");
        if (!roots || !*roots) roots = MC_CONTENT_DIR;
        res = &engine.AddSubsystem<engine::Resources>(engine, engine::Resources::SplitRoots(roots));
        engine::RegisterEngineComponents(*res);
        RegisterUiKitComponents(res->components());
        ui = &engine.AddSubsystem<engine::UiSystem>(engine);
        input = &ui->input();
        input->SetScreenSize(720, 1280);
        canvas = res->Instantiate("UI/Prefabs/Common/ScreenCanvas");
        ASSERT_NE(canvas, nullptr);
        Frames(1);
    }
    void TearDown() override {
        engine.Shutdown();
        engine::ResetProcess();
    }

    engine::Vec2 Center(engine::Node* n) {
        ui->UpdateLayout();
        auto* rt = n->GetComponent<engine::RectTransform>();
        engine::Vec3 c[4];
        engine::UiSystem::GetWorldCorners(rt, c);
        return engine::Vec2((c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f);
    }
    void Press(engine::Vec2 p) {
        input->InjectMouseMove(p);
        input->InjectMouseButton(engine::PointerButton::Left, true, p);
        Frames(1);
    }
    void MoveTo(engine::Vec2 p) {
        input->InjectMouseMove(p);
        Frames(1);
    }
    void Release(engine::Vec2 p) {
        input->InjectMouseButton(engine::PointerButton::Left, false, p);
        Frames(1);
    }
    size_t LogCount(const std::string& text) const {
        size_t n = 0;
        for (const auto& r : log.records())
            if (r.message.find(text) != std::string::npos) ++n;
        return n;
    }
};

}  // namespace uikittest
