// A whole race of the game as a player runs it, headless: the game booted as main boots it (an in-memory
// store, null audio, the null renderer that makes no draw lists), a long normal level (about 70 s) with
// the player and nine rivals (the level's list lengthened from the packaged riders), played by the
// race driver's finger from its first press to the finish, in frames of one 0.02 s fixed step,
// single-threaded. World, scene, HUD and UI all run each frame.
//
// Counters: times_real_time (race time over wall time; at least 150 on one core is the aim, 133 us a
// frame) and peak_rss_mib (peak resident memory of the process; under 150 MiB). A race that does not
// finish is an error, not a figure. Run pinned to one core:
//   taskset -c 2 build/release/bench/bench_whole_race
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/app_components.h"
#include "app/game_application.h"
#include "app/loading_scene.h"
#include "app/ui_kit_bridge_app.h"
#include "data/state/farsi_shaper.h"
#include "data/state/shop_data_motorcycle.h"
#include "data/state/shop_data_weapon.h"
#include "data/state/shop_manager.h"
#include "data/state/theme_manager.h"
#include "data/tables/ai_template.h"
#include "data/tables/level_template.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/engine_components.h"
#include "engine/input/input.h"
#include "engine/render/render_system.h"
#include "engine/resources/resources.h"
#include "engine/services/device.h"
#include "engine/services/http_client.h"
#include "engine/services/key_value_store.h"
#include "engine/services/secret_store.h"
#include "engine/services/service_settings.h"
#include "engine/ui/ui_system.h"
#include "race/game_scene.h"
#include "support/race_driver.h"
#include "ui/ui_kit_components.h"
#include "world/game_world_map.h"
#include "world/motorcycle_host.h"
#include "world/world_components.h"

namespace {

constexpr double kFrame = 0.02;
constexpr uint64_t kSeed = 7;
constexpr size_t kRivals = 9;
// The campaign's level 1028: 1,550 m of the third theme with crossing cars, walkers and obstacles.
constexpr int kPlayTimes = 27;
// Start-up and the race together may take this much game time at most.
constexpr int kStartupFrames = 60 * 50;
constexpr int kRaceFrames = 300 * 50;

class Game {
public:
    Game() {
        engine::Log::SetMinLevel(engine::LogLevel::Error);
        engine::GlobalRandom().Seed(kSeed);
        auto& res = e.AddSubsystem<engine::Resources>(e, engine::Resources::SplitRoots(MC_CONTENT_DIR));
        engine::RegisterEngineComponents(res);
        RegisterUiKitComponents(res.components());
        RegisterWorldComponents(res);
        RegisterAppComponents(res.components());
        static UiKitBridgeApp uiKitBridge;
        UiKitBridge::Install(&uiKitBridge);
        FarsiShaper::Install();
        // The services as main adds them, but the stores keep their values in memory.
        const auto& settings = e.AddSubsystem<engine::ServiceSettings>(engine::ServiceSettings{});
        e.AddSubsystem<engine::KeyValueStore>();
        e.AddSubsystem<engine::SecretStore>();
        e.AddSubsystem<engine::HttpClient>(e);
        e.AddSubsystem<engine::Device>(e, settings);
        e.AddSubsystem<engine::AudioSystem>(e, engine::AudioSystem::MakeBackend(false));
        e.AddSubsystem<engine::RenderSystem>(e);
        e.AddSubsystem<engine::UiSystem>(e);
        engine::Input::Of(e)->SetScreenSize(540, 960);
        GameApplication::firstScene = GameApplication::kBootScene;
        GameApplication::Instance();
        e.scenes().LoadScene(GameApplication::kBootScene);
        if (!Until([] { return InGameScene(); }, kStartupFrames)) {
            error = "the start-up never reached the race scene";
            return;
        }
        // A long normal level (about 70 s of racing on upgraded gear) with nine rivals.
        ThemeManager* themes = ThemeManager::Instance();
        themes->playTimes = kPlayTimes;
        themes->RefreshData();
        LevelTemplate* level = themes->currentLevel;
        if (!level) {
            error = "no current level";
            return;
        }
        // A player of the third theme rides upgraded gear; the starting gear is no match for its rivals.
        if (ShopManager* shop = ShopManager::Instance()) {
            if (ShopData* ride = shop->selectedMotorcycle()) ride->level = ride->maxLevel;
            if (ShopData* weapon = shop->selectedWeapon()) weapon->level = weapon->maxLevel;
        }
        for (AITemplate* rider : AITemplate::Lis())
            if (level->aiList.size() < kRivals) level->aiList.push_back(rider);
        const engine::Scene* home = e.scenes().activeScene();
        GameScene::Enter(GameScene::SceneMode::normal);
        if (!Until([&] { return InGameScene() && e.scenes().activeScene() != home; }, kStartupFrames)) {
            error = "the race scene did not load again";
            return;
        }
        scene = GameScene::instance.get();
        racers = scene && scene->map() ? scene->map()->players().size() : 0;
        if (racers != kRivals + 1) error = "the race has " + std::to_string(racers) + " racers, not ten";
        if (scene && scene->mCurrentLevel && scene->mCurrentLevel->type != LevelType::normal)
            error = "level " + scene->mCurrentLevel->key + " is not a normal level";
    }
    ~Game() {
        e.Shutdown();
        LoadingScene::ResetForTests();
        GameApplication::ResetInstanceForTests();
        GameScene::ResetForTests();
    }

