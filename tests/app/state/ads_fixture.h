#pragma once
// GameManager's ads and analytics against the recording bridge of tests/support, which here keeps each
// ad's completion for the test to fire; its calls, the toasts and the caller's callbacks go into one
// ordered log. The engine is stepped by hand, so its unscaled clock is the test's.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/application_platform.h"
#include "app/game_application.h"
#include "data/state/game_manager.h"
#include "data/state/state_fixture.h"
#include "support/installed_seams.h"
#include "support/recording_bridge.h"
#include "world/world_presentation.h"

namespace statetest {

using testsupport::RecordingBridge;

// Toasts into the same log as the bridge's calls.
class LoggingPlatform : public FakePlatform {
public:
    std::vector<std::string>* log = nullptr;
    void ShowTip(const std::string& text) override {
        FakePlatform::ShowTip(text);
        if (log) log->push_back("tip " + text);
    }
};

class AdsTest : public StateTest {
protected:
    // The game's platform on the application object, and the world's effects, as main installs them.
    testsupport::InstalledPlatform<ApplicationPlatform> installedPlatform;
    testsupport::InstalledPresentation<WorldPresentation> installedPresentation;
    LoggingPlatform remote;
    RecordingBridge* app = nullptr;
    // In call order: "click <tag>", "show <tag>", "end <tag> <result>" for ad events, the event name
    // for others, "token <event> <token>", the bridge's ad calls, "tip <text>" and "callback ...".
    std::vector<std::string> calls;

    void SetUp() override;
    void TearDown() override;
    // Services at this fixture, reports through the game's analytics, then Init; the log starts empty.
    void InitGame();
    // A new run of the game on the same store: statics gone, a new bridge, Init again.
    void RestartGame();
    // Unscaled seconds pass.
    void Wait(double seconds);
    // The remote value of a placement's key under the player's A/B value ("v1.4.2.2"), e.g.
    // ("reward_shield", "_maxTimes"); records built from then on use it.
    void SetRemote(std::string_view placement, std::string_view suffix, int value);
    std::string Key(std::string_view placement) const;

    std::function<void(bool)> RewardCallback();
    std::function<void()> InterstitialCallback();
    // Lines of the log from `from` on.
    std::vector<std::string> CallsFrom(size_t from) const;

private:
    void MakeBridge();
};

}  // namespace statetest
