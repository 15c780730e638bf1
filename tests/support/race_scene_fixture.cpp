/*
 * Drives a started game to its race scene and acts on it from there. Reach brings up the first
 * scene, EnterMode and EnterLevel replace it through AwaitReload, and a null scene means the wait
 * gave up. Pointer and key helpers inject input and then step the engine, so the game moves on
 * with each call. The panel fixture adds a recording application object and reads the store after
 * shutdown.
 */
#include "support/race_scene_fixture.h"

#include "app/loading_scene.h"
#include "data/state/game_manager.h"
#include "data/state/theme_manager.h"
#include "data/tables/level_template.h"
#include "engine/core/process_reset.h"
#include "engine/input/input.h"
#include "engine/services/key_value_store.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "race/game_scene_level_info.h"
#include "support/engine_fixture.h"
#include "support/ui_tap.h"
#include "ui/tips.h"
#include "world/game_world_map.h"
#include "world/motorcycle_ai.h"
#include "world/motorcycle_host.h"

namespace racetest {

void RaceSceneTest::SetUp() {
    // A seeded race replays only when the remote values land on the same frame in every run, as
    // the start-up fixture has them land.
    StartupTest::SetUp();
    ResetSceneStatics();
}

void RaceSceneTest::ResetSceneStatics() {
    GameScene::sHasDisplayTaskPanel = true;
}

GameScene* RaceSceneTest::Reach(const std::string& appTag) {
    // The script and the flag given to StartGame both depend on remoteValues, so a test sets it
    // before this call.
    if (!remoteValues.empty()) Script({{200, remoteValues}});
    StartGame(appTag, !remoteValues.empty());
    if (!Pump([&] { return InGameScene(); })) return nullptr;
    return GameScene::instance.get();
}

GameScene* RaceSceneTest::EnterMode(GameScene::SceneMode mode) {
    return AwaitReload([mode] { GameScene::Enter(mode); });
}

GameScene* RaceSceneTest::AwaitReload(const std::function<void()>& ask) {
    // Counted before asking, because the outgoing scene already satisfies InGameScene; without the
    // count Pump could stop at once and hand back the old scene.
    const int loads = gameSceneLoads;
    ask();
    if (!Pump([&] { return gameSceneLoads > loads && InGameScene(); })) return nullptr;
    return GameScene::instance.get();
}

void RaceSceneTest::Frames(int n) {
    for (int i = 0; i < n; ++i)
        engine->Step(testsupport::kFrame);
}

void RaceSceneTest::PressAndRelease(engine::Key key) {
    auto* input = engine::Input::Of(*engine);
    input->InjectKey(key, true);
    Frames(1);
    input->InjectKey(key, false);
    Frames(1);
}

engine::Vec2 RaceSceneTest::Center(engine::Node* n) {
    // Layout is brought up to date first, so a node changed since the last step gives its new
    // corners; CenterOf reads them as they stand.
    engine::UiSystem::Of(*engine)->UpdateLayout();
    engine::Vec3 c[4];
    engine::UiSystem::GetWorldCorners(n->GetComponent<engine::RectTransform>(), c);
    return engine::Vec2((c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f);
}

void RaceSceneTest::Tap(engine::Vec2 at) {
    auto* input = engine::Input::Of(*engine);
    input->InjectMouseMove(at);
    input->InjectMouseButton(engine::PointerButton::Left, true, at);
    Frames(1);
    input->InjectMouseButton(engine::PointerButton::Left, false, at);
    Frames(1);
}

void RaceSceneTest::Drag(engine::Vec2 from, engine::Vec2 to, int steps) {
    auto* input = engine::Input::Of(*engine);
    input->InjectMouseMove(from);
    input->InjectMouseButton(engine::PointerButton::Left, true, from);
    Frames(1);
    for (int i = 1; i <= steps; ++i) {
        // With 4 steps from x 100 to 200 the pointer visits 125, 150, 175 and 200, so the last
        // move lands on the release point. With 0 steps it goes straight from press to release.
        input->InjectMouseMove(from + (to - from) * (float(i) / float(steps)));
        Frames(1);
    }
    input->InjectMouseButton(engine::PointerButton::Left, false, to);
    Frames(1);
}

engine::Vec2 RaceSceneTest::CenterOf(engine::Node* n) {
    engine::Vec3 c[4];
    engine::UiSystem::GetWorldCorners(n->GetComponent<engine::RectTransform>(), c);
    return (engine::Vec2(c[0]) + engine::Vec2(c[2])) * 0.5f;
}

bool RaceSceneTest::TapNode(const std::string& name) {
    GameScene* scene = GameScene::instance.get();
    engine::Node* n = scene ? scene->FindNode(name) : nullptr;
    if (!n || !n->GetComponent<engine::RectTransform>()) return false;
    Tap(CenterOf(n));
    return true;
}

GameScene* RaceSceneTest::EnterLevel(const char* level, GameScene::SceneMode mode, int playTimes) {
    if (level)
        if (ThemeManager* themes = ThemeManager::Instance()) {
            // Set before EnterMode, so the scene that comes up finds them. A null level leaves
            // both untouched and playTimes unused.
            themes->playTimes = playTimes;
            themes->currentLevel = LevelTemplate::Tem(std::string(level));
        }
    return EnterMode(mode);
}

void RaceSceneTest::StartRace() {
    Tap(engine::Vec2(float(screenWidth) * 0.5f, float(screenHeight) * 0.55f));
}

void RaceSceneTest::Toast() {
    Tips::Show(GameManager::GetText("@15001"), 500.f, 32, 2.f);
    Frames(30);
}

MotorcycleAI* RaceSceneTest::HitTheRivalAhead(GameScene* scene) {
    GameWorldMap* map = scene->mLevelInfo ? scene->mLevelInfo->gameWorldMap.get() : nullptr;
    if (!map || !scene->mHost) return nullptr;
    MotorcycleAI* rival = nullptr;
    const float z = scene->mHost->transform().position().z;
    // Keeps the smallest z beyond the racer's: with the racer at 10 and rivals at 8, 30 and 15,
    // the one at 15 is taken. HP must exceed 1 so that the deduction below cannot bring it to
    // zero.
    for (Motorcycle* racer : map->players())
        if (auto* ai = dynamic_cast<MotorcycleAI*>(racer);
            ai && ai->HP > 1 && ai->transform().position().z > z)
            if (!rival || ai->transform().position().z < rival->transform().position().z) rival = ai;
    if (!rival) return nullptr;
    rival->HP -= 1;
    scene->mLevelInfo->ShowAttackAI(rival);
    return rival;
}

bool RaceSceneTest::UntilBulletTime(GameScene* scene, int frames) {
    for (int i = 0; i < frames && !scene->bulletTime()->hangTimeTouchRegistered(); ++i)
        Frames(1);
    // Asked again because the last permitted frame may be the one that brings it on.
    return scene->bulletTime()->hangTimeTouchRegistered();
}

size_t RaceSceneTest::ErrorCount() const {
    return log.Count(engine::LogLevel::Error);
}

std::string RaceSceneTest::Errors() const {
    std::string all;
    for (const auto& r : log.records())
        if (r.level >= engine::LogLevel::Error) all += r.message + "\n";
    return all;
}

void PanelSceneTest::SetUp() {
    RaceSceneTest::SetUp();
    remoteValues = OpenPacing();
}

void PanelSceneTest::TearDown() {
    bridge = nullptr;
    RaceSceneTest::TearDown();
}

startuptest::RoadApp* PanelSceneTest::MakeApp(engine::Node* node) {
    bridge = node->AddComponent<PanelApp>();
    bridge->log = &calls;
    return bridge;
}

std::string PanelSceneTest::OpenPacing() {
    std::string body = "{";
    for (int group = 0; group < 6; ++group)
        for (const char* placement :
             {"inter_end", "inter_newyear_end", "inter_challenge_end", "native_continue", "native_end"})
            for (const char* suffix : {"_cdSeconds", "_openLevel"})
                body += std::string(body.size() > 1 ? "," : "") + "\"v1.0.0." + std::to_string(group) + "_" +
                        placement + suffix + "\": 0";
    return body + "}";
}

GameScene* PanelSceneTest::ReachMode(GameScene::SceneMode mode, const std::string& appTag) {
    GameScene* scene = Reach(appTag);
    if (!scene || mode == GameScene::sceneMode) return scene;
    return EnterMode(mode);
}

void PanelSceneTest::Unscaled(double seconds) {
    // Adding 0.5 rounds to the nearest frame; a quotient of 29.9999 would otherwise be cut to 29.
    Frames(static_cast<int>(seconds / testsupport::kFrame + 0.5));
}

engine::Node* PanelSceneTest::PopupLayer() const {
    GameScene* scene = GameScene::instance.get();
    return scene ? scene->FindNode("PopupLayer") : nullptr;
}

void PanelSceneTest::TapPanel(const char* name) {
    testsupport::TapNamed(*engine, PopupLayer(), name);
}

std::unique_ptr<engine::KeyValueStore> PanelSceneTest::ReopenStore() {
    // The path is copied while the engine still holds the store. The engine is then shut down and
    // destroyed before the file is opened again, so the new store reads what the finished run
    // left. Helpers that step the engine cannot be used afterwards.
    const std::filesystem::path file = engine::KeyValueStore::Of(*engine)->file();
    bridge = nullptr;
    app = nullptr;
    engine->Shutdown();
    engine.reset();
    engine::ResetProcess();
    return std::make_unique<engine::KeyValueStore>(file);
}

std::vector<std::string> PanelSceneTest::Sent(std::initializer_list<const char*> names) const {
    std::vector<std::string> out;
    // Looping over the events outermost keeps the order they were sent in, repeats included.
    for (const auto& s : bridge->sent)
        for (const char* n : names)
            if (s.event == n) out.push_back(s.event);
    return out;
}

}  // namespace racetest
