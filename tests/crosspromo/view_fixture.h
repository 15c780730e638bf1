#pragma once
// The cross-promotion fixture with what the views need: the packaged layouts (behind a content root
// of the test's own, which may shadow them), the UI on a portrait screen with the scene's "Canvas",
// the null renderer, recorders on the platform callbacks and the URL opener, and groups made ready
// from records whose media files the test writes as small generated pictures.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/resources_manager.h"
#include "crosspromo/crosspromo_fixture.h"
#include "crosspromo/more_game_view.h"
#include "crosspromo/more_game_view_native.h"
#include "crosspromo/more_game_view_splash.h"
#include "data/state/game_manager.h"
#include "data/tables/config_manager.h"
#include "engine/audio/audio_system.h"
#include "engine/engine_components.h"
#include "engine/input/input.h"
#include "engine/platform/screenshot.h"
#include "engine/render/render_system.h"
#include "engine/resources/resources.h"
#include "engine/resources/texture.h"
#include "engine/services/device.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "support/temp_content.h"
#include "ui/ui_kit_components.h"

namespace crosspromotest {

class ViewTest : public CrossPromo {
public:
    testsupport::TempContent content;
    engine::Resources* res = nullptr;
    engine::UiSystem* ui = nullptr;
    engine::RenderSystem* rs = nullptr;
    engine::Node* canvas = nullptr;
    std::vector<std::string> opened;
    std::vector<bool> fullScreen;
    std::vector<std::string> events;

    void SetUp() override {
        CrossPromo::SetUp();
        AddUi();
    }
    // The text tables are read once per engine.
    static void ResetTexts() {
        ConfigManager::ResetForTests();
        ResourcesManager::ResetForTests();
        GameManager::ResetForTests();
    }

    void AddUi() {
        ResetTexts();
        const char* roots = std::getenv("MC_CONTENT_DIR");
        if (!roots || !*roots) roots = MC_CONTENT_DIR;
        std::vector<std::filesystem::path> list{content.root()};
        for (const auto& r : engine::Resources::SplitRoots(roots))
            list.push_back(r);
        res = &engine->AddSubsystem<engine::Resources>(*engine, list);
        engine::RegisterEngineComponents(*res);
        RegisterUiKitComponents(res->components());
        rs = &engine->AddSubsystem<engine::RenderSystem>(*engine);
        ui = &engine->AddSubsystem<engine::UiSystem>(*engine);
        ui->input().SetScreenSize(720, 1280);
        canvas = res->Instantiate("UI/Prefabs/Common/ScreenCanvas");
        ASSERT_NE(canvas, nullptr);
        manager->onShowFullScreenAds = [this](bool shown) { fullScreen.push_back(shown); };
        engine::Device::Of(*engine)->SetUrlOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        MoreGameView::onClosed.Subscribe([this](MoreGameGroup*) { events.push_back("onClosed"); }, this);
        Frames(1);
    }

    // A picture file of one colour where the group's record expects it.
    void Picture(const std::string& hash, int w, int h, engine::Color c = engine::Color(1, 0, 0, 1)) {
        std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
        for (size_t i = 0; i < px.size(); i += 4) {
            px[i] = uint8_t(c.r * 255);
            px[i + 1] = uint8_t(c.g * 255);
            px[i + 2] = uint8_t(c.b * 255);
            px[i + 3] = 255;
        }
        std::string error;
        ASSERT_TRUE(
            engine::SavePng(engine::Texture(w, h, std::move(px)), MediaPath(hash + ".png").string(), error))
            << error;
    }
    std::filesystem::path MediaPath(const std::string& file) const { return manager->MediaFolder() / file; }

    // A group of the site that is Completed with the record, its files already on disk.
    MoreGameGroup* Ready(const std::string& site, const testsupport::AdRecordBuilder& record) {
        MoreGameGroup* group = manager->AddGroup(site);
        EXPECT_NE(group, nullptr) << site;
        if (!group) return nullptr;
        group->Init(site, record);
        EXPECT_EQ(group->state(), MoreGameState::Completed) << site << ": a file of the record is missing";
        return group;
    }
    testsupport::AdRecordBuilder Splash(int creativeType, int64_t siteId = 21) const {
        auto r = Record(siteId, siteId * 10);
        r.Format("Splash").Set({"url"}, "https://games.example/" + std::to_string(siteId));
        if (creativeType) r.Set({"adFormatInfo", "creativeType"}, creativeType);
        return r;
    }

    size_t Reports(const std::string& what) { return server.RequestsTo("/api/sdk/v5/" + what).size(); }
    // Until the server has seen n reports of the kind (the loopback requests complete on later frames).
    bool ReportsReach(const std::string& what, size_t n) {
        return Pump([&] { return Reports(what) >= n; });
    }
    engine::Vec2 ScreenCentre(engine::Node* n) {
        engine::Vec3 c[4];
        engine::UiSystem::GetWorldCorners(n->GetComponent<engine::RectTransform>(), c);
        return engine::Vec2((c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f);
    }
    float listenerVolume() { return engine::AudioSystem::Of(*engine).listenerVolume(); }
};

}  // namespace crosspromotest
