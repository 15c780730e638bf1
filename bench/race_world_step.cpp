// One race frame of 0.02 s with ten racers on a packaged track with traffic, walkers and obstacles:
// one fixed step with physics, every racer's step and the map's per-frame work, no rendering. The
// player's racer weaves under a scripted input, nine packaged rivals pace it. A race runs 90 s, 4,500
// such frames; the target is 100 us a frame or less on one core (200 times faster than real time).
// The frame is also timed with 5, 20 and 40 racers: its cost per racer should stay about flat.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/resources_manager.h"
#include "data/state/game_manager.h"
#include "data/tables/ai_template.h"
#include "data/tables/config_manager.h"
#include "data/tables/level_template.h"
#include "data/tables/main_template.h"
#include "data/tables/motorcycle_template.h"
#include "data/tables/weapon_template.h"
#include "engine/audio/audio_system.h"
#include "engine/core/command_line.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/process_reset.h"
#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/engine_components.h"
#include "engine/resources/resources.h"
#include "engine/services/key_value_store.h"
#include "ui/sample_sound2d.h"
#include "ui/sound2d.h"
#include "ui/sound2d_key2audio_proxy.h"
#include "world/game_world_map.h"
#include "world/motorcycle_ai.h"
#include "world/motorcycle_host.h"
#include "world/player.h"
#include "world/world_components.h"

namespace {

constexpr double kFrame = 0.02;
// A normal level with crossing cars, walkers and obstacles.
constexpr const char* kTrack = "Tracks/canyon_08";
constexpr const char* kVehicle = "1001";
constexpr uint64_t kSeed = 7;

// The outcome of BM_WholeRace's race with ten racers. A change that means to change the race writes
// the new value here on purpose; one that only makes the race cheaper leaves it.
constexpr uint64_t kWholeRaceOutcome = 0x198389ab3d9b1550;

class RaceWorld {
public:
    explicit RaceWorld(size_t racers = 10) {
        engine::Log::SetMinLevel(engine::LogLevel::Error);
        engine::ResetProcess();
        ConfigManager::SetSystemLanguageProvider([] { return std::string("english"); });
        // Rivals draw their rides and rolls from the process-wide generator: each race starts it
        // afresh, so every race of a run, and a race run alone, is the same race.
        engine::GlobalRandom().Seed(kSeed);
        resources = &e.AddSubsystem<engine::Resources>(
            e, engine::Resources::FindContentRoots(engine::CommandLine{},
                                                   engine::Resources::SplitRoots(MC_CONTENT_DIR)));
        engine::RegisterEngineComponents(*resources);
        RegisterWorldComponents(*resources);
        ConfigManager::Initialize();
        // As the game has them headless: the settings in a store (in memory), and the racers' sound keys
        // played through the sound table on the null audio backend.
        e.AddSubsystem<engine::KeyValueStore>();
        e.AddSubsystem<engine::AudioSystem>(e);
        e.CreateNode("__zpapplication__")->AddComponent<Sound2D>();
        SampleSound2D::OnKey2Audio = Sound2DKey2AudioProxy::OnKey2Audio;
        SampleSound2D::OnKey2AudioNoParam = Sound2DKey2AudioProxy::OnKey2AudioNoParam;
        // The player's racer takes its steering gain from the settings.
        const auto mains = MainTemplate::Lis();
        GameManager::config = mains.empty() ? nullptr : mains.front();

        engine::Node* root = e.CreateNode("MapRoot");
        map = root->AddComponent<GameWorldMap>();
        map->random = &random;
        ok = map->Serialize(std::string(kTrack), false);
        host = MotorcycleHost::Create(MotorcycleTemplate::Tem(kVehicle), 1, map, "", false);
        if (!ok || !host) {
            ok = false;
            return;
        }
        host->transform().SetPosition({0.f, 0.f, 0.f});
        // Armed as the race scene arms it, so the player's racer looks for rivals too.
        if (host->player) host->player->SetWeapon(WeaponTemplate::Tem("1001"), 1);
        // More rivals than the packaged rows ride the rows again, in their order.
        const auto rows = AITemplate::Lis();
        std::vector<AITemplate*> rivals;
        for (size_t i = 0; !rows.empty() && rivals.size() + 1 < racers; ++i)
            rivals.push_back(rows[i % rows.size()]);
        map->InitPlayers(rivals);
        ok = map->players().size() == racers;
        // Settled on their wheels, then the race starts.
        for (int i = 0; i < 25; ++i)
            e.Step(kFrame);
        map->Play();
        host->drive = true;
        host->idlingDrive = false;
    }
    ~RaceWorld() { engine::ResetProcess(); }

