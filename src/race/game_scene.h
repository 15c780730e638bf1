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
#include "app/zp_application.h"
#include "data/state/theme.h"
#include "engine/core/event.h"
#include "engine/core/mathx.h"
#include "engine/core/object.h"
#include "race/game_scene_home.h"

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
class GameSceneGunsight;
class GameSceneLevelInfo;
class GameWorldMap;
struct LevelTemplate;
class MapElementJumpingPlatform;
class MapElementVehicle;
class MapElementWalker;
class Motorcycle;
class MotorcycleHost;
class PopupPanel;
class Rocket;
class ShopData;
class ShopDataMotorcycle;
class ShopDataWeapon;
class StampMapRenderer;
class TokenBox;
class Treasure;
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
    // The first of death and finish ends the race; a revive makes it run again.
    enum class RaceOver { none, death, finish };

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
    RaceOver raceOver() const { return mRaceOver; }

    // --- The home page (GameSceneHome, on the scene's node) ---
    // The scene's names of the home page that its callers use.
    void InitNormalMode() { mHome->InitNormalMode(); }
    void RegistHomePageButtonEvent() { mHome->RegistHomePageButtonEvent(); }
    void ShowBottomUI() { mHome->ShowBottomUI(); }
    void ResetHostPlayer() { mHome->ResetHostPlayer(); }
    void OnAttributeLevelUpgrade(ShopDataWeapon* weapon, ShopDataMotorcycle* motor) {
        mHome->OnAttributeLevelUpgrade(weapon, motor);
    }
    void OnClickMotor() { mHome->OnClickMotor(); }
    void OnClickWeapon() { mHome->OnClickWeapon(); }
    void OnClickSignin() { mHome->OnClickSignin(); }
    void OnClickShield() { mHome->OnClickShield(); }
    void OnClickArvelEnter() { mHome->OnClickArvelEnter(); }
    void OnClickSetting() { mHome->OnClickSetting(); }
    void OnClickAirdropGiftbox() { mHome->OnClickAirdropGiftbox(); }
    void ShowATTGiftpack() { mHome->ShowATTGiftpack(); }
    void ShowQQGiftpack() { mHome->ShowQQGiftpack(); }
    // A shield bought while no racer exists, waiting for the next racer built.
    bool shieldPending() const { return mShieldPending; }

    GameWorldMap* map() const;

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
    void ShakeCamera(ZPApplication::TapticImpactType type);
    void ShowCombKill(int count);
    void ExcuteUrgentTask(UrgentTaskType type);
    void TakeUrgentTaskRewards();
    void TriggerFailed(const std::string& deathType);
    void OnVehicleBeStriked(MapElementVehicle* vehicle, const engine::Collision& collision);
    void OnWalkerBeStriked(MapElementWalker* walker, engine::Collider* collider);
    void OnGemHostGetted();
    void OnGameCompleted();
    void OnAIBeAttacked(Motorcycle* victim, Motorcycle* aggressor, int combo);
    // --- Bullet time and boss rockets (game_scene_bullet_time.cpp) ---
    // A rocket ramp's air time: the rider takes the rocket, a treasure drops in ahead, the world slows
    // and one touch throws the warhead at it.
    void OnHangTimeEnter(MapElementJumpingPlatform* platform);
    void OnHangTimeExit();
    void OnScreenTouchInHangTime(engine::PointerEventData& data);
    void OnAttackTreasureCompleted(bool hit);
    void ExitBulletTime();
    // Tilts the main camera down (on) or back level, over 0.6 s of unscaled time.
    void SetCameraBulletTime(bool on);
    void SetVignettingEnabled(bool on, float duration);
    // A boss rocket picked up: thrown at the boss 1 s of scaled time later, put away 0.6 s after that.
    void OnGetRocket(engine::Collider* rocket);
    void OnShootBoss();
    void OnShootBossOver();
    // Whether the hang-time touch handler is on "FullScreenEvent".
    bool hangTimeTouchRegistered() const { return mHangTimeTouchToken != 0; }
    // The treasure gems this race has paid at the hit: counted in mGemRewardCount for the reports, but
    // not for a result panel that pays the count.
    int paidGemCount() const { return mPaidGemCount; }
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
    GameSceneGunsight* mGunsight = nullptr;
    // The player's racer while its component exists (it goes at the end of the frame of its wreck).
    engine::Weak<MotorcycleHost> mHost;
    // The boss while its component exists (it goes when the boss falls).
    engine::Weak<Boss> mBoss;
    engine::Weak<Rocket> mLastRocket;
    engine::Weak<Treasure> mLastTreasure;
    bool mIsBulletTiming = false;
    engine::Vec2 mLastTouchScreenPoint{0.f};
    engine::Vec3 mInitCameraLocalPosition{0.f};
    engine::Vec3 mInitCameraLocalRotation{0.f};
    bool mIsGamePlaying = false;
    GameSceneLevelInfo* mLevelInfo = nullptr;
    GameSceneBloodGroove* mBloodGroove = nullptr;
    // The failed racer's node: it stays until the revive puts a new racer where it stands.
    engine::Weak<engine::Node> mDeadHost;
    std::string mDeathType;
    int mDeathRank = 0;
    bool mGamePause = false;
    bool mContinue = false;
    int mDefeatPlayerCount = 0;
    int mContinueTimes = 0;
    int mGemRewardCount = 0;
    float mPlayTimeRecord = 0.f;
    ShopData* mLastTrialShopData = nullptr;
    engine::Node* mAccEffect = nullptr;
    AttackCooldownTips* mAttackCooldownTips = nullptr;
    UrgentTaskPanel* mUrgentTaskPanel = nullptr;
    engine::Weak<Motorcycle> mLastRevengedMotorcycle;
    float mHostStartPosZ = 0.f;
    StampMapRenderer* mStampMapRenderer = nullptr;
    engine::Weak<engine::Node> mLastBossRocket;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void Start() override;

