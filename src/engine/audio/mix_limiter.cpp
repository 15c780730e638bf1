#include "engine/audio/mix_limiter.h"

#include <algorithm>
#include <cmath>

namespace engine {

MixLimiter::MixLimiter(int frequency, int channels)
    : channels_(std::max(1, channels)),
      look_(std::max<size_t>(1, size_t(std::lround(kLookAhead * std::max(1, frequency))))),
      release_(float(1.0 - std::exp(-1.0 / (kRelease * std::max(1, frequency))))),
      delayed_(look_ * size_t(channels_), 0.f),
      needed_(look_, 1.f),
      held_(look_, 1.f),
      heldSum_(double(look_)) {}

void MixLimiter::Process(int16_t* samples, size_t count) {
    const size_t ch = size_t(channels_);
    const float makeUp = 1.f / (kHeadroom * 32768.f);
    for (size_t f = 0; f + ch <= count; f += ch) {
        float peak = 0.f;
        float* in = &delayed_[pos_ * ch];
        for (size_t c = 0; c < ch; ++c) {
            in[c] = float(samples[f + c]) * makeUp;
            peak = std::max(peak, std::fabs(in[c]));
        }
        needed_[pos_] = peak > kCeiling ? kCeiling / peak : 1.f;
        // Each gain held is the least any frame in the window needs, and the played gain averages a
        // window of them: every average covers the frame it plays, so no frame passes the ceiling, and
        // the gain ramps down over the look-ahead instead of stepping.
        const float least = *std::min_element(needed_.begin(), needed_.end());
        lastHeld_ = std::min(least, lastHeld_ + (1.f - lastHeld_) * release_);
        heldSum_ += double(lastHeld_) - double(held_[pos_]);
        held_[pos_] = lastHeld_;
        pos_ = (pos_ + 1) % look_;
        // A fresh sum now and then, so rounding never creeps in.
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

}  // namespace engine
