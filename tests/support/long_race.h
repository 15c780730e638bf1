#pragma once
// One long race of the game as a player runs it, headless: the game booted as main boots it (an
// in-memory store, null audio, the null renderer that makes no draw lists, a fixed local clock and
// language), a long normal level (about 70 s) with the player and nine rivals (the level's list
// lengthened from the packaged riders), played by the race driver's finger from its first press to
// the finish in frames of one 0.02 s fixed step. Shared by the whole-race benchmark and the test that
// holds its finish fingerprint, so both play the very same race. On another frame pattern (a window's
// clock) the race is played from the press on in frames of that pattern: the same level and racers,
// another race.
//
// Everything the set-up changes lives in process-wide singletons and tables; the destructor puts the
// process back as it found it, so a second LongRace is the same race again.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "app/application_platform.h"
#include "app/game_application.h"
#include "app/loading_scene.h"
#include "core/ab_test_manager.h"
#include "core/archive.h"
#include "core/resources_manager.h"
#include "crosspromo/more_game_manager.h"
#include "data/state/farsi_shaper.h"
#include "data/state/game_manager.h"
#include "data/state/local_clock.h"
#include "data/state/shop_data_motorcycle.h"
#include "data/state/shop_data_weapon.h"
#include "data/state/shop_manager.h"
#include "data/state/theme_manager.h"
#include "data/state/time_base.h"
#include "data/tables/ai_template.h"
#include "data/tables/config_manager.h"
#include "data/tables/level_template.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/process_reset.h"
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
#include "engine/ui/text_shaper.h"
#include "engine/ui/ui_system.h"
#include "main/app_components.h"
#include "race/game_scene.h"
#include "results/results_presentation.h"
#include "support/frame_pattern.h"
#include "support/installed_seams.h"
#include "support/race_driver.h"
#include "ui/sample_sound2d.h"
#include "ui/tips.h"
#include "ui/token_box.h"
#include "ui/ui_kit_components.h"
#include "ui/version_upgrade_dialog.h"
#include "ui/waitting_dialog.h"
#include "ui/widget_atlas.h"
#include "world/game_world_map.h"
#include "world/motorcycle_host.h"
#include "world/world_components.h"

namespace testsupport {

class LongRace {
public:
    static constexpr double kFrame = 0.02;
    static constexpr uint64_t kSeed = 7;
    static constexpr size_t kRivals = 9;
    // The campaign's level 1028: 1,550 m of the third theme with crossing cars, walkers and obstacles.
    static constexpr int kPlayTimes = 27;
    // How the race ends, every racer on every frame summed in (Fingerprint). A change that means to
    // change the race writes the new fingerprint here on purpose; one that only makes it cheaper leaves it.
    static constexpr const char* kFinish =
        "frame 3460 host -0.977021039 -0.0242540967 1551.00781 rank 0 hp 150 kills 0; "
        "all x -6453.33657067288 z 21595856.670698836 hp 4138235";
    // That finish's race time, in seconds: its frames of one step.
    static constexpr double kFinishTime = 3460 * kFrame;
    // Start-up and the race together may take this much game time at most.
    static constexpr int kStartupFrames = 60 * 50;
    static constexpr int kRaceFrames = 300 * 50;
    static constexpr double kRaceSeconds = kRaceFrames * kFrame;

    // The home page's daily rules read this day, whatever day the machine has.
    class FixedClock : public LocalClock {
    public:
        int64_t NowTicks() const override { return time_base::TicksOf(2026, 6, 10, 12, 0, 0); }
    };

    // Boots the game and enters the level; `error` says what went wrong, if anything did. The sound
    // goes to `audio`, else to the null backend as in any headless run. The race's frames follow
    // `pattern`.
    explicit LongRace(std::unique_ptr<engine::AudioBackend> audio = nullptr,
                      FramePattern pattern = FramePattern::stepped)
        : pace_(pattern) {
        engine::ResetProcess();
        engine::Log::SetMinLevel(engine::LogLevel::Error);
        engine::GlobalRandom().Seed(kSeed);
        GameManager::SetServices({nullptr, &clock_, nullptr, nullptr, nullptr, nullptr});
        ConfigManager::SetSystemLanguageProvider([] { return std::string("english"); });
        auto& res = e.AddSubsystem<engine::Resources>(e, engine::Resources::SplitRoots(MC_CONTENT_DIR));
        engine::RegisterEngineComponents(res);
        RegisterUiKitComponents(res.components());
        RegisterWorldComponents(res);
        RegisterAppComponents(res.components());
        FarsiShaper::Install();
        // The services as main adds them, but the stores keep their values in memory.
        const auto& settings = e.AddSubsystem<engine::ServiceSettings>(engine::ServiceSettings{});
        e.AddSubsystem<engine::KeyValueStore>();
        e.AddSubsystem<engine::SecretStore>();
        e.AddSubsystem<engine::HttpClient>(e);
        e.AddSubsystem<engine::Device>(e, settings);
        e.AddSubsystem<engine::AudioSystem>(
            e, audio ? std::move(audio) : engine::AudioSystem::MakeBackend(false));
        e.AddSubsystem<engine::RenderSystem>(e);
        e.AddSubsystem<engine::UiSystem>(e);
        engine::Input::Of(e)->SetScreenSize(540, 960);
        GameApplication::firstScene = GameApplication::kBootScene;
        GameApplication::Create(e);
        e.scenes().LoadScene(GameApplication::kBootScene);
        if (!Until([] { return InGameScene(); }, kStartupFrames)) {
            error = "the start-up never reached the race scene";
            return;
        }
        // A long normal level (about 70 s of racing on upgraded gear) with nine rivals.
        ThemeManager* themes = ThemeManager::Instance();
        if (!themes) {
            error = "no campaign";
            return;
        }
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
        if (scene && scene->mCurrentLevel && scene->mCurrentLevel->type != LevelType::normal)
            error = "level " + scene->mCurrentLevel->key + " is not a normal level";
    }
    ~LongRace() {
        e.Shutdown();
        engine::ResetProcess();
    }
    LongRace(const LongRace&) = delete;
    LongRace& operator=(const LongRace&) = delete;

