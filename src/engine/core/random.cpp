/*
 * Produces repeatable pseudo-random numbers from a 64-bit seed and shapes them into ranges,
 * fractions and weighted picks. Seed spreads the seed over four state words, NextU64 steps them,
 * and every other draw goes through NextU64, so the order and number of calls decide what comes
 * next. One generator is shared by the process and reseeds itself at each process reset.
 */
#include "engine/core/random.h"

#include "engine/core/process_reset.h"

namespace engine {
namespace {
uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
// k must lie in 1 to 63, since a shift by 64 is undefined.
uint64_t Rotl(uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}
}  // namespace

void Random::Seed(uint64_t seed) {
    uint64_t x = seed;
    // SplitMix advances x on each call, so the four words differ and even seed 0 cannot give the
    // all-zero state, from which xoshiro never leaves.
    for (auto& s : s_)
        s = SplitMix(x);
}

// xoshiro256**
uint64_t Random::NextU64() {
    const uint64_t result = Rotl(s_[1] * 5, 7) * 9;
    const uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 45);
    return result;
}

int Random::Range(int lo, int hi) {
    if (hi <= lo) return lo;
    // Widened first because hi - lo can overflow an int.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - static_cast<int64_t>(lo));
    // Rejection keeps the draw unbiased.
    uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t r;
    do {
        r = NextU64();
    } while (r >= limit);
    return static_cast<int>(static_cast<int64_t>(lo) + static_cast<int64_t>(r % span));
}

double Random::NextDouble() {
    return static_cast<double>(NextU64() >> 11) * (1.0 / 9007199254740992.0);
}

float Random::Value() {
    // 24 bits over 2^24 - 1 so that both 0 and 1 can come out.
    return static_cast<float>(NextU64() >> 40) / 16777215.0f;
}

float Random::Range(float lo, float hi) {
    return lo + (hi - lo) * Value();
}

int Random::PickWeighted(const std::vector<int>& weights) {
    int64_t total = 0;
    for (int w : weights)
        if (w > 0) total += w;
    if (total <= 0) return -1;
    // For weights {2, 0, 3} a draw of 0.5 gives r = 2; index 0 takes off 2, index 1 is skipped,
    // and 0 < 3 picks index 2.
    int64_t r = static_cast<int64_t>(NextDouble() * static_cast<double>(total));
    for (size_t i = 0; i < weights.size(); ++i) {
        if (weights[i] <= 0) continue;
        if (r < weights[i]) return static_cast<int>(i);
        r -= weights[i];
    }
    return static_cast<int>(weights.size()) - 1;
}

namespace {
// Always there: the game keeps pointers to the generator and draws through them, so no first use
// would add the reset again.
void PutBackAtProcessReset(Random& random) {
    // ResetProcess has already swapped its list out, so adding again here waits for the next
    // reset.
    AtProcessReset([&random] {
        random.Seed(kGlobalRandomFirstSeed);
        PutBackAtProcessReset(random);
    });
}
}  // namespace

Random& GlobalRandom() {
    static Random& random = []() -> Random& {
        static Random first(kGlobalRandomFirstSeed);
        PutBackAtProcessReset(first);
        return first;
    }();
    return random;
}

}  // namespace engine
