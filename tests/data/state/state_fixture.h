#pragma once
// GameManager on a fixed local clock, an in-memory store, a recording platform and report sink, and
// a content folder with small tables: everything back at the start of a run before and after each test.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/i_archive.h"
#include "data/state/game_manager.h"
#include "data/state/game_platform.h"
#include "data/state/game_reports.h"
#include "data/state/local_clock.h"
#include "data/state/time_base.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/services/key_value_store.h"
#include "support/engine_fixture.h"
#include "support/table_text.h"

namespace statetest {

class FixedClock : public LocalClock {
public:
    int64_t ticks = time_base::TicksOf(2026, 3, 14, 12, 0, 0);
    int64_t NowTicks() const override { return ticks; }
    void Set(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
        ticks = time_base::TicksOf(year, month, day, hour, minute, second);
    }
    void Advance(int64_t seconds) { ticks += seconds * time_base::kTicksPerSecond; }
};

class FakePlatform : public GamePlatform {
public:
    std::map<std::string, bool, std::less<>> bools;
    std::map<std::string, int, std::less<>> ints;
    std::map<std::string, std::string, std::less<>> strings;
    bool removeCharacters = false;
    std::string mainKey;
    std::vector<std::string> tips;

    bool GetRemoteBool(std::string_view key, bool d) const override;
    int GetRemoteInt(std::string_view key, int d) const override;
    std::string GetRemoteString(std::string_view key, std::string d) const override;
    bool removeGameCharacters() const override { return removeCharacters; }
    std::string mainTemplateKey() const override { return mainKey; }
    void ShowTip(const std::string& text) override { tips.push_back(text); }
};

// Each report as one line: "get coin reward 10 110", "cost diamond shop 100 -70", "guide 3 buystick",
// "click 15 copyQQ".
class RecordingReports : public GameReports {
public:
    std::vector<std::string> lines;
    void TrackGetCoins(std::string_view kind, std::string_view method, int count, int left) override;
    void TrackCostCoins(std::string_view kind, std::string_view method, int count, int left) override;
    void TrackGuide(int id, std::string_view name) override;
    void TrackClickButton(int id, std::string_view name) override;
};

// The framework's Archive over the fixture's store, as it is over the engine's store in the game.
class StoreArchive : public IArchive {
public:
    explicit StoreArchive(std::unique_ptr<engine::KeyValueStore>& kv) : kv_(kv) {}
    int GetInt(std::string_view key) override { return kv_->GetInt(key, 0); }
    bool GetBool(std::string_view key, bool d) override {
        return kv_->HasKey(key) ? kv_->GetInt(key) == 1 : d;
    }
    void SetInt(std::string_view key, int value) override { kv_->SetInt(key, value); }
    void SetBool(std::string_view key, bool value) override { kv_->SetInt(key, value ? 1 : 0); }
    bool HasKey(std::string_view key) override { return kv_->HasKey(key); }
    void Save() override { kv_->Save(); }

private:
    std::unique_ptr<engine::KeyValueStore>& kv_;
};

class StateTest : public testsupport::EngineTest {
protected:
    engine::LogCapture log;
    std::filesystem::path dir;
    FixedClock clock;
    FakePlatform platform;
    RecordingReports reports;
    engine::Random random{16};
    std::unique_ptr<engine::KeyValueStore> kv = std::make_unique<engine::KeyValueStore>();
    StoreArchive archive{kv};

    void SetUp() override;
    void TearDown() override;

    // Writes the text resource `name` into the content folder.
    void Put(std::string_view name, std::string_view text);
    // Main rows "1001" and "1005" (constant "c1", New-Year "n1"), constants (60 gems, 500 coins, 20 coins
    // per defeated rival, sensitivity 1..3), the New-Year row (3 attempts, 3600 s), five sign-in rows
    // and a few texts.
    void PutTables();
    // Services pointed at this fixture (the A/B groups of app version "1.4.2"), then GameManager::Init.
    void Init();
    // A new process: statics and tables gone, the same store and content.
    void Restart();
    // The engine's own store and a device of app version "2.0.1", with the framework's Archive and A/B
    // groups back on them, as in the game.
    engine::KeyValueStore& OnTheEngine();
};

using testsupport::Cells;
using testsupport::Row;
using testsupport::Rows;

}  // namespace statetest