private:
    // The home page reaches what it shares with the race here.
    friend class GameSceneHome;

    // Theme and level of the mode; false when the content cannot give one (logged).
    bool ChooseLevel();
    void WireHost(MotorcycleHost* host);
    void PlaceCamera(MotorcycleHost* host);

    // The player's racer while it exists; none before it is built and after its wreck is gone.
    MotorcycleHost* LiveHost() const { return mHost.get(); }
    // Whether the racer is still one of the map's (a wrecked rival leaves it at the end of its frame).
    bool RacerExists(const Motorcycle* racer) const;
    float ScaledNow() const;
    void SetWorldTimeScale(float scale);
    void TrackRaceStart(MotorcycleHost* host);
    void ShowLevelTips();
    void HideLevelTips();
    void HideSetting();
    void HideHomePage() { mHome->HideHomePage(); }
    void SettleRevenge();
    void PlaySpeedLines(bool play);
    // A walker or crossing car hit the racer: a shield is spent, else the racer is wrecked.
    void StrikeRacer(Motorcycle* racer, const char* deathType, const char* sound);
    // The treasure in place: the aim marker, the vignette, the slow world and the touch that throws.
    void OnTreasureEnterCompleted(Treasure* treasure);
    // A death in bullet time leaves it with the death's own time ramps and no pause button.
    void AbortBulletTime();
    void RemoveHangTimeTouch();
    // Whether the racer that took the boss rocket is still the one racing.
    MotorcycleHost* BossRocketHost() const;

    // Rivals whose wreck has been counted; a later report of the same wreck counts nothing.
    std::vector<engine::Weak<Motorcycle>> mKilledRivals;
    // The end of the race.
    RaceOver mRaceOver = RaceOver::none;
    // The boss fell (a warhead in flight) while a death was being handled: won at the revive.
    bool mWonDuringDeath = false;
    // The racer as it crossed the line: the result flow runs after it may have been wrecked.
    struct FinishedHost {
        int rank = 0;
        float hpProgress = 0.f;
        float z = 0.f;
    };
    FinishedHost mFinished;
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
    engine::EventToken mPauseToken = 0;

    // The New-Year theme is made here and lives with the scene.
    std::unique_ptr<Theme> mOwnedTheme;
    engine::EventToken mVehicleToken = 0;
    engine::EventToken mWalkerToken = 0;
    engine::EventToken mGemToken = 0;
    engine::EventToken mSensitivityToken = 0;
    engine::EventToken mRealNameToken = 0;
    engine::EventToken mStepToken = 0;
    engine::EventToken mTouchBeginToken = 0;
    engine::EventToken mDragToken = 0;
    engine::EventToken mTouchEndToken = 0;
    bool mShieldPending = false;
    engine::EventToken mHangTimeTouchToken = 0;
    int mPaidGemCount = 0;
    engine::Weak<MotorcycleHost> mBossRocketHost;
    engine::Weak<WidgetEvent> mScreenEvent;
    engine::Weak<TokenBox> mTokenBox;

    // Made with the scene and put on its node when the scene wakes: the two go together.
    std::unique_ptr<GameSceneHome> mHomeToAttach = std::make_unique<GameSceneHome>(this);
    GameSceneHome* const mHome = mHomeToAttach.get();

public:
    // The home page's own fields, under the scene's names that its callers use.
    GameSceneAirdropGiftbox*& mAirdropGiftbox = mHome->mAirdropGiftbox;
    GameAttributePanel*& mGameAttributePanel = mHome->mGameAttributePanel;
    engine::Node*& mChallengeFingerHint = mHome->mChallengeFingerHint;
    engine::Node*& mNewyearBeastFingerHint = mHome->mNewyearBeastFingerHint;
};
