/*
 * Boots the game headless, reshapes the campaign's current level into a ten-racer race and plays
 * it frame by frame with the driver's injected touches. The constructor goes as far as a loaded
 * race scene; Start then clears popups and presses, and Frame advances until finish, death, a
 * limit or a lost scene, which is the loop Run wraps. Failures are left in `error` instead of
 * thrown, so the object is still fully built and its destructor still resets the process. The sums
 * gathered by Frame end up in Fingerprint.
 */
#include "support/long_race.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>

#include "app/game_application.h"
#include "app/loading_scene.h"
#include "data/state/farsi_shaper.h"
#include "data/state/game_manager.h"
#include "data/state/shop_data_motorcycle.h"
#include "data/state/shop_data_weapon.h"
#include "data/state/shop_manager.h"
#include "data/state/theme_manager.h"
#include "data/tables/ai_template.h"
#include "data/tables/config_manager.h"
#include "data/tables/level_template.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/process_reset.h"
#include "engine/core/random.h"
#include "engine/input/input.h"
#include "engine/render/render_system.h"
#include "engine/resources/resources.h"
#include "engine/services/device.h"
#include "engine/services/http_client.h"
#include "engine/services/key_value_store.h"
#include "engine/services/secret_store.h"
#include "engine/services/service_settings.h"
#include "engine/ui/ui_system.h"
#include "main/app_components.h"
#include "race/game_scene.h"
#include "world/game_world_map.h"
#include "world/motorcycle_host.h"

