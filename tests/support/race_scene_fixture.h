#pragma once
// The race scene on the start-up road, for the race and panel tests: the game started as main starts it
// (headless, stepped clock, SQLite store in a temporary data folder, recording bridge), driven to
// "GameScene" and from there reloaded in any mode. Pointer helpers tap and drag through the engine's
// input as a finger would. RaceSceneShot draws the same run with OpenGL in the test's hidden window
// (on Xvfb when there is a display) and writes what the player sees as PNG.
//
// Extend this fixture for a new need rather than copying it.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/startup_fixture.h"
#include "engine/core/engine.h"
#include "engine/core/mathx.h"
#include "engine/core/node.h"
#include "engine/input/input.h"
#include "engine/platform/screenshot.h"
#include "engine/platform/window.h"
#include "engine/render/gl/gl_backend.h"
#include "engine/render/render_system.h"
#include "engine/resources/resources.h"
#include "engine/resources/texture.h"
#include "garage/trial_panel.h"
#include "race/game_scene.h"
#include "support/gl_window.h"
#include "support/recording_bridge.h"
#include "ui/panel_stand_in.h"

class MotorcycleAI;

namespace engine {
class KeyValueStore;
}  // namespace engine

namespace racetest {

// A trial offer that the player declines on its first frame: for the tests of what follows the home
// page, whose later levels offer a loan before the racer is built.
class DecliningTrialPanel : public TrialPanel {
protected:
    void Start() override { Completed(true); }
};
// While it lives, every trial offer is declined at once and the racer rides own gear.
struct NoTrialOffers {
    static TrialPanel* Declining(engine::Node* parent) {
        engine::Node* n = panel_stand_in::MakeNode("DecliningTrial", parent);
        return n ? n->AddComponent<DecliningTrialPanel>() : nullptr;
    }
    decltype(MotorTrialPanel::factory.Scoped(nullptr)) motor = MotorTrialPanel::factory.Scoped(&Declining);
    decltype(WeaponTrialPanel::factory.Scoped(nullptr)) weapon = WeaponTrialPanel::factory.Scoped(&Declining);
};

class RaceSceneTest : public startuptest::StartupTest {
protected:
    void SetUp() override;
    // A new process's scene statics (the process reset put them back), except that the task list
    // counts as shown already this process, so a later level's home page does not open it over the
    // road (the home page's tests set it).
    static void ResetSceneStatics();

    // Remote values (JSON) the game API answers at start-up; empty: the run has no game API.
    std::string remoteValues;

    // The first "GameScene" of the start-up road; none when it never comes.
    GameScene* Reach(const std::string& appTag = "plindo");
    // The scene entered again in a mode, as the panels enter it; none when no new scene comes up.
    GameScene* EnterMode(GameScene::SceneMode mode);
    // Whatever `ask` does, then the next "GameScene" to come up.
    GameScene* AwaitReload(const std::function<void()>& ask);

    void Frames(int n);
    void PressAndRelease(engine::Key key);
    // The middle of a UI node on the screen, in the input's pixels.
    engine::Vec2 Center(engine::Node* n);
    // Screen pixels, y up from the bottom as the input reports them.
    void Tap(engine::Vec2 at);
    void Drag(engine::Vec2 from, engine::Vec2 to, int steps = 10);

    // The middle of a UI node in screen pixels, where a finger taps it.
    static engine::Vec2 CenterOf(engine::Node* n);
    // Taps the scene's node of that name; false when there is none.
    bool TapNode(const std::string& name);

    // The campaign's level of that key after playTimes levels, entered in mode (the mode's own level
    // when the key is none); none when no new scene comes up.
    GameScene* EnterLevel(const char* level, GameScene::SceneMode mode, int playTimes = 4);
    // The press in the free area above the rider that starts the race.
    void StartRace();
    // The line the panels toast when no video is there, slid in.
    void Toast();
    // The rival nearest ahead of the player's racer that a hit would not wreck, hit for one HP with its
    // damage number up; none when there is none.
    static MotorcycleAI* HitTheRivalAhead(GameScene* scene);
    // Rides on until bullet time over a ramp; false when it never comes.
    bool UntilBulletTime(GameScene* scene, int frames = 3600);

