#pragma once
// The garage's panels on the packaged layouts and tables: the UI kit's headless engine with the player
// state on a store file (so a test reads what was saved by opening the file again), remote values and
// a rewarded-ad bridge whose answers the test gives when it likes, and the currency reports in order.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/game_application.h"
#include "data/state/game_manager.h"
#include "data/state/game_reports.h"
#include "data/state/shop_manager.h"
#include "data/state/theme_manager.h"
#include "engine/services/key_value_store.h"
#include "support/file_archive.h"
#include "support/game_kit_fixture.h"
#include "support/temp_dir.h"

namespace garagetest {

// Rewarded ads always on offer; each request waits for the test's Answer.
class AdBridge : public GameApplication {
public:
    std::vector<std::string> requested;
    std::vector<RewardCompleted> pending;
    bool IsIncentivizedAdAvailable() override { return true; }
    using GameApplication::ShowIncentivizedAdForTag;
    void ShowIncentivizedAdForTag(const std::string& tag, RewardCompleted completed) override {
        requested.push_back(tag);
        pending.push_back(std::move(completed));
    }
    // The oldest waiting ad ends; false when none waits.
    bool Answer(bool earned) {
        if (pending.empty()) return false;
        RewardCompleted done = std::move(pending.front());
        pending.erase(pending.begin());
        done(earned);
        return true;
    }
};

class Remote : public GamePlatform {
public:
    std::map<std::string, int, std::less<>> ints;
    int GetRemoteInt(std::string_view key, int d) const override {
        auto it = ints.find(key);
        return it == ints.end() ? d : it->second;
    }
    std::string channel() const override { return "android_googleplay"; }
};

// "cost diamond shop_buy_weapon 100 0" and "get diamond reward_gem_airdrop 60 90".
class Reports : public GameReports {
public:
    std::vector<std::string> lines;
    void TrackGetCoins(std::string_view kind, std::string_view method, int count, int left) override {
        lines.push_back("get " + std::string(kind) + " " + std::string(method) + " " + std::to_string(count) +
                        " " + std::to_string(left));
    }
    void TrackCostCoins(std::string_view kind, std::string_view method, int count, int left) override {
        lines.push_back("cost " + std::string(kind) + " " + std::string(method) + " " +
                        std::to_string(count) + " " + std::to_string(left));
    }
};

using testsupport::FileArchive;

class GarageTest : public uikittest::GameKitTest {
protected:
    testsupport::TempDir dir;
    std::unique_ptr<engine::KeyValueStore> kv;
    FileArchive fileArchive;
    Remote remote;
    Reports reports;
    AdBridge* ads = nullptr;
    ShopManager* shop = nullptr;

    void SetUp() override {
        GameKitTest::SetUp();
        kv = std::make_unique<engine::KeyValueStore>(dir / "keyvalue.db");
        fileArchive.kv = kv.get();
        ads = engine.CreateNode()->AddComponent<AdBridge>();
        Archive::archiveInterface = &fileArchive;
        ABTestManager::SetVersionSource([] { return std::string("1.0.0"); });
        pinnedClock.Follow(engine);
        GameManager::SetServices({kv.get(), &pinnedClock, &engine, &remote, &reports, nullptr});
        GameManager::Init();
        ASSERT_TRUE(GameManager::initialized());
        shop = ShopManager::Instance();
        ASSERT_NE(shop, nullptr);
        // Guides done: the finger hints have tests of their own.
        GameManager::SetGuideFirstUse(false);
        GameManager::SetGuideFirstBuy(false);
        Frames(1);
    }
    void TearDown() override {
        GameApplication::ResetForTests();
        GameKitTest::TearDown();
        kv.reset();
    }

    // What the store file holds now, as a new run would read it.
    std::unique_ptr<engine::KeyValueStore> Reopened() const {
        return std::make_unique<engine::KeyValueStore>(dir / "keyvalue.db");
    }
    void SetLevelsFinished(int n) { ThemeManager::Instance()->playTimes = n; }
    ShopDataWeapon* Weapon(const std::string& key) { return shop->weaponDic.at(key); }
    ShopDataMotorcycle* Motor(const std::string& key) { return shop->motorcycleDic.at(key); }

    void Tap(engine::Node* n) {
        ASSERT_NE(n, nullptr);
        ASSERT_TRUE(n->activeInHierarchy()) << n->name() << " is hidden";
        const engine::Vec2 at = Center(n);
        Press(at);
        Release(at);
    }
};

}  // namespace garagetest