    void Frame() {
        // The finger sweeps across the road and lifts now and then, while the racer lives.
        const double t = e.time().time();
        if (host) {
            host->targetX = 3.f * static_cast<float>(std::sin(t * 0.8));
            host->idlingDrive = std::fmod(t, 7.0) > 6.0;
        }
        e.Step(kFrame);
    }

    engine::Engine e;
    engine::Resources* resources = nullptr;
    engine::Random random{7};
    GameWorldMap* map = nullptr;
    // Weak: a wrecked racer is destroyed mid-race.
    engine::Weak<MotorcycleHost> host;
    bool ok = false;
};

void Report(benchmark::State& state, RaceWorld& world, double frames) {
    const double seconds = frames * kFrame;
    state.counters["realtime_factor"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
    state.counters["host_z"] = world.host ? world.host->transform().position().z : 0.f;
    state.counters["racers"] = static_cast<double>(world.map->players().size());
    // Per racer and frame, from the racers the race started with.
    state.counters["s_per_racer_frame"] =
        benchmark::Counter(frames * static_cast<double>(state.range(0)),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The race's outcome, bit for bit: every racer's HP and position. A speed-up must leave it as it is.
uint64_t Outcome(RaceWorld& world) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void* data, size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i)
            h = (h ^ bytes[i]) * 1099511628211ull;
    };
    for (Motorcycle* racer : world.map->players()) {
        const engine::Vec3 p = racer->transform().position();
        mix(&racer->HP, sizeof racer->HP);
        mix(&p, sizeof p);
    }
    return h;
}

void BM_RaceWorldFrame(benchmark::State& state) {
    RaceWorld world(static_cast<size_t>(state.range(0)));
    if (!world.ok) {
        state.SkipWithError("the race world could not be built from the packaged content");
        return;
    }
    for (auto _ : state)
        world.Frame();
    Report(state, world, static_cast<double>(state.iterations()));
}
BENCHMARK(BM_RaceWorldFrame)
    ->ArgName("racers")
    ->Arg(5)
    ->Arg(10)
    ->Arg(20)
    ->Arg(40)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(1500)
    ->UseRealTime();

// The casts a rival steers by, ahead and to both sides, 200 frames into the race.
void BM_RivalBoxCast(benchmark::State& state) {
    RaceWorld world;
    if (!world.ok) {
        state.SkipWithError("the race world could not be built from the packaged content");
        return;
    }
    for (int i = 0; i < 200; ++i)
        world.Frame();
    std::vector<MotorcycleAI*> rivals;
    for (Motorcycle* racer : world.map->players())
        if (auto* rival = dynamic_cast<MotorcycleAI*>(racer)) rivals.push_back(rival);
    float sum = 0.f;
    for (auto _ : state)
        for (MotorcycleAI* rival : rivals)
            sum += rival->forwardHitDistance() + rival->leftHitDistance() + rival->rightHitDistance();
    benchmark::DoNotOptimize(sum);
    state.counters["s_per_cast"] =
        benchmark::Counter(static_cast<double>(state.iterations() * rivals.size() * 3),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RivalBoxCast)->Unit(benchmark::kMicrosecond)->Iterations(500);

void BM_WholeRace(benchmark::State& state) {
    double frames = 0;
    std::unique_ptr<RaceWorld> last;
    for (auto _ : state) {
        state.PauseTiming();
        last = std::make_unique<RaceWorld>();
        if (!last->ok) {
            state.SkipWithError("the race world could not be built from the packaged content");
            return;
        }
        state.ResumeTiming();
        for (int i = 0; i < 4500; ++i)
            last->Frame();
        frames += 4500;
        state.PauseTiming();
        const uint64_t outcome = Outcome(*last);
        if (last->host)
            std::fprintf(stderr, "race outcome %016llx, the player's racer at z %.6f\n",
                         static_cast<unsigned long long>(outcome), last->host->transform().position().z);
        else
            std::fprintf(stderr, "race outcome %016llx, the player's racer wrecked\n",
                         static_cast<unsigned long long>(outcome));
        last.reset();
        if (outcome != kWholeRaceOutcome) {
            state.SkipWithError("the race's outcome changed: a speed-up must leave the race as it is");
            return;
        }
        state.ResumeTiming();
    }
    state.counters["s_per_frame"] =
        benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime_factor"] = benchmark::Counter(frames * kFrame, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WholeRace)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace
