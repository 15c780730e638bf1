#pragma once
// Racers on the packaged content with the real physics on the fixed step: frames of exactly one fixed
// step, the packaged tables, vehicles, rider and tracks, plus a small content root in front of them for
// tracks and segments of a test's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/resources_manager.h"
#include "data/state/game_manager.h"
#include "data/tables/config_manager.h"
#include "data/tables/main_template.h"
#include "data/tables/motorcycle_template.h"
#include "engine/core/command_line.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/process_reset.h"
#include "engine/core/transform.h"
#include "engine/engine_components.h"
#include "engine/physics/rigidbody.h"
#include "engine/resources/resources.h"
#include "support/engine_fixture.h"
#include "support/installed_seams.h"
#include "support/temp_content.h"
#include "world/game_world_map.h"
#include "world/motorcycle_host.h"
#include "world/world_components.h"
#include "world/world_presentation.h"

namespace drivingtest {

// One frame is one physics step.
constexpr double kStep = 0.02;

class DrivingTest : public testsupport::EngineTest {
public:
    // The world's effects, as main installs them (the result popups' presentation builds on it).
    testsupport::InstalledPresentation<WorldPresentation> installedPresentation;
    testsupport::TempContent content;
    engine::Resources* resources = nullptr;
    engine::LogCapture log;
    engine::Node* mapRoot = nullptr;
    GameWorldMap* map = nullptr;

    void SetUp() override {
        engine::ResetProcess();
        ConfigManager::SetSystemLanguageProvider([] { return std::string("english"); });
        std::vector<std::filesystem::path> roots{content.root()};
        for (const auto& root : engine::Resources::FindContentRoots(
                 engine::CommandLine{}, engine::Resources::SplitRoots(MC_CONTENT_DIR)))
            roots.push_back(root);
        resources = &engine.AddSubsystem<engine::Resources>(engine, roots);
        engine::RegisterEngineComponents(*resources);
        RegisterWorldComponents(*resources);
        ConfigManager::Initialize();
        // The player's racer takes its steering gain from the settings when it starts.
        const auto mains = MainTemplate::Lis();
        GameManager::config = mains.empty() ? nullptr : mains.front();
    }
    void TearDown() override { engine::ResetProcess(); }

    void Steps(int n) { Frames(n, kStep); }
    void StepSeconds(double seconds) { Steps(static_cast<int>(seconds / kStep + 0.5)); }

    // A fresh map with the track loaded (a packaged one, or one written by the test).
    bool LoadTrack(const std::string& path) {
        if (mapRoot) engine.DestroyImmediate(mapRoot);
        mapRoot = engine.CreateNode("MapRoot");
        map = mapRoot->AddComponent<GameWorldMap>();
        return map->Serialize(path, false);
    }

    // The vehicle at the level, standing at (x, 0, z); the map plays, the racer does not yet.
    MotorcycleHost* AddRacer(const std::string& vehicle, int level, float x, float z) {
        MotorcycleTemplate* row = MotorcycleTemplate::Tem(vehicle);
        if (!row) return nullptr;
        MotorcycleHost* racer = Motorcycle::Create<MotorcycleHost>(row, level, map);
        if (!racer) return nullptr;
        racer->transform().SetPosition({x, 0.f, z});
        racer->targetX = x;
        return racer;
    }

    // Lets the racer settle on its wheels past the first 0.3 s of game time, then starts the race: one
    // frame later the racer is running.
    void Start(Motorcycle* racer, double settle = 0.5) {
        StepSeconds(settle);
        map->Play();
        Steps(1);
        EXPECT_EQ(racer->currentStateName(), "running");
    }

    static engine::Vec3 Velocity(Motorcycle* racer) { return racer->mainRigidbody->velocity(); }
};

// Top speed of a wheel of radius 0.26 m at that rpm.
inline float SpeedAtRpm(float rpm) {
    return rpm * 2.f * 3.14159265f * 0.26f / 60.f;
}

}  // namespace drivingtest
