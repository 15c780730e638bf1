#pragma once
// The race scene on the start-up road, for the panels it opens: the game started as main starts it,
// headless on the stepped clock, with the application object replaced by the recording bridge of
// tests/support (the ads answer as the test scripts them, the analytics are recorded) and the game
// API answering remote values that let every interstitial and native card play at once. Taps go
// through the engine's UI input; the store can be read back from its file after the run.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/startup_fixture.h"
#include "engine/core/node.h"
#include "engine/services/key_value_store.h"
#include "race/game_scene.h"
#include "support/recording_bridge.h"
#include "support/ui_tap.h"

namespace racetest {

class RaceApp : public testsupport::RecordingBridgeOf<startuptest::RoadApp> {
public:
    // The edition is the one the run stored.
    RaceApp() {
        channelValue.reset();
        appTagValue.reset();
    }
};

class BridgedRaceTest : public startuptest::StartupTest {
protected:
    RaceApp* bridge = nullptr;
    // The bridge's ad calls and events, in order.
    std::vector<std::string> calls;

    void SetUp() override {
        StartupTest::SetUp();
        GameScene::ResetForTests();
    }
    void TearDown() override {
        bridge = nullptr;
        StartupTest::TearDown();
        GameScene::ResetForTests();
    }
    startuptest::RoadApp* MakeApp(engine::Node* node) override {
        bridge = node->AddComponent<RaceApp>();
        bridge->log = &calls;
        return bridge;
    }

    // Remote values: no cooldown and no levels to finish for the placements the end of a race uses, in
    // every A/B group.
    static std::string OpenPacing() {
        std::string body = "{";
        for (int group = 0; group < 6; ++group)
            for (const char* placement : {"inter_end", "inter_newyear_end", "native_continue", "native_end"})
                for (const char* suffix : {"_cdSeconds", "_openLevel"})
                    body += std::string(body.size() > 1 ? "," : "") + "\"v1.0.0." + std::to_string(group) + "_" +
                            placement + suffix + "\": 0";
        return body + "}";
    }

    // "GameScene" of the first run, the race mode given; none when it is not reached.
    GameScene* Reach(GameScene::SceneMode mode = GameScene::SceneMode::normal) {
        Script({{200, OpenPacing()}});
        StartGame("en_gp", true);
        if (!Pump([&] { return InGameScene(); })) return nullptr;
        if (mode != GameScene::sceneMode) {
            const int loads = gameSceneLoads;
            GameScene::Enter(mode);
            if (!Pump([&] { return gameSceneLoads > loads && InGameScene(); })) return nullptr;
        }
        return GameScene::instance.get();
    }
    // Unscaled time: the panels run while the race's time scale is 0.
    void Unscaled(double seconds) {
        for (int i = 0, n = static_cast<int>(seconds / testsupport::kFrame + 0.5); i < n; ++i)
            engine->Step(testsupport::kFrame);
    }
    engine::Node* PopupLayer() const {
        GameScene* scene = GameScene::instance.get();
        return scene ? scene->FindNode("PopupLayer") : nullptr;
    }
    // The live panel of that class on the popup layer.
    template <class T>
    T* Opened() const {
        engine::Node* layer = PopupLayer();
        for (size_t i = 0; layer && i < layer->childCount(); ++i)
            if (T* panel = layer->child(i)->GetComponent<T>())
                if (!panel->isBeingDestroyed()) return panel;
        return nullptr;
    }
    void Tap(const char* name) { testsupport::TapNamed(*engine, PopupLayer(), name); }
    // The run ends (as the app is closed) and its store file is opened anew.
    std::unique_ptr<engine::KeyValueStore> ReopenStore() {
        const std::filesystem::path file = engine::KeyValueStore::Of(*engine)->file();
        bridge = nullptr;
        app = nullptr;
        engine->Shutdown();
        engine.reset();
        startuptest::ResetRun();
        return std::make_unique<engine::KeyValueStore>(file);
    }
    // The events of those names, in order.
    std::vector<std::string> Sent(std::initializer_list<const char*> names) const {
        std::vector<std::string> out;
        for (const auto& s : bridge->sent)
            for (const char* n : names)
                if (s.event == n) out.push_back(s.event);
        return out;
    }
};

}  // namespace racetest
