#pragma once
// A/B groups: the player is drawn once per test into a group by weights, and keeps it through Archive
// under "abtest_" + test name. The default test is named after the app version, so every version draws
// anew. The group text ("v1.4.2.3") goes with analytics events and names the remote ad pacing keys.
#include <functional>
#include <map>
#include <string>
#include <vector>

class ABTestManager {
public:
    ABTestManager() = delete;

    // Test name -> group, filled by SetWithWeights.
    static inline std::map<std::string, int> functions;

    // A draw in [lo, hi); the default is the engine's global generator.
    using RandomSource = std::function<int(int lo, int hi)>;
    static void SetRandomSource(RandomSource source);
    // The app version text; the default is the current engine's Device::appVersion.
    using VersionSource = std::function<std::string()>;
    static void SetVersionSource(VersionSource source);

    // "v" + app version: the default test.
    static std::string autoName();
    // Keeps a stored group the weights still cover; otherwise draws one, stores it and saves.
    static void SetWithWeights(const std::string& name, const std::vector<int>& weights);
    static void SetWithWeights(const std::vector<int>& weights) { SetWithWeights(autoName(), weights); }
    // 0 before SetWithWeights ran for the test.
    static int Get(const std::string& name);
    static int Get() { return Get(autoName()); }
    // autoName + "." + the default test's group.
    static std::string abtValue();

    // No groups, the default random and version sources.
    static void ResetForTests();
};
