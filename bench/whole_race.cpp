// A whole race of the game as a player runs it, headless (tests/support/long_race.h): a long normal
// level with the player and nine rivals, played by the race driver's finger from its first press to the
// finish in frames of one 0.02 s fixed step, single-threaded. World, scene, HUD and UI all run each
// frame. Every iteration boots the game afresh and plays the very same race.
//
// Counters: times_real_time (race time over wall time), us_per_frame and peak_rss_mib (peak resident
// memory of the process). A race that does not finish is an error, not a figure. Run pinned to one core:
//   taskset -c 2 build/release/bench/bench_whole_race
// Wall time moves with the machine; the instructions of the race frames do not. Under Callgrind only the
// race frames are collected (tools/race_instructions.sh prints instructions per race frame).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <valgrind/callgrind.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "support/long_race.h"

namespace {

double PeakRssMib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;  // KiB on Linux
}

void BM_WholeRace(benchmark::State& state) {
    using testsupport::LongRace;
    double raceSeconds = 0, wallSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto race = std::make_unique<LongRace>();
        if (!race->Start()) {
            state.SkipWithError(race->error.c_str());
            break;
        }
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        CALLGRIND_TOGGLE_COLLECT;
        while (race->Frame()) {
        }
        CALLGRIND_TOGGLE_COLLECT;
        const auto stop = std::chrono::steady_clock::now();
        state.PauseTiming();
        if (!race->finished) {
            state.SkipWithError(race->error.empty() ? "the race did not finish" : race->error.c_str());
            break;
        }
        raceSeconds += race->frames * LongRace::kFrame;
        wallSeconds += std::chrono::duration<double>(stop - start).count();
        const std::string fingerprint = race->Fingerprint();
        std::fprintf(stderr, "race of %.2f s in %d frames with %zu racers: %s\n",
                     race->frames * LongRace::kFrame, race->frames, race->racers, fingerprint.c_str());
        race.reset();
        if (fingerprint != LongRace::kFinish) {
            state.SkipWithError("the race's fingerprint changed: a speed-up must leave the race as it is");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["times_real_time"] = wallSeconds > 0 ? raceSeconds / wallSeconds : 0.0;
    state.counters["peak_rss_mib"] = PeakRssMib();
    state.counters["us_per_frame"] =
        raceSeconds > 0 ? wallSeconds * 1e6 / (raceSeconds / LongRace::kFrame) : 0.0;
}
BENCHMARK(BM_WholeRace)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace
