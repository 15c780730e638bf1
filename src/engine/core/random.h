#pragma once
// Our own generator and distributions, so a seed replays the same run on every standard library.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class Random {
public:
    explicit Random(uint64_t seed = 0x9E3779B97F4A7C15ull) { Seed(seed); }

    void Seed(uint64_t seed);
    uint64_t NextU64();
    uint32_t NextU32() { return static_cast<uint32_t>(NextU64() >> 32); }

    // [lo, hi): lower bound included, upper bound excluded; lo when the range is empty.
    int Range(int lo, int hi);
    // [lo, hi], both bounds included; works with lo > hi too.
    float Range(float lo, float hi);
    // [0, 1], both ends included.
    float Value();
    // [0, 1), for picks that must never reach the end.
    double NextDouble();
    bool Chance(float probability) { return Value() < probability; }

    // Index into weights by their share of the total; -1 when no weight is positive.
    int PickWeighted(const std::vector<int>& weights);

    template <class T>
    const T* Pick(const std::vector<T>& items) {
        if (items.empty()) return nullptr;
        return &items[static_cast<size_t>(Range(0, static_cast<int>(items.size())))];
    }

private:
    uint64_t s_[4];
};

// The seed the process-wide generator starts a process with.
constexpr uint64_t kGlobalRandomFirstSeed = 1;
// The process-wide generator the game draws from; seeded by --seed. The process reset puts it back to
// kGlobalRandomFirstSeed, so a run started again in one process draws what a new process would.
Random& GlobalRandom();

}  // namespace engine