    size_t ErrorCount() const;
    std::string Errors() const;
};

// The race scene for the panels it opens: the application object is the recording bridge of
// tests/support (ads answer as the test scripts them, the analytics are recorded), the game API lets
// every interstitial and native card of the end of a race play at once, taps go to a panel's nodes
// by name, and the store can be read back from its file once the run is over.
class PanelApp : public testsupport::RecordingBridgeOf<startuptest::RoadApp> {
public:
    // The edition is the one the run stored.
    PanelApp() {
        channelValue.reset();
        appTagValue.reset();
    }
};

class PanelSceneTest : public RaceSceneTest {
protected:
    PanelApp* bridge = nullptr;
    // The later levels' loan offers are declined at once unless a test resets this to meet them.
    std::optional<NoTrialOffers> noTrials{std::in_place};
    // The bridge's ad calls and events, in order.
    std::vector<std::string> calls;

    void SetUp() override;
    void TearDown() override;
    startuptest::RoadApp* MakeApp(engine::Node* node) override;

    // No cooldown and no levels to finish for the placements of the end of a race, in every A/B group.
    static std::string OpenPacing();
    // The first "GameScene", then the scene again in that mode when it is another.
    GameScene* ReachMode(GameScene::SceneMode mode, const std::string& appTag = "en_gp");
    // Unscaled time: the end-of-race panels run while the race's time scale is 0.
    void Unscaled(double seconds);
    engine::Node* PopupLayer() const;
    // The live panel of that class on the popup layer.
    template <class T>
    T* Opened() const {
        engine::Node* layer = PopupLayer();
        for (size_t i = 0; layer && i < layer->childCount(); ++i)
            if (T* panel = layer->child(i)->GetComponent<T>())
                if (!panel->isBeingDestroyed()) return panel;
        return nullptr;
    }
    // Taps the node of that name on the popup layer.
    void TapPanel(const char* name);
    // The run ends (as the app is closed) and its store file is opened anew.
    std::unique_ptr<engine::KeyValueStore> ReopenStore();
    // The sent events of those names, in order.
    std::vector<std::string> Sent(std::initializer_list<const char*> names) const;
};

// Drawn with OpenGL: Base is RaceSceneTest or a fixture built on it.
template <class Base>
class RaceSceneShotOf : public Base {
protected:
    static constexpr int kW = 540, kH = 960;
    static inline engine::Window* window = nullptr;
    static inline std::string why;

    static void SetUpTestSuite() {
        window = testsupport::SharedGlWindow(kW, kH, testsupport::GlSurface::DisplayFirst, why);
    }
    void SetUp() override {
        if (!window) GTEST_SKIP() << "no OpenGL 3.3 context can be made here (" << why << ")";
        Base::SetUp();
        const engine::Vec2 size = window->drawableSize();
        this->screenWidth = int(size.x);
        this->screenHeight = int(size.y);
        this->renderBackend = [this](engine::Resources& res) {
            std::string error;
            auto backend = engine::MakeGlBackend(
                error, [&res](const std::string& path) { return res.Load<engine::Texture>(path); });
            if (!backend) {
                backendError = error;
                return backend;
            }
            return std::unique_ptr<engine::RenderBackend>(
                std::make_unique<testsupport::DrawOnAsk>(std::move(backend)));
        };
    }

    // The frame as drawn now, written to $variable (or the fallback name in the working folder; there
    // only, without a variable).
    std::shared_ptr<engine::Texture> Shoot(const char* variable, const std::string& fallback) {
        auto shot = testsupport::DrawAndRead(*this->engine);
        if (!shot) return nullptr;
        testsupport::SaveShot(*shot, testsupport::ShotOut(variable, fallback));
        return shot;
    }

    std::string backendError;
};
using RaceSceneShot = RaceSceneShotOf<RaceSceneTest>;

}  // namespace racetest
