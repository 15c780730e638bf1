#pragma once
// The managers of the player's state over small gear, campaign and challenge tables: the state
// fixture's fixed clock, seeded random source and in-memory store, with a bridge that has a channel
// and records the values handed to the native side.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "data/state/state_fixture.h"

namespace statetest {

class BridgePlatform : public FakePlatform {
public:
    std::string channelName = "none";
    std::map<std::string, std::string> native;

    std::string channel() const override { return channelName; }
    void SetKeyValue2NativeCode(const std::string& key, const std::string& value) override {
        native[key] = value;
    }
};

// A row of table T with the named cells set and every other cell empty.
template <class T>
std::string Named(const std::string& key, const std::map<std::string, std::string>& cells) {
    const auto columns = T::Columns();
    std::vector<std::string> all(columns.size() + 1);
    all[0] = key;
    for (const auto& [name, text] : cells) {
        size_t at = 0;
        while (at < columns.size() && columns[at].info.name != name)
            ++at;
        EXPECT_LT(at, columns.size()) << T::kName << " has no column " << name;
        if (at < columns.size()) all[at + 1] = text;
    }
    return Cells(all);
}

// Vehicles m1..m5 and weapons w1..w4 in shop order (each with five upgrade levels costing 100 coins
// times the level), the trial weapons w2, wt (not in the shop) and w3:
//   m1, w1  free                      m2, w2  100 gems or 3 ads
//   m3      200 gems or 5 ads         w4      4 ads only
//   m4, w3  event only (50 gems or 2 ads, 40 gems or 1 ad)
//   m5      300 gems, 10 levels to unlock
// The campaign by channel: Android inland ta, tb, tc (5, 10 and 5 levels), Android oversea the same,
// iOS oversea tc, ta, iOS inland tc; ta has fog 255/128/0 and a skybox material, tb a missing one.
// The challenge theme tch has nine levels. Main row "empty" plays themes and a challenge with no level.
class ManagerTest : public StateTest {
protected:
    BridgePlatform bridge;

    void SetUp() override;
    void TearDown() override;
    // Services pointed at this fixture with the bridge above, then GameManager::Init.
    void Init();
    // A new process on the same store and content, then Init.
    void Relaunch();
    // Error lines logged under this tag.
    size_t Errors(std::string_view tag) const;
};

}  // namespace statetest
