#pragma once
// A loud mix as the mixer hands it to the limiter: quiet music under bursts of effects that meet, from
// a lone clip under the ceiling to four clips at full scale at once, summed under the headroom into 16
// bits that saturate. The bursts are noisy, so the gain each frame needs changes from frame to frame and
// the least of the look-ahead moves at its every edge. The same samples for the same arguments.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/audio/mix_limiter.h"

namespace testsupport {

inline std::vector<int16_t> LoudMix(int frequency, int channels, double seconds) {
    constexpr double kPi = 3.14159265358979;
    uint32_t random = 12345;
    const auto next = [&random] {
        random = random * 1664525u + 1013904223u;
        return double(random >> 8) / double(1u << 24);  // [0, 1)
    };
    const auto frames = size_t(seconds * frequency);
    const auto ch = size_t(std::max(1, channels));
    std::vector<int16_t> out(frames * ch);
    // A burst every 0.1 to 0.3 s, 5 to 200 ms long, at 0.5 to 4 times full scale.
    size_t burstAt = 0, burstEnd = 0;
    double burstLevel = 0, burstTone = 0;
    for (size_t f = 0; f < frames; ++f) {
        if (f >= burstEnd && f >= burstAt) {
            burstAt = f + size_t((0.1 + 0.2 * next()) * frequency);
            burstEnd = burstAt + size_t((0.005 + 0.195 * next()) * frequency);
            burstLevel = 0.5 + 3.5 * next();
            burstTone = 40 + 400 * next();
        }
        const double t = double(f) / frequency;
        const bool burst = f >= burstAt && f < burstEnd;
        for (size_t c = 0; c < ch; ++c) {
            double v = 0.3 * std::sin(2 * kPi * (110 + 55 * double(c)) * t);
            if (burst) v += burstLevel * (0.7 * std::sin(2 * kPi * burstTone * t) + 0.3 * (2 * next() - 1));
            const double summed = std::clamp(v * engine::MixLimiter::kHeadroom, -1.0, 32767. / 32768);
            out[f * ch + c] = int16_t(std::lround(summed * 32768));
        }
    }
    return out;
}

}  // namespace testsupport
