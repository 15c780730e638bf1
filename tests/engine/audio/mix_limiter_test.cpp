// The mix's last stage on made-up signals, in the device's buffers: a lone clip at its authored level
// passes as it is, only later; sums far past full scale stay under the ceiling; and after a burst on
// quiet music the music comes back up to its own level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/audio/mix_limiter.h"

using engine::MixLimiter;

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979;

// A share of full scale as the mixer's 16-bit sum holds it, under the headroom.
int16_t Summed(double share) {
    return int16_t(std::lround(std::clamp(share * MixLimiter::kHeadroom, -1.0, 32767. / 32768) * 32768));
}

struct Case {
    const char* what;
    double level;  // of a 440 Hz tone, as a share of full scale
    double burst;  // of a 60 Hz tone added for 0.05 s at 0.5 s; 0 for none
    double peak;   // the output's, as a share of full scale, within 1%
};

TEST(MixLimiter, KeepsEveryFrameUnderTheCeilingAndLoneClipsAsTheyAre) {
    const Case cases[] = {
        {"a lone clip at -1 dBTP", 0.89, 0, 0.89},
        {"four clips at full scale at once", 4.0, 0, MixLimiter::kCeiling},
        {"a burst of three clips on quiet music", 0.3, 3.0, MixLimiter::kCeiling},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MixLimiter limiter(kRate, 2);
        std::vector<int16_t> in, out;
        for (int f = 0; f < 2 * kRate; ++f) {
            const double t = double(f) / kRate;
            double v = c.level * std::sin(2 * kPi * 440 * t);
            if (t >= 0.5 && t < 0.55) v += c.burst * std::sin(2 * kPi * 60 * t);
            in.insert(in.end(), 2, Summed(v));
        }
        out = in;
        float lastGain = 0;
        for (size_t at = 0; at < out.size(); at += 2048) {
            limiter.Process(out.data() + at, std::min<size_t>(2048, out.size() - at));
            lastGain = limiter.gain();
        }
        int peak = 0;
        for (int16_t s : out)
            peak = std::max(peak, std::abs(int(s)));
        EXPECT_NEAR(peak / 32768., c.peak, 0.01);
        EXPECT_LE(peak, int(MixLimiter::kCeiling * 32768) + 1) << "full scale reached";
        if (c.level < 1) {
            EXPECT_GT(lastGain, 0.999f) << "the level does not come back after the loud part";
        }
        if (c.level * MixLimiter::kHeadroom < 1 && c.burst == 0) {
            // Unlimited, the output is the input made up, later by the look-ahead.
            const size_t late = limiter.latency() * 2;
            size_t changed = 0;
            for (size_t i = late; i < out.size(); ++i)
                changed += std::abs(out[i] - in[i - late] / MixLimiter::kHeadroom) > 1.f;
            EXPECT_EQ(changed, 0u) << "samples not played as they came";
        }
    }
}

}  // namespace
