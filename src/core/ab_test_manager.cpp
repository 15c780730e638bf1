/*
 * Assigns this install a group per named test and keeps it across runs. SetWithWeights takes the
 * group from the archive if it still fits the weights, otherwise draws and saves one, and mirrors
 * it in functions, where Get and abtValue look it up. It must therefore run before them in each
 * process.
 */
#include "core/ab_test_manager.h"

#include "core/archive.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/process_reset.h"
#include "engine/core/random.h"
#include "engine/services/device.h"

namespace {

// Groups and sources live for the process; the first use of any of them adds their reset.
void ArmReset() {
    static engine::ProcessResetOnce once;
    once.Arm([] { ABTestManager::ResetForTests(); });
}

ABTestManager::RandomSource& Random() {
    ArmReset();
    static ABTestManager::RandomSource source;
    return source;
}

ABTestManager::VersionSource& Version() {
    ArmReset();
    static ABTestManager::VersionSource source;
    return source;
}

bool& WarnedNoDevice() {
    ArmReset();
    static bool warned = false;
    return warned;
}

std::string DeviceVersion() {
    engine::Engine* current = engine::Engine::Current();
    if (const engine::Device* device = current ? engine::Device::Of(*current) : nullptr)
        return device->appVersion();
    if (!WarnedNoDevice()) LOG_ERROR("abtest") << "no device attached; the app version reads as empty";
    WarnedNoDevice() = true;
    return {};
}

}  // namespace

void ABTestManager::SetRandomSource(RandomSource source) {
    Random() = std::move(source);
}

void ABTestManager::SetVersionSource(VersionSource source) {
    Version() = std::move(source);
}

std::string ABTestManager::autoName() {
    return "v" + (Version() ? Version()() : DeviceVersion());
}

void ABTestManager::SetWithWeights(const std::string& name, const std::vector<int>& weights) {
    // functions is touched here directly, not through an accessor that arms the reset, so it is
    // armed by hand.
    ArmReset();
    const std::string key = "abtest_" + name;
    const int count = static_cast<int>(weights.size());
    if (Archive::HasKey(key)) {
        const int stored = Archive::GetInt(key);
        functions[name] = stored;
        // A negative group is as foreign to the weights as one beyond them ("v1.0.0.-1" otherwise).
        if (stored >= 0 && stored < count) return;
        LOG_WARN("abtest") << "the stored " << key << " group " << stored << " is outside the " << count
                           << " weights; drawing again";
    }
    int sum = 0;
    for (int w : weights) {
        if (w < 0) LOG_ERROR("abtest") << "negative weight " << w << " in test '" << name << "' counts as 0";
        sum += w > 0 ? w : 0;
    }
    // Weights that sum to 0 leave nothing to draw from: no index qualifies, so the group is the count.
    int group = count;
    if (sum > 0) {
        // The draw must lie in 0 to sum - 1. With weights 50, 0, 50 the sum is 100: 49 gives group
        // 0, 50 gives group 2, and the zero weight is never picked. A source that returned sum or
        // more would leave the group at count.
        const int r = Random() ? Random()(0, sum) : engine::GlobalRandom().Range(0, sum);
        int running = 0;
        for (int i = 0; i < count; ++i) {
            running += weights[i] > 0 ? weights[i] : 0;
            if (r < running) {
                group = i;
                break;
            }
        }
    }
    functions[name] = group;
    // A saved group equal to count fails the range check above, so the next call draws again.
    Archive::SetInt(key, group);
    Archive::Save();
}

// An unknown test reads as 0, the same as a real group 0.
int ABTestManager::Get(const std::string& name) {
    auto it = functions.find(name);
    return it == functions.end() ? 0 : it->second;
}

std::string ABTestManager::abtValue() {
    const std::string name = autoName();
    return name + "." + std::to_string(Get(name));
}

// Clears memory only; groups already saved in the archive stay.
void ABTestManager::ResetForTests() {
    functions.clear();
    Random() = nullptr;
    Version() = nullptr;
    WarnedNoDevice() = false;
}
