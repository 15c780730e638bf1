#pragma once
// The result popups on the packaged layouts and tables: the UI kit's headless engine with the player
// state on an in-memory store, a fixed local clock, remote values set by the test, the currency bar
// and the real application object (its desktop bridge logs the store page and the in-app rating).
#include <map>
#include <string>

#include "app/game_application.h"
#include "data/state/local_clock.h"
#include "data/state/time_base.h"
#include "engine/services/device.h"
#include "engine/services/service_settings.h"
#include "support/game_kit_fixture.h"

namespace resultstest {

class Clock : public LocalClock {
public:
    int64_t ticks = time_base::TicksOf(2026, 5, 4, 18, 0, 0);
    int64_t NowTicks() const override { return ticks; }
    void NextDay() { ticks += time_base::kTicksPerDay; }
};

class Platform : public GamePlatform {
public:
    std::map<std::string, bool, std::less<>> bools;
    std::map<std::string, int, std::less<>> ints;
    std::string channelName = "android_googleplay";
    bool GetRemoteBool(std::string_view key, bool d) const override {
        auto it = bools.find(key);
        return it == bools.end() ? d : it->second;
    }
    int GetRemoteInt(std::string_view key, int d) const override {
        auto it = ints.find(key);
        return it == ints.end() ? d : it->second;
    }
    std::string channel() const override { return channelName; }
};

class ResultsTest : public uikittest::GameKitTest {
protected:
    Clock clock;
    Platform remote;
    TokenBox* bar = nullptr;

    void SetUp() override {
        GameKitTest::SetUp();
        engine.AddSubsystem<engine::KeyValueStore>();
        engine::ServiceSettings settings;
        settings.appVersion = "1.0.0";
        engine.AddSubsystem<engine::Device>(engine, engine.AddSubsystem<engine::ServiceSettings>(settings));
        Archive::archiveInterface = &archive;
        ABTestManager::SetVersionSource([] { return std::string("1.0.0"); });
        GameManager::SetServices({&archive.kv, &clock, &engine, &remote, nullptr, nullptr});
        GameManager::Init();
        ASSERT_TRUE(GameManager::initialized());
        bar = TokenBox::Create(canvas);
        Frames(1);
    }
    void TearDown() override {
        GameApplication::ResetForTests();
        GameKitTest::TearDown();
    }
    void Tap(engine::Node* n) {
        ASSERT_NE(n, nullptr);
        const engine::Vec2 at = Center(n);
        Press(at);
        Release(at);
    }
    size_t AppLines(const std::string& message) const {
        size_t n = 0;
        for (const auto& r : log.records())
            n += r.tag == "app" && r.message == message;
        return n;
    }
};

}  // namespace resultstest