    // Answers the home page's popups, counts the racers and presses to start; false (with `error`)
    // when the race cannot start as it should.
    bool Start() {
        if (!error.empty()) return false;
        if (!driver_.CloseHomePopups(kFrame)) {
            error = "a popup of the home page would not close";
            return false;
        }
        // Counted once the popups are answered: an offer taken may rebuild the racers.
        scene = GameScene::instance.get();
        racers = scene && scene->map() ? scene->map()->players().size() : 0;
        if (racers != kRivals + 1) {
            error = "the race has " + std::to_string(racers) + " racers, not ten";
            return false;
        }
        driver_.Press();
        startedAt_ = e.time().time();
        return true;
    }

    // One frame of the race: the finger, then the engine. False once the race is over or broken
    // (`error` says which when it is broken).
    bool Frame() {
        ++frames;
        driver_.Frame();
        e.Step(pace_.Next(e.time()));
        if (GameScene::instance.get() != scene) {
            error = "the race scene went away";
            return false;
        }
        // Racers leave the map as they are wrecked, so the fingerprint sums them on every frame.
        if (GameWorldMap* map = scene->map())
            for (Motorcycle* m : map->players()) {
                const engine::Vec3 q = m->transform().position();
                sumX_ += q.x;
                sumZ_ += q.z;
                sumHP_ += m->HP;
                if (scene->mHost && m != scene->mHost && m->HP > 0 && scene->raceOver() == RaceOver::none)
                    rivalBehind = std::max(rivalBehind, scene->mHost->transform().position().z - q.z);
            }
        if (std::getenv("MC_DRIVER_TRACE") && scene->mHost && frames % 25 == 0) {
            int near = 0;
            for (Motorcycle* m : scene->map()->players())
                near += m != scene->mHost &&
                        std::fabs(m->transform().position().z - scene->mHost->transform().position().z) < 6.f;
            std::fprintf(stderr, "t %.1f x %.2f lane %.2f hp %d near %d rank %d\n", raceTime(),
                         scene->mHost->transform().position().x, driver_.lane(), scene->mHost->HP, near,
                         scene->mHost->rank);
        }
        if (scene->raceOver() == RaceOver::finish) {
            finished = true;
            return false;
        }
        if (scene->raceOver() == RaceOver::death) {
            error = "the racer died (" + scene->record().mDeathType + ") after " +
                    std::to_string(raceTime()) + " s of race";
            return false;
        }
        if (frames >= kRaceFrames || raceTime() >= kRaceSeconds) {
            error = "no finish after " + std::to_string(raceTime()) + " s of race";
            return false;
        }
        return true;
    }

    // The race from the first press to the finish; its number of frames, 0 when it never finished.
    int Run() {
        if (!Start()) return 0;
        while (Frame()) {
        }
        return finished ? frames : 0;
    }

    // What the finish looks like, exact to the bit: the frame, the player's position, rank, HP and
    // kills, and sums over every racer on every frame. Any change to how the race plays changes it.
    std::string Fingerprint() const {
        if (!scene || !scene->mHost) return "no race";
        const engine::Vec3 p = scene->mHost->transform().position();
        char text[320];
        std::snprintf(text, sizeof text,
                      "frame %d host %.9g %.9g %.9g rank %d hp %d kills %d; all x %.17g z %.17g hp %lld",
                      frames, p.x, p.y, p.z, scene->mHost->rank, scene->mHost->HP,
                      scene->record().mDefeatPlayerCount, sumX_, sumZ_, sumHP_);
        return text;
    }

    // Seconds since the press that started the race, on the race's own (scaled) clock.
    double raceTime() const { return e.time().time() - startedAt_; }

    static bool InGameScene() { return GameScene::instance.get() && !LoadingScene::Loading; }
    template <class Fn>
    bool Until(Fn done, int n) {
        for (int i = 0; i < n && !done(); ++i)
            e.Step(kFrame);
        return done();
    }

    // As main installs them, for the race's whole life (after the engine is gone).
    InstalledPlatform<ApplicationPlatform> platform;
    InstalledPresentation<ResultsPresentation> presentation;
    engine::Engine e;
    GameScene* scene = nullptr;
    size_t racers = 0;
    int frames = 0;
    bool finished = false;
    std::string error;
    // How far behind the player the rival furthest back rode: the map drops what lies 25 m behind the
    // player, whoever still rides on it.
    float rivalBehind = 0.f;

private:
    FixedClock clock_;
    FrameClock pace_;
    RaceDriver driver_{e};
    double startedAt_ = 0;
    double sumX_ = 0, sumZ_ = 0;
    long long sumHP_ = 0;
};

}  // namespace testsupport
