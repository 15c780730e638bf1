#include "engine/audio/mix_limiter.h"

#include <algorithm>
#include <cmath>

namespace engine {

MixLimiter::MixLimiter(int frequency, int channels)
    : channels_(std::max(1, channels)),
      look_(std::max<size_t>(1, size_t(std::lround(kLookAhead * std::max(1, frequency))))),
      release_(float(1.0 - std::exp(-1.0 / (kRelease * std::max(1, frequency))))),
      delayed_(look_ * size_t(channels_), 0.f),
      least_(look_),
      held_(look_, 1.f),
      heldSum_(double(look_)) {}

void MixLimiter::Process(int16_t* samples, size_t count) {
    switch (channels_) {
        case 1:
            return Frames<1>(samples, count);
        case 2:
            return Frames<2>(samples, count);
        default:
            return Frames<0>(samples, count);
    }
}

// The device's layouts known when built: the loops over a frame's samples unroll.
template <int kChannels>
void MixLimiter::Frames(int16_t* samples, size_t count) {
    const size_t ch = kChannels > 0 ? size_t(kChannels) : size_t(channels_);
    const float makeUp = 1.f / (kHeadroom * 32768.f);
    // The state in locals, so the stores into samples do not make the compiler reload it.
    const size_t look = look_;
    float* const delayed = delayed_.data();
    Need* const least = least_.data();
    float* const held = held_.data();
    size_t pos = pos_, front = leastFront_, queued = leastCount_;
    double heldSum = heldSum_, freshSum = freshSum_;
    float lastHeld = lastHeld_, gain = gain_;
    for (size_t f = 0; f + ch <= count; f += ch) {
        float peak = 0.f;
        float* in = delayed + pos * ch;
        for (size_t c = 0; c < ch; ++c) {
            in[c] = float(samples[f + c]) * makeUp;
            peak = std::max(peak, std::fabs(in[c]));
        }
        const float needed = peak > kCeiling ? kCeiling / peak : 1.f;
        // Each gain held is the least any frame in the window needs, and the played gain averages a
        // window of them: every average covers the frame it plays, so no frame passes the ceiling, and
        // the gain ramps down over the look-ahead instead of stepping.
        // The frame this one takes the place of leaves the window; only the oldest can be it.
        if (queued > 0 && least[front].pos == pos) {
            front = front + 1 == look ? 0 : front + 1;
            --queued;
        }
        // A frame whose gain is no less than a later one's is never the least again.
        while (queued > 0) {
            const size_t back = front + queued - 1;
            if (least[back < look ? back : back - look].gain < needed) break;
            --queued;
        }
        const size_t back = front + queued;
        least[back < look ? back : back - look] = {pos, needed};
        ++queued;
        lastHeld = std::min(least[front].gain, lastHeld + (1.f - lastHeld) * release_);
        heldSum += double(lastHeld) - double(held[pos]);
        held[pos] = lastHeld;
        freshSum += double(lastHeld);
        // A fresh sum once a window, so rounding never creeps in.
        if (++pos == look) {
            pos = 0;
            heldSum = freshSum;
            freshSum = 0;
        }
        gain = float(heldSum / double(look));
        const float* out = delayed + pos * ch;
        for (size_t c = 0; c < ch; ++c) {
            const float v = std::clamp(out[c] * gain, -kCeiling, kCeiling) * 32768.f;
            // Half away from zero, as std::lround rounds: exact in double for any float this small.
            samples[f + c] = int16_t(double(v) + (v < 0.f ? -0.5 : 0.5));
        }
    }
    pos_ = pos;
    leastFront_ = front;
    leastCount_ = queued;
    heldSum_ = heldSum;
    freshSum_ = freshSum;
    lastHeld_ = lastHeld;
    gain_ = gain;
}

}  // namespace engine
