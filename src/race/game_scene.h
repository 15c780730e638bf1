#pragma once
// The scene of the home page and the race. Every load builds one race of one mode from scratch: the
// level of the mode, its track and rivals, boss, HUD and the player's racer. Nothing of a race
// survives the scene.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/game_scene_entry.h"
#include "app/scene_base.h"
#include "data/state/game_platform.h"
#include "data/state/theme.h"
#include "engine/core/event.h"
#include "engine/core/mathx.h"
#include "engine/core/object.h"
#include "engine/core/subscriptions.h"
#include "race/game_scene_bullet_time.h"
#include "race/game_scene_home.h"
#include "race/race_record.h"

namespace engine {
class Collider;
struct Collision;
class Node;
struct PointerEventData;
}  // namespace engine

class AttackCooldownTips;
class Boss;
class GameAttributePanel;
class GameSceneAirdropGiftbox;
class GameSceneBloodGroove;
class GameSceneLevelInfo;
class GameWorldMap;
struct LevelTemplate;
class MapElementVehicle;
class MapElementWalker;
class Motorcycle;
class MotorcycleHost;
class PopupPanel;
class ShopData;
class ShopDataMotorcycle;
class ShopDataWeapon;
class StampMapRenderer;
class TokenBox;
class UrgentTaskPanel;
class WidgetEvent;
enum class UrgentTaskType;

// SceneMode, sceneMode, kSceneName and Enter come from GameSceneEntry.
class GameScene : public SceneBase, public GameSceneEntry {
public:
    // Live for the whole process (see ArmReset; the scene's mode adds its own reset when entered).
    static inline bool sHasDisplayTaskPanel = false;
    static inline int sLastShowTrialLevel = -1;
    // The item lent on that level's offer, until its race starts: the offer comes once a level, so the
    // home page entered again (back from a garage) puts the loan back in the racer's hands.
    static inline ShopData* sLastTrialShopData = nullptr;
    // The scene being shown, for the panels that call back into it; none between loads.
    static inline engine::Weak<GameScene> instance;

    // The horse rider sits higher and longer: its camera goes back and up from the home pose.
    static constexpr float kHorseCameraBack = 1.f;
    static constexpr float kHorseCameraUp = 0.35f;
    static constexpr float kNewyearCameraPitch = -10.f;

    static void ResetForTests();
    // The static fields above live for the process: entering or making the scene adds their reset.
    static void ArmReset();

    Page page() const override { return Page::GameScene; }

    MotorcycleHost* CreateHost(float x, float y, float z);
    void InitChallengeMode();
    void InitNewyearMode();
    void RegistScreenEvent();
    void UnregistScreenEvent();
    void OnRealNameVerifiedStateChanged();
    void OnSensitivityChanged();
    void OnStepGround(engine::Vec3 p1, engine::Vec3 p2, int size, const std::string& brush);

    // --- The end of a race (game_scene_finish.cpp, game_scene_continue.cpp) ---
    // The death flow: 1 s of scaled time after the death, the task panel (normal races) and the
    // revive offer of the mode; the world eases to a standstill 2 s after it opens.
    void OnShowTaskPanelBeforeContinue();
    // The revive offer after the player's death in a normal race: under "PopupLayer", with the coins of
    // this race's kills and whether a rival did it (in a New-Year race the New-Year offer).
    void OnShowContinuePanel();
    void OnShowChallengeContinuePanel();
    void OnShowNewyearContinuePanel();
    // A new racer where the old one died, waiting frozen for the next touch; the behaviour is the
    // offer's ("noads", "ads"), none for the challenge offer.
    void Revive(const std::string& behavior);
    // The fail end-of-play event of the mode, with the offer's behaviour.
    void TrackFailed(const std::string& behavior);
    // The finish flows: 1 s of scaled time after the finish, by mode.
    void OnShowRateInGame();
    void OnShowTaskPanelBeforeResult();
    void OnShowResultPanel();
    void OnShowGemResult();
    void OnShowChallengeResult();
    void OnShowNewyearLotteryResult();
    RaceOver raceOver() const { return mRecord.mRaceOver; }
    // The run's record the result flows read.
    RaceRecord& record() { return mRecord; }
    const RaceRecord& record() const { return mRecord; }

    // --- The home page (GameSceneHome, on the scene's node) ---
    GameSceneHome* home() const { return mHome; }
    // A shield bought while no racer exists, waiting for the next racer built.
    bool shieldPending() const { return mShieldPending; }
    void SetShieldPending() { mShieldPending = true; }
    // The currency bar over the race's top layer; none before the layer is built.
    TokenBox* tokenBox() const { return mTokenBox.get(); }
    // Slides the settings button out.
    void HideSetting();

    GameWorldMap* map() const;
    // The player's racer while it exists; none before it is built and after its wreck is gone.
    MotorcycleHost* LiveHost() const { return mHost.get(); }
    // The relay of "FullScreenEvent" the race's touches come through; none without one.
    WidgetEvent* screenEvent() const { return mScreenEvent.get(); }

