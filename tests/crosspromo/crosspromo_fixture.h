#pragma once
// An engine with its services in a data folder of its own, a cross-promotion server on loopback and
// the manager with its headers and device information filled as Setup will fill them. Restart()
// starts a new engine on the same data folder, as the next run of the game.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>

#include "crosspromo/more_game_group.h"
#include "crosspromo/more_game_manager.h"
#include "engine/core/engine.h"
#include "engine/core/process_reset.h"
#include "engine/core/worker.h"
#include "engine/services/http_client.h"
#include "engine/services/key_value_store.h"
#include "engine/services/services.h"
#include "engine/video/video_decoder.h"
#include "engine/video/video_player.h"
#include "support/ad_record_builder.h"
#include "support/await_answers.h"
#include "support/cross_promo_server.h"
#include "support/engine_fixture.h"
#include "support/temp_dir.h"

namespace crosspromotest {

constexpr const char* kApiKey = "0123456789abcdefghij0123456789ABCDEFGHIJ";

class CrossPromo : public ::testing::Test {
public:
    testsupport::TempDir dir;
    testsupport::CrossPromoServer server;
    std::unique_ptr<engine::Engine> engine;
    MoreGameManager* manager = nullptr;

    void SetUp() override {
        engine::ResetProcess();
        // The views' videos keep pace with the stepped clock, the first of the process too.
        engine::VideoPlayer::defaultWaitForDecoder = true;
        ASSERT_TRUE(engine::VideoDecoder::LoadLibraries());
        ASSERT_TRUE(server.Start());
        Restart(server.BaseUrl());
    }
    void TearDown() override {
        server.Release();
        engine.reset();
        engine::ResetProcess();
        server.Stop();
    }

    std::filesystem::path dataDir() const { return dir / "data"; }

    void Restart(const std::string& api) {
        engine.reset();
        MoreGameManager::ResetForTests();
        engine = std::make_unique<engine::Engine>();
        engine::ServiceSettings settings;
        settings.dataDir = dataDir();
        settings.crossPromoApi = api;
        engine::AddServices(*engine, settings);
        manager = MoreGameManager::Instance();
        manager->httpHeader = {{"Content-Type", "application/json"},
                               {"bundleId", "org.motocombat.game"},
                               {"version", "v5.0.2"},
                               {"apiKey", kApiKey}};
        *manager->deviceInfo = {{"os", "linux"}, {"model", "desk"}};
    }
    void Restart() { Restart(server.BaseUrl()); }

    testsupport::AdRecordBuilder Record(int64_t siteId = 11, int64_t adId = 101) const {
        return testsupport::AdRecordBuilder(server.MediaUrl(""), siteId, adId);
    }
    // A site as the launch reply makes it: Waiting, fetched from the next frame on.
    MoreGameGroup* Site(const std::string& site) {
        MoreGameGroup* group = manager->AddGroup(site);
        if (group) group->Init(site);
        return group;
    }

    engine::HttpClient& http() { return *engine::HttpClient::Of(*engine); }
    engine::KeyValueStore& store() { return *engine::KeyValueStore::Of(*engine); }
    double now() const { return engine->time().time(); }

    // The ads' pictures decode on the engine's worker: every frame waits for it first, so they show on
    // the frame after they were asked for, however busy the machine.
    void AwaitWorker() {
        if (auto* worker = engine->GetSubsystem<engine::Worker>())
            if (!worker->WaitUntilIdle(10000)) ADD_FAILURE() << "the worker is still busy after 10 s";
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            AwaitWorker();
            engine->Step(testsupport::kFrame);
        }
    }
    void Seconds(double seconds) { Frames(static_cast<int>(seconds / testsupport::kFrame + 0.5)); }
    // Steps frames, waiting on the sockets in between (never sleeping), until the condition holds.
    bool Pump(const std::function<bool()>& until, int maxFrames = 5000) {
        for (int i = 0; i < maxFrames && !until(); ++i) {
            AwaitWorker();
            testsupport::AwaitAnswers(http(),
                                      [this] { return static_cast<size_t>(server.loopback().holding()); });
            engine->Step(testsupport::kFrame);
        }
        return until();
    }
    bool PumpUntil(MoreGameGroup* group, MoreGameState state) {
        if (!group) {
            ADD_FAILURE() << "no group to wait for";
            return false;
        }
        return Pump([&] { return group->state() == state; });
    }

    // The cache entry as stored; an empty object when there is none.
    nlohmann::ordered_json Cache() {
        const std::string text = store().GetString(manager->mBufferLocalPrefsKey, "");
        return text.empty() ? nlohmann::ordered_json::object() : nlohmann::ordered_json::parse(text);
    }
};

}  // namespace crosspromotest