    // The race from the first press to the finish; its number of frames, 0 when it never finished.
    int Race() {
        testsupport::RaceDriver driver(e);
        if (!driver.CloseHomePopups(kFrame)) return 0;
        driver.Press();
        for (int frame = 1; frame <= kRaceFrames; ++frame) {
            driver.Frame();
            e.Step(kFrame);
            if (GameScene::instance.get() != scene) return 0;
            if (std::getenv("MC_DRIVER_TRACE") && scene->mHost && frame % 25 == 0) {
                int near = 0;
                for (Motorcycle* m : scene->map()->players())
                    near += m != scene->mHost && std::fabs(m->transform().position().z -
                                                           scene->mHost->transform().position().z) < 6.f;
                std::fprintf(stderr, "t %.1f x %.2f lane %.2f hp %d near %d rank %d\n", frame * kFrame,
                             scene->mHost->transform().position().x, driver.lane(), scene->mHost->HP, near,
                             scene->mHost->rank);
            }
            if (scene->raceOver() == GameScene::RaceOver::finish) return frame;
            if (scene->raceOver() == GameScene::RaceOver::death) {
                std::fprintf(stderr, "the racer died (%s) after %.2f s of race\n", scene->mDeathType.c_str(),
                             frame * kFrame);
                return 0;
            }
        }
        std::fprintf(stderr, "no finish after %.0f s of race\n", kRaceFrames * kFrame);
        return 0;
    }

    static bool InGameScene() { return GameScene::instance.get() && !LoadingScene::Loading; }
    template <class Fn>
    bool Until(Fn done, int frames) {
        for (int i = 0; i < frames && !done(); ++i)
            e.Step(kFrame);
        return done();
    }

    engine::Engine e;
    GameScene* scene = nullptr;
    size_t racers = 0;
    std::string error;
};

double PeakRssMib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;  // KiB on Linux
}

void BM_WholeRace(benchmark::State& state) {
    double raceSeconds = 0, wallSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto game = std::make_unique<Game>();
        if (!game->error.empty()) {
            state.SkipWithError(game->error.c_str());
            return;
        }
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const int frames = game->Race();
        const auto stop = std::chrono::steady_clock::now();
        state.PauseTiming();
        if (frames == 0) {
            state.SkipWithError("the race did not finish");
            return;
        }
        raceSeconds += frames * kFrame;
        wallSeconds += std::chrono::duration<double>(stop - start).count();
        std::fprintf(stderr, "race of %.2f s in %d frames with %zu racers\n", frames * kFrame, frames,
                     game->racers);
        game.reset();
        state.ResumeTiming();
    }
    state.counters["times_real_time"] = wallSeconds > 0 ? raceSeconds / wallSeconds : 0.0;
    state.counters["peak_rss_mib"] = PeakRssMib();
    state.counters["us_per_frame"] = raceSeconds > 0 ? wallSeconds * 1e6 / (raceSeconds / kFrame) : 0.0;
}
BENCHMARK(BM_WholeRace)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace
