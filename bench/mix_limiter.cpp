// The mix's last stage on 10 s of a loud 44.1 kHz stereo mix (tests/support/loud_mix.h): music under
// bursts of effects that meet, in the device's 1024-frame buffers, as the audio thread runs it. The aim is
// a few million instructions a second of audio, whatever the mix: the limiter runs all the while a race
// plays. Each iteration limits the same samples with a fresh limiter; output over the ceiling is an error.
//
// Counter: times_real_time (audio time over wall time). Under Callgrind only the limiting is collected
// (tools/mix_instructions.sh prints instructions per second of audio).
#include <benchmark/benchmark.h>
#include <valgrind/callgrind.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/audio/mix_limiter.h"
#include "support/loud_mix.h"

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr double kSeconds = 10;
constexpr size_t kBuffer = 1024 * kChannels;

void BM_MixLimiter(benchmark::State& state) {
    const std::vector<int16_t> mix = testsupport::LoudMix(kRate, kChannels, kSeconds);
    std::vector<int16_t> samples(mix.size());
    double audioSeconds = 0, wallSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        samples = mix;
        engine::MixLimiter limiter(kRate, kChannels);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        CALLGRIND_TOGGLE_COLLECT;
        for (size_t at = 0; at < samples.size(); at += kBuffer)
            limiter.Process(samples.data() + at, std::min(kBuffer, samples.size() - at));
        CALLGRIND_TOGGLE_COLLECT;
        const auto stop = std::chrono::steady_clock::now();
        state.PauseTiming();
        benchmark::DoNotOptimize(samples.data());
        audioSeconds += kSeconds;
        wallSeconds += std::chrono::duration<double>(stop - start).count();
        std::fprintf(stderr, "limited %.2f s of %d Hz audio in %d channels\n", kSeconds, kRate, kChannels);
        int peak = 0;
        for (int16_t s : samples)
            peak = std::max(peak, std::abs(int(s)));
        if (peak > int(engine::MixLimiter::kCeiling * 32768) + 1) {
            state.SkipWithError("the limited mix goes over the ceiling");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["times_real_time"] = wallSeconds > 0 ? audioSeconds / wallSeconds : 0.0;
}
BENCHMARK(BM_MixLimiter)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();

}  // namespace
