// The mix's last stage on made-up signals, in the device's buffers: a lone clip at its authored level
// passes as it is, only later; sums far past full scale stay under -1 dBFS; after a burst on quiet music
// the music comes back up to its own level; and a loud mix plays sample for sample as the plain limiter
// below plays it, whose look-ahead is scanned whole at every frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/audio/mix_limiter.h"
#include "support/loud_mix.h"

using engine::MixLimiter;

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979;
// The loudest the mix may play: -1 dBFS, as a share of full scale.
constexpr double kMinusOneDbfs = 0.891;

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
        {"four clips at full scale at once", 4.0, 0, kMinusOneDbfs},
        {"a burst of three clips on quiet music", 0.3, 3.0, kMinusOneDbfs},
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
        EXPECT_LE(peak, int(kMinusOneDbfs * 32768) + 1) << "over -1 dBFS";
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

// The limiter as it first played: the least gain of the look-ahead found by scanning it whole at every
// frame. What it plays is what the game's limiter must play.
class PlainLimiter {
public:
    PlainLimiter(int frequency, int channels)
        : channels_(std::max(1, channels)),
          look_(std::max<size_t>(1, size_t(std::lround(MixLimiter::kLookAhead * std::max(1, frequency))))),
          release_(float(1.0 - std::exp(-1.0 / (MixLimiter::kRelease * std::max(1, frequency))))),
          delayed_(look_ * size_t(channels_), 0.f),
          needed_(look_, 1.f),
          held_(look_, 1.f),
          heldSum_(double(look_)) {}

    void Process(int16_t* samples, size_t count) {
        constexpr float kCeiling = MixLimiter::kCeiling;
        const size_t ch = size_t(channels_);
        const float makeUp = 1.f / (MixLimiter::kHeadroom * 32768.f);
        for (size_t f = 0; f + ch <= count; f += ch) {
            float peak = 0.f;
            float* in = &delayed_[pos_ * ch];
            for (size_t c = 0; c < ch; ++c) {
                in[c] = float(samples[f + c]) * makeUp;
                peak = std::max(peak, std::fabs(in[c]));
            }
            needed_[pos_] = peak > kCeiling ? kCeiling / peak : 1.f;
            const float least = *std::min_element(needed_.begin(), needed_.end());
            lastHeld_ = std::min(least, lastHeld_ + (1.f - lastHeld_) * release_);
            heldSum_ += double(lastHeld_) - double(held_[pos_]);
            held_[pos_] = lastHeld_;
            pos_ = (pos_ + 1) % look_;
            if (pos_ == 0) {
                heldSum_ = 0;
                for (float h : held_)
                    heldSum_ += double(h);
            }
            gain_ = float(heldSum_ / double(look_));
            const float* out = &delayed_[pos_ * ch];
            for (size_t c = 0; c < ch; ++c) {
                const float v = std::clamp(out[c] * gain_, -kCeiling, kCeiling);
                samples[f + c] = int16_t(std::lround(v * 32768.f));
            }
        }
    }
    size_t latency() const { return look_ - 1; }
    float gain() const { return gain_; }

private:
    int channels_;
    size_t look_;
    float release_;
    size_t pos_ = 0;
    std::vector<float> delayed_;
    std::vector<float> needed_;
    std::vector<float> held_;
    double heldSum_;
    float lastHeld_ = 1.f;
    float gain_ = 1.f;
};

struct Device {
    int frequency, channels;
    std::vector<size_t> buffers;  // frames a call, taken in turn
};

TEST(MixLimiter, ALoudMixPlaysSampleForSampleAsThePlainLimiterPlaysIt) {
    const Device devices[] = {
        {44100, 2, {1024}}, {48000, 2, {1, 87, 88, 89, 4096, 3}}, {22050, 1, {512, 1}}, {8000, 6, {17, 256}},
        {96000, 2, {2048}},
    };
    for (const Device& d : devices) {
        SCOPED_TRACE(testing::Message() << d.frequency << " Hz, " << d.channels << " channels");
        const std::vector<int16_t> mix = testsupport::LoudMix(d.frequency, d.channels, 3.0);
        std::vector<int16_t> played = mix, wanted = mix;
        MixLimiter limiter(d.frequency, d.channels);
        PlainLimiter plain(d.frequency, d.channels);
        ASSERT_EQ(limiter.latency(), plain.latency());
        size_t calls = 0, gainsApart = 0, limited = 0;
        for (size_t at = 0; at < mix.size(); ++calls) {
            const size_t n =
                std::min(d.buffers[calls % d.buffers.size()] * size_t(d.channels), mix.size() - at);
            limiter.Process(played.data() + at, n);
            plain.Process(wanted.data() + at, n);
            gainsApart += limiter.gain() != plain.gain();
            limited += plain.gain() < 0.5f;
            at += n;
        }
        ASSERT_GT(limited, 0u) << "the mix is not loud enough to be held down by 6 dB";
        EXPECT_EQ(gainsApart, 0u) << "of " << calls << " buffers end at another gain";
        size_t apart = 0, first = mix.size();
        for (size_t i = 0; i < mix.size(); ++i)
            if (played[i] != wanted[i]) {
                ++apart;
                first = std::min(first, i);
            }
        EXPECT_EQ(apart, 0u) << "samples played otherwise, the first at frame " << first / size_t(d.channels)
                             << " of " << mix.size() / size_t(d.channels);
    }
}

}  // namespace
