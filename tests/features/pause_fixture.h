#pragma once
// The pause popup over a running race of the race scene: the panel scene test with a recorder of the
// haptic ticks a player feels (only while the vibration switch is on) and of the sound keys heard (only
// while sound effects are not muted), the race started and paused by taps as a player would.
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/services/key_value_store.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "features/pause_panel.h"
#include "features/setting_dashboard.h"
#include "race/drag_to_control_panel.h"
#include "race/game_scene.h"
#include "support/race_scene_fixture.h"
#include "support/ui_tap.h"
#include "ui/sample_sound2d.h"

namespace pausetest {

class FeltApp : public racetest::PanelApp {
public:
    std::vector<TapticImpactType> felt;
    void TapticImpact(TapticImpactType type) override {
        if (IsTapticImpactOpened() && type != TapticImpactType::None) felt.push_back(type);
        racetest::PanelApp::TapticImpact(type);
    }
};

class PauseTest : public racetest::PanelSceneTest {
protected:
    // A point of the race area with nothing of the home page over it.
    static constexpr engine::Vec2 kTouch{360.f, 700.f};

    FeltApp* felt = nullptr;
    std::vector<std::string> heard;

    void SetUp() override { PanelSceneTest::SetUp(); }
    void TearDown() override {
        SampleSound2D::OnKey2Audio = nullptr;
        felt = nullptr;
        PanelSceneTest::TearDown();
    }
    startuptest::RoadApp* MakeApp(engine::Node* node) override {
        felt = node->AddComponent<FeltApp>();
        bridge = felt;
        bridge->log = &calls;
        return bridge;
    }
    void RecordSounds() {
        auto played = SampleSound2D::OnKey2Audio;
        SampleSound2D::OnKey2Audio = [this, played](const std::string& key) {
            if (!SampleSound2D::IsSoundEffectMute()) heard.push_back(key);
            return played ? played(key) : std::nullopt;
        };
    }
    size_t Heard(const std::string& key) const { return size_t(std::count(heard.begin(), heard.end(), key)); }
    size_t Felt(ZPApplication::TapticImpactType type) const {
        return felt ? size_t(std::count(felt->felt.begin(), felt->felt.end(), type)) : 0;
    }
    float timeScale() const { return engine->time().timeScale(); }
    // Ends this run; the next RaceAndPause starts another on the same data folder.
    void Restart() {
        SampleSound2D::OnKey2Audio = nullptr;
        felt = nullptr;
        ReopenStore();
        ResetSceneStatics();
        heard.clear();
        log.Clear();
    }

    // A race under way in normal mode, then its pause button tapped once it has slid in; the panel once
    // its entrance has ended.
    PausePanel* RaceAndPause(const std::string& appTag = "en_gp",
                             const std::function<void(GameScene*)>& during = {}) {
        GameScene* scene = ReachMode(GameScene::SceneMode::normal, appTag);
        if (!scene) return nullptr;
        RecordSounds();
        Tap(kTouch);
        Unscaled(1.0);
        if (during) during(scene);
        if (!TapNode("pause")) return nullptr;
        Unscaled(0.6);
        return Opened<PausePanel>();
    }
    engine::Node* Named(engine::Node* root, const char* name) const {
        return testsupport::FindNamed(root, name);
    }
    // The tap target of a switch of the panel's block.
    engine::Node* SwitchBg(PausePanel* panel, const char* switchNode) {
        return Named(Named(panel->node(), switchNode), "switchBg");
    }
    SettingDashboard* Dashboard(PausePanel* panel) {
        engine::Node* n = Named(panel->node(), "SettingDashboard");
        return n ? n->GetComponent<SettingDashboard>() : nullptr;
    }
    // The screen point of the slider bar's local x.
    engine::Vec2 BarPoint(PausePanel* panel, float localX) {
        engine::Node* bar = Named(panel->node(), "sensitivity");
        engine::UiSystem::Of(*engine)->UpdateLayout();
        engine::Vec3 c[4];
        engine::UiSystem::GetWorldCorners(bar->GetComponent<engine::RectTransform>(), c);
        const float width = bar->GetComponent<engine::RectTransform>()->sizeDelta().x;
        const float t = (localX + width * 0.5f) / width;
        return engine::Vec2(c[0].x + (c[2].x - c[0].x) * t, (c[0].y + c[2].y) * 0.5f);
    }
    float KnobX(PausePanel* panel) {
        return Named(panel->node(), "sensitivityDot")->transform().localPosition().x;
    }
};

}  // namespace pausetest