    // Race control: the first touch starts the race, drags steer, and the scene reacts to what the
    // racers and the track report.
    void PlayGame();
    void OnScreenTouchBegin(engine::PointerEventData& data);
    void OnScreenDrag(engine::PointerEventData& data);
    void OnScreenTouchEnd(engine::PointerEventData& data);
    void OnClickPause();
    // The pause panel's two ways out.
    void OnPauseClosed();
    void OnPauseMainMenu();
    void ShowPause();
    void HidePause();
    // Slides a side button in (anchored x to 0 after the delay) or out (to -150), on unscaled time.
    void ShowBtn(engine::Node* button, bool show, float delay);
    void SetCameraFarView();
    void SetCameraNearView();
    void ShakeCamera(GamePlatform::TapticImpactType type);
    void ShowCombKill(int count);
    void ExcuteUrgentTask(UrgentTaskType type);
    void TakeUrgentTaskRewards();
    void TriggerFailed(const std::string& deathType);
    void OnVehicleBeStriked(MapElementVehicle* vehicle, const engine::Collision& collision);
    void OnWalkerBeStriked(MapElementWalker* walker, engine::Collider* collider);
    void OnGemHostGetted();
    void OnGameCompleted();
    void OnAIBeAttacked(Motorcycle* victim, Motorcycle* aggressor, int combo);
    // --- Bullet time and boss rockets (GameSceneBulletTime, on the scene's node) ---
    GameSceneBulletTime* bulletTime() const { return mBulletTime; }
    // The treasure gems this race has paid at the hit: counted in mGemRewardCount for the reports, but
    // not for a result panel that pays the count.
    int paidGemCount() const { return mRecord.mPaidGemCount; }
    void OnHostBeAttacked(Motorcycle* victim, Motorcycle* aggressor, int combo);
    void OnHostAccelerate(bool started);
    void OnHostTriggerAttack();
    void OnHostHitWalker();
    void OnHostStrikeAI(float strength);
    void OnHitObstacle();
    void OnHostStartJump();
    void OnGunAttackOver(float cd);

    LevelTemplate* mCurrentLevel = nullptr;
    Theme* mCurrentTheme = nullptr;
    // The player's racer while its component exists (it goes at the end of the frame of its wreck).
    engine::Weak<MotorcycleHost> mHost;
    // The boss while its component exists (it goes when the boss falls).
    engine::Weak<Boss> mBoss;
    engine::Vec2 mLastTouchScreenPoint{0.f};
    engine::Vec3 mInitCameraLocalPosition{0.f};
    engine::Vec3 mInitCameraLocalRotation{0.f};
    bool mIsGamePlaying = false;
    GameSceneLevelInfo* mLevelInfo = nullptr;
    GameSceneBloodGroove* mBloodGroove = nullptr;
    bool mGamePause = false;
    ShopData* mLastTrialShopData = nullptr;
    engine::Node* mAccEffect = nullptr;
    AttackCooldownTips* mAttackCooldownTips = nullptr;
    UrgentTaskPanel* mUrgentTaskPanel = nullptr;
    engine::Weak<Motorcycle> mLastRevengedMotorcycle;
    StampMapRenderer* mStampMapRenderer = nullptr;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void Start() override;

private:
    // Theme and level of the mode; false when the content cannot give one (logged).
    bool ChooseLevel();
    void WireHost(MotorcycleHost* host);
    void PlaceCamera(MotorcycleHost* host);

    // Whether the racer is still one of the map's (a wrecked rival leaves it at the end of its frame).
    bool RacerExists(const Motorcycle* racer) const;
    float ScaledNow() const;
    void SetWorldTimeScale(float scale);
    void TrackRaceStart(MotorcycleHost* host);
    void ShowLevelTips();
    void HideLevelTips();
    void SettleRevenge();
    void PlaySpeedLines(bool play);
    // A walker or crossing car hit the racer: a shield is spent, else the racer is wrecked.
    void StrikeRacer(Motorcycle* racer, const char* deathType, const char* sound);

    RaceRecord mRecord;
    // Rivals whose wreck has been counted; a later report of the same wreck counts nothing.
    std::vector<engine::Weak<Motorcycle>> mKilledRivals;
    // Race time in scaled seconds.
    float RaceDuration() const;
    // The boss's HP as a fraction of its maximum; 0 without a boss.
    float BossHPLeft() const;
    // Where the failed racer stands (its node stays until the revive).
    engine::Vec3 DeathPlace() const;
    void OnResultCompleted(PopupPanel* panel, bool offerTrial);
    void ShowTrialKeepOffer();
    // The racer whose first attack has been shown.
    engine::Weak<Motorcycle> mFirstAttackShown;

    // The New-Year theme is made here and lives with the scene.
    std::unique_ptr<Theme> mOwnedTheme;
    bool mShieldPending = false;
    engine::Weak<WidgetEvent> mScreenEvent;
    engine::Weak<TokenBox> mTokenBox;

    // Made with the scene and put on its node when the scene wakes: the two go together.
    std::unique_ptr<GameSceneHome> mHomeToAttach = std::make_unique<GameSceneHome>(this);
    GameSceneHome* const mHome = mHomeToAttach.get();
    std::unique_ptr<GameSceneBulletTime> mBulletTimeToAttach = std::make_unique<GameSceneBulletTime>(this);
    GameSceneBulletTime* const mBulletTime = mBulletTimeToAttach.get();
    // Every handler the scene puts on an event; they go when the scene does.
    engine::Subscriptions mSubscriptions;
};
