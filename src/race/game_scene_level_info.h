#pragma once
// The bar at the top of the race. Before the race it shows where the player stands (the level and
// the theme's row, the challenge's continues, the New-Year banner); from Play on, the race's progress
// and the player's place, or the boss's HP; and for every hit on a rival, the damage and a box with
// the rival's name and HP. It reads the race and never changes it.
#include <utility>
#include <vector>

#include "app/game_scene_entry.h"
#include "data/tables/table_enums.h"
#include "engine/core/component.h"
#include "engine/core/mathx.h"
#include "engine/core/object.h"
#include "ui/bound.h"

namespace engine {
class Camera;
class CanvasGroup;
class Image;
class Text;
}  // namespace engine

class Boss;
class GameWorldMap;
class Motorcycle;
class MotorcycleAI;
class MotorcycleHost;

class GameSceneLevelInfo : public engine::Component {
public:
    static constexpr const char* kLayout = "UI/Prefabs/GameScene/GameSceneLevelInfo";
    // The layout's templates are nested layouts of their own, so a copy is made from the same file.
    static constexpr const char* kLevelNodeLayout = "UI/Prefabs/GameScene/GameSceneLevelNode";
    static constexpr const char* kFlyNumberLayout = "UI/Prefabs/GameScene/GameSceneAIFlyNumber";

    // Dots of the theme's row: done, current, still to come.
    static constexpr engine::Color kDoneColor{0.4745098f, 1.f, 0.2549020f, 1.f};
    static constexpr engine::Color kCurrentColor{1.f, 0.7843137f, 0.f, 1.f};
    static constexpr engine::Color kComingColor{1.f, 1.f, 1.f, 1.f};
    static constexpr float kDotSpacing = 20.f;
    static constexpr float kRowMargin = 240.f;
    static constexpr float kTaggedDotGrowth = 12.f;
    // The place's x at the bar's right end (the left end in challenge mode, whose stage number takes
    // the right one).
    static constexpr float kPlaceX = 262.f;
    // The damage number sits this far in front of the UI camera.
    static constexpr float kFlyNumberDepth = 5.f;
    static constexpr float kBoxSlide = 200.f;
    // A kill blinks the box: 0.6 s, then 7 half-blinks of 0.15 s, gone at 1.65 s.
    static constexpr float kKillBlinkDelay = 0.6f;
    static constexpr int kKillBlinks = 7;
    static constexpr float kHitBoxLinger = 2.f;

    // The layout under parent with the pre-race view of the mode; none (logged) without the layout.
    static GameSceneLevelInfo* Create(engine::Node* parent, LevelType type,
                                      GameSceneEntry::SceneMode sceneMode);

    void SetType(LevelType type, GameSceneEntry::SceneMode sceneMode);
    void InitThemeLevelInfo();
    // From the pre-race view to the race view.
    void Play();
    // Opacity only, at once: a hidden bar goes on following the race.
    void Show();
    void Hide();
    // One hit on the rival ai, already damaged.
    void ShowAttackAI(MotorcycleAI* ai);

    // Set by the scene at race start (host again when the race resumes with a new racer).
    engine::Weak<GameWorldMap> gameWorldMap;
    engine::Weak<MotorcycleHost> host;
    engine::Weak<Boss> boss;
    LevelType mLevelType = LevelType::None;
    GameSceneEntry::SceneMode mSceneMode = GameSceneEntry::SceneMode::normal;
    bool mAIInfoIsShow = false;
    int mLastRank = -1;
    int mLastBossHP = -1;
    engine::Weak<engine::Camera> mMainCamera;
    // None for a screen overlay canvas, whose world units are the screen's pixels.
    engine::Weak<engine::Camera> mCanvasCamera;

    Bound<engine::CanvasGroup> ccGameSceneLevelInfo_CanvasGroup{this};
    Bound<engine::Node> cclaunchNode{this, "launchNode"};
    Bound<engine::Text> cclevel_Text{this, "level"};
    Bound<engine::Node> cclevelInfoBg{this, "levelInfoBg"};
    Bound<engine::Image> cccurrentThemeIcon_Image{this, "currentThemeIcon"};
    Bound<engine::Image> ccnextThemeIcon_Image{this, "nextThemeIcon"};
    Bound<engine::Node> cclevelNodes{this, "levelNodes"};
    Bound<engine::Node> cclevelNode{this, "levelNode"};
    Bound<engine::Node> ccchallengeNode{this, "challengeNode"};
    Bound<engine::Text> ccchallengeTimes_Text{this, "challengeTimes"};
    Bound<engine::Node> ccchallengeLevelsNode{this, "challengeLevelsNode"};
    Bound<engine::Node> ccnewyearBeastNode{this, "newyearBeastNode"};
    Bound<engine::Node> ccbossNode{this, "bossNode"};
    Bound<engine::Text> ccbossTitle_Text{this, "bossTitle"};
    Bound<engine::Node> ccbossHpBG{this, "bossHpBG"};
    Bound<engine::Image> ccbossHp_Image{this, "bossHp"};
    Bound<engine::Node> ccinGameNode{this, "inGameNode"};
    Bound<engine::Image> ccgameProgressBg_Image{this, "gameProgressBg"};
    Bound<engine::Image> ccgameProgress_Image{this, "gameProgress"};
    Bound<engine::Text> cclevelIndex_Text{this, "levelIndex"};
    Bound<engine::Text> ccdescription_Text{this, "description"};
    Bound<engine::CanvasGroup> ccaiInfoBox_CanvasGroup{this, "aiInfoBox"};
    Bound<engine::Text> ccaiName_Text{this, "aiName"};
    Bound<engine::Image> ccaiHp_Image{this, "aiHp"};
    Bound<engine::Image> ccaiDeathLine_Image{this, "aiDeathLine"};
    Bound<engine::Text> ccaiFlyNumber_Text{this, "aiFlyNumber"};

protected:
    void Awake() override;
    void Update() override;

private:
    // Once, before anything else touches the layout: a component added while its scene loads wakes
    // only after the scene's own set-up has called SetType.
    void CreationStep();
    void UpdateBoss();
    void UpdateRace();
    void ShowFlyNumber(MotorcycleAI* ai, int atk);
    // The rival's HP when the bar last saw it, its max HP before the bar saw it at all; forgets
    // rivals that are gone.
    int LastSeenHP(MotorcycleAI* ai);
    void RememberHP(MotorcycleAI* ai);

    std::vector<std::pair<engine::Weak<Motorcycle>, int>> mSeenAIHP;
    bool mCreated = false;
};