namespace testsupport {

LongRace::LongRace(std::unique_ptr<engine::AudioBackend> audio, FramePattern pattern) : pace_(pattern) {
    // The reset comes before the seed, services and language provider below, so they are set on a
    // fresh process and not wiped by it.
    engine::ResetProcess();
    engine::Log::SetMinLevel(engine::LogLevel::Error);
    engine::GlobalRandom().Seed(kSeed);
    GameManager::SetServices({nullptr, &clock_, nullptr, nullptr, nullptr, nullptr});
    ConfigManager::SetSystemLanguageProvider([] { return std::string("english"); });
    auto& res = e.AddSubsystem<engine::Resources>(e, engine::Resources::SplitRoots(MC_CONTENT_DIR));
    RegisterGameComponents(res);
    FarsiShaper::Install();
    // The services as main adds them, but the stores keep their values in memory.
    const auto& settings = e.AddSubsystem<engine::ServiceSettings>(engine::ServiceSettings{});
    e.AddSubsystem<engine::KeyValueStore>();
    e.AddSubsystem<engine::SecretStore>();
    e.AddSubsystem<engine::HttpClient>(e);
    e.AddSubsystem<engine::Device>(e, settings);
    e.AddSubsystem<engine::AudioSystem>(e,
                                        audio ? std::move(audio) : engine::AudioSystem::MakeBackend(false));
    e.AddSubsystem<engine::RenderSystem>(e);
    e.AddSubsystem<engine::UiSystem>(e);
    // The driver scales its drags by this width: at 540 pixels a full width steers 16 m, and one
    // frame moves the finger at most 54 pixels. Another size would change the race.
    engine::Input::Of(e)->SetScreenSize(540, 960);
    GameApplication::firstScene = GameApplication::kBootScene;
    GameApplication::Create(e);
    e.scenes().LoadScene(GameApplication::kBootScene);
    // Waits up to 3000 steps of 0.02 s, which is 60 s of game time.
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
    // The level is read after the refresh, so that it follows from the new playTimes.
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
    // Fills up to nine entries from the front of the rider table; a list of four gains five, and
    // one already at nine or more stays as it is. A rider already listed can be added again. The
    // template itself is changed, not a copy.
    for (AITemplate* rider : AITemplate::Lis())
        if (level->aiList.size() < kRivals) level->aiList.push_back(rider);
    // The scene being left also satisfies InGameScene, so the wait below needs its address to tell
    // that the active scene has really changed.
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

LongRace::~LongRace() {
    // The process was handed a pointer to clock_, which is destroyed before the engine because it
    // is declared after it. Shutting down and resetting here happens while both still exist.
    e.Shutdown();
    engine::ResetProcess();
}

bool LongRace::Start() {
    if (!error.empty()) return false;
    if (!driver_.CloseHomePopups(kFrame)) {
        error = "a popup of the home page would not close";
        return false;
    }
    // Counted once the popups are answered: an offer taken may rebuild the racers.
    scene = GameScene::instance.get();
    // Without a scene or map the count is 0, which fails the check below like any other wrong
    // number.
    racers = scene && scene->map() ? scene->map()->players().size() : 0;
    if (racers != kRivals + 1) {
        error = "the race has " + std::to_string(racers) + " racers, not ten";
        return false;
    }
    // The press is only injected here and no step follows it, so the race time is still 0 when the
    // first Frame begins.
    driver_.Press();
    startedAt_ = e.time().time();
    return true;
}

// Counts the frame first, so the one that finishes is included. The driver acts before the step,
// so the step runs with that frame's touch.
bool LongRace::Frame() {
    ++frames;
    driver_.Frame();
    e.Step(pace_.Next(e.time()));
    // This check has to precede every use of `scene`: the pointer does not own the scene and could
    // dangle once another has replaced it.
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
            // Only living rivals count, and only while the race is undecided. With the player at z
            // 100, a rival at 88 gives 12; one ahead gives a negative gap, which leaves the
            // maximum alone.
            if (scene->mHost && m != scene->mHost && m->HP > 0 && scene->raceOver() == RaceOver::none)
                rivalBehind = std::max(rivalBehind, scene->mHost->transform().position().z - q.z);
        }
    // Tracing is switched on by the environment variable. One line in 25 frames is one every half
    // second of unscaled time at 0.02 s a frame.
    if (std::getenv("MC_DRIVER_TRACE") && scene->mHost && frames % 25 == 0) {
        int near = 0;
        for (Motorcycle* m : scene->map()->players())
            near += m != scene->mHost &&
                    std::fabs(m->transform().position().z - scene->mHost->transform().position().z) < 6.f;
        std::fprintf(stderr, "t %.1f x %.2f lane %.2f hp %d near %d rank %d\n", raceTime(),
                     scene->mHost->transform().position().x, driver_.lane(), scene->mHost->HP, near,
                     scene->mHost->rank);
    }
    // Tested before the limits, so a finish on the very last allowed frame still counts.
    if (scene->raceOver() == RaceOver::finish) {
        finished = true;
        return false;
    }
    if (scene->raceOver() == RaceOver::death) {
        error = "the racer died (" + scene->record().mDeathType + ") after " + std::to_string(raceTime()) +
                " s of race";
        return false;
    }
    // Two limits, 15000 frames and 300 s, because frame lengths vary with the pattern and the race
    // clock is scaled: slowed time can use up the frames first, long frames the seconds.
    if (frames >= kRaceFrames || raceTime() >= kRaceSeconds) {
        error = "no finish after " + std::to_string(raceTime()) + " s of race";
        return false;
    }
    return true;
}

int LongRace::Run() {
    if (!Start()) return 0;
    while (Frame()) {
    }
    return finished ? frames : 0;
}

std::string LongRace::Fingerprint() const {
    if (!scene || !scene->mHost) return "no race";
    const engine::Vec3 p = scene->mHost->transform().position();
    char text[320];
    // Nine significant digits tell any two floats apart and seventeen any two doubles, so a
    // difference in the last bit shows in the text.
    std::snprintf(text, sizeof text,
                  "frame %d host %.9g %.9g %.9g rank %d hp %d kills %d; all x %.17g z %.17g hp %lld", frames,
                  p.x, p.y, p.z, scene->mHost->rank, scene->mHost->HP, scene->record().mDefeatPlayerCount,
                  sumX_, sumZ_, sumHP_);
    return text;
}

double LongRace::raceTime() const {
    return e.time().time() - startedAt_;
}

bool LongRace::InGameScene() {
    return GameScene::instance.get() && !LoadingScene::Loading;
}

}  // namespace testsupport
