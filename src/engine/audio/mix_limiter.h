#pragma once
// The mix's last stage. The mixer sums its voices in 16 bits, which saturate: so every voice is summed
// `kHeadroom` under its gain, and this stage brings the sum back up and holds its peaks under
// `kCeiling` with a short look-ahead. A lone clip, authored at -1 dBTP, plays as it was made; music
// and effects that meet on a peak are turned down together, for as long as the peak needs, so the
// balance between them stays and nothing reaches full scale.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class MixLimiter {
public:
    // How far under unity the voices are summed: 12 dB, where the race's loudest moment (a kill on a
    // run of gems while boosting) sums to about 7 dB over full scale.
    static constexpr float kHeadroom = 0.25f;
    // The loudest the mix plays, as a share of full scale: -1 dBFS.
    static constexpr float kCeiling = 0.891f;
    static constexpr double kLookAhead = 0.002;  // seconds
    static constexpr double kRelease = 0.15;     // seconds to come most of the way back up

    MixLimiter(int frequency, int channels);

    // Interleaved 16-bit samples, summed under kHeadroom, in place. The output is the input of
    // `latency()` frames earlier, so a peak is seen before it plays.
    void Process(int16_t* samples, size_t count);
    size_t latency() const { return look_ - 1; }
    // The gain the last frame played at, 1 when nothing is held down.
    float gain() const { return gain_; }

private:
    // Process for a count of channels, or any count for 0.
    template <int kChannels>
    void Frames(int16_t* samples, size_t count);

    int channels_;
    size_t look_;
    float release_;
    size_t pos_ = 0;
    std::vector<float> delayed_;  // look_ frames of made-up samples
    // The gain a frame of the window needs to stay under the ceiling.
    struct Need {
        size_t pos = 0;  // in delayed_
        float gain = 1.f;
    };
    // The window's least need in constant work a frame: a ring of the frames that can still be it, oldest
    // first, each with a higher gain than the one before it, so the oldest has the least.
    std::vector<Need> least_;
    size_t leastFront_ = 0, leastCount_ = 0;
    std::vector<float> held_;  // the gains the smoothing averages
    double heldSum_;
    double freshSum_ = 0;  // of held_ as this window's frames write it
    float lastHeld_ = 1.f;
    float gain_ = 1.f;
};

}  // namespace engine
