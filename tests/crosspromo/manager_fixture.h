#pragma once
// The cross-promotion fixture with a manager that Setup has yet to set up, recorders on the three
// platform callbacks and the URL opener, and every protocol request as the manager hands it to the
// web client.
#include <climits>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "crosspromo/crosspromo_fixture.h"
#include "crosspromo/more_game_view.h"
#include "engine/services/device.h"

namespace crosspromotest {

constexpr const char* kAppLaunch = "/api/sdk/v5/appLaunch";
constexpr const char* kDeviceInfo = R"({"os":"linux","model":"desk"})";

class ManagerTest : public CrossPromo {
public:
    std::vector<engine::HttpRequest> sent;
    std::vector<std::string> opened, storePages, installs;
    std::vector<bool> fullScreen;

    void SetUp() override {
        CrossPromo::SetUp();
        Unset();
    }
    void Restart(const std::string& api) {
        CrossPromo::Restart(api);
        Unset();
    }
    void Restart() { Restart(server.BaseUrl()); }

    void Setup(const std::string& key = kApiKey, const std::string& device = kDeviceInfo) {
        manager->Setup(
            key, device, nullptr, [this](const std::string& id) { storePages.push_back(id); },
            [this](const std::string& path) { installs.push_back(path); },
            [this](bool shown) { fullScreen.push_back(shown); });
    }

    // The launch requests the manager handed out, and whether the last one has ended.
    size_t LaunchesSent() const {
        size_t n = 0;
        for (const auto& r : sent)
            if (r.url.ends_with(kAppLaunch)) ++n;
        return n;
    }
    bool Idle() { return http().pendingCount() == 0 && !manager->IsInvoking(); }

    // A group that is ready to show, made by hand (no fetch).
    MoreGameGroup* ReadyGroup(const std::string& site, MoreGameFormat format,
                              MoreGameTargetType target = MoreGameTargetType::Url) {
        MoreGameGroup* group = manager->AddGroup(site);
        group->mSiteName = site;
        group->adFormat = format;
        group->targetType = target;
        group->siteId = 7;
        group->material.adId = 70;
        group->mState = MoreGameState::Completed;
        return group;
    }

    // Delays from scheduling to running of `count` launch retries, on the game clock.
    std::vector<double> LaunchRetryDelays(size_t count) {
        std::vector<double> scheduled, fired;
        manager->RegisterMethod("OnLaunch", [this, &fired] {
            fired.push_back(now());
            manager->OnLaunch();
        });
        bool was = false;
        Pump(
            [&] {
                const bool is = manager->IsInvoking("OnLaunch");
                if (is && !was) scheduled.push_back(now());
                was = is;
                return fired.size() >= count;
            },
            20000);
        std::vector<double> delays;
        for (size_t i = 0; i < fired.size() && i < scheduled.size(); ++i)
            delays.push_back(fired[i] - scheduled[i]);
        return delays;
    }

private:
    // The base fixture fills what Setup fills; here Setup does it.
    void Unset() {
        manager->httpHeader.clear();
        *manager->deviceInfo = MoreGameJson::object();
        manager->requestObserver = [this](const engine::HttpRequest& r) { sent.push_back(r); };
        engine::Device::Of(*engine)->SetUrlOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
};

}  // namespace crosspromotest
