/*
 * Builds one race when the scene wakes, and builds the player's racer on request. Awake wires the
 * events, lets ChooseLevel settle the mode, theme and level, then makes the track, rivals, HUD and
 * boss before the set-up of the mode. CreateHost is the one place here that makes a racer: it
 * picks vehicle and weapon, connects the racer's events, points camera, HP bar and boss at it and
 * applies a waiting shield. Those parts must therefore exist before it runs, and its caller has to
 * store the result in mHost for LiveHost to find it.
 */
#include "race/game_scene.h"

#include <array>
#include <span>
#include <vector>

#include "app/difference_manager.h"
#include "app/game_application.h"
#include "app/loading_scene.h"
#include "data/state/challenge_manager.h"
#include "data/state/game_manager.h"
#include "data/state/shop_data_motorcycle.h"
#include "data/state/shop_data_weapon.h"
#include "data/state/shop_manager.h"
#include "data/state/theme.h"
#include "data/state/theme_manager.h"
#include "data/tables/boss_template.h"
#include "data/tables/hat_template.h"
#include "data/tables/level_template.h"
#include "data/tables/main_template.h"
#include "data/tables/motorcycle_template.h"
#include "data/tables/newyear_lottery_template.h"
#include "data/tables/theme_template.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/process_reset.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/weak_call.h"
#include "engine/input/input.h"
#include "engine/tween/tweens.h"
#include "engine/ui/image.h"
#include "race/game_scene_airdrop_giftbox.h"
#include "race/game_scene_blood_groove.h"
#include "race/game_scene_level_info.h"
#include "race/race_hud.h"
#include "race/urgent_task_panel.h"
#include "ui/custom_button.h"
#include "ui/text_labels.h"
#include "ui/tips.h"
#include "ui/token_box.h"
#include "ui/version_upgrade_dialog.h"
#include "ui/widget_atlas.h"
#include "ui/widget_event.h"
#include "world/boss.h"
#include "world/curved_map_controller.h"
#include "world/follow_camera.h"
#include "world/game_world_map.h"
#include "world/map_element_gem.h"
#include "world/map_element_vehicle.h"
#include "world/map_element_walker.h"
#include "world/motorcycle.h"
#include "world/motorcycle_host.h"
#include "world/player.h"
#include "world/stamp_map_renderer.h"

namespace {

constexpr const char* kHatKey = "1002";
// The short-video feature's record and share nodes; the feature is never on.
constexpr const char* kShortVideoNodes[] = {"recordNode", "shareNode"};
// How far a toast keeps from the HUD's pieces, in canvas units.
constexpr float kToastGap = 16.f;

}  // namespace

void GameScene::ArmReset() {
    // Awake comes here with every scene made; the function-local static gives all those calls the
    // same guard object.
    static engine::ProcessResetOnce once;
    once.Arm([] { ResetForTests(); });
}

void GameScene::ResetForTests() {
    sceneMode = SceneMode::normal;
    sHasDisplayTaskPanel = false;
    sLastShowTrialLevel = -1;
    sLastTrialShopData = nullptr;
    instance = nullptr;
    GameSceneAirdropGiftbox::ResetForTests();
}

// Looked up anew on each call; null when the layout lacks the node or its component, so callers
// have to check.
GameWorldMap* GameScene::map() const {
    engine::Node* root = FindNode("MapRoot");
    return root ? root->GetComponent<GameWorldMap>() : nullptr;
}

void GameScene::Awake() {
    SceneBase::Awake();
    // Ownership passes to the node here. mHome and mBulletTime were taken from these pointers at
    // construction and keep naming the same objects, while the two unique_ptrs are empty
    // afterwards.
    node()->AddComponent(std::move(mHomeToAttach));
    node()->AddComponent(std::move(mBulletTimeToAttach));
    ArmReset();
    instance = this;
    if (engine::Scene* scene = node()->scene())
        for (size_t i = 0; i < scene->rootCount(); ++i)
            TextLabels::Fill(scene->root(i));
    if (engine::Node* arvel = FindNode("arvelEnter"))
        arvel->SetActive(DifferenceManager::showArvelMoregame());

    // Static events outlive the scene: each handler holds the scene weakly and goes with it.
    mSubscriptions.Add(MapElementVehicle::onBeStriked,
                       engine::WeakCall(this, &GameScene::OnVehicleBeStriked));
    mSubscriptions.Add(MapElementWalker::onBeStriked, engine::WeakCall(this, &GameScene::OnWalkerBeStriked));
    mSubscriptions.Add(MapElementGem::onHostGetted, engine::WeakCall(this, &GameScene::OnGemHostGetted));
    mSubscriptions.Add(GameManager::onSensitivityChanged,
                       engine::WeakCall(this, &GameScene::OnSensitivityChanged));
    mSubscriptions.Add(GameManager::onRealNameVerifiedStateChanged,
                       engine::WeakCall(this, &GameScene::OnRealNameVerifiedStateChanged));
    // The event tells only of later changes, so the handler is run once by hand to set the button
    // to the present state.
    OnRealNameVerifiedStateChanged();
    RegistScreenEvent();
    // The toast's usual height lies over the top bars of the start line and of the race on one screen
    // or another, whatever height: here it goes to the first rows clear of the HUD as shown, of the
    // race's tip banner and HP bar while they fade in, and of the urgent mission's banner where it
    // lands while it slides in (a toast carried over from the start line).
    Tips::SetPlacer(this, [this](const engine::RectTransform& toast) {
        // Room for exactly the two candidates of the loop below; one more candidate needs a larger
        // array. A piece counts only while it is active and still tweening, so with the HP bar
        // alone fading in, count is 1 and the span holds just that bar.
        std::array<const engine::Node*, 2> coming{};
        size_t count = 0;
        const engine::Tweens& tweens = engine::Tweens::Of(engine());
        for (const engine::Node* piece :
             {FindNode("gameTipsNode"), mBloodGroove ? mBloodGroove->node() : nullptr})
            if (piece && piece->activeInHierarchy() && tweens.IsTweening(piece)) coming[count++] = piece;
        std::optional<RaceHud::Landing> banner;
        if (mUrgentTaskPanel && !mUrgentTaskPanel->isBeingDestroyed())
            banner = mUrgentTaskPanel->ComingBanner();
        // Both spans point at locals of this lambda, so they are good only for the length of this
        // call.
        return RaceHud::ClearToastY(
            toast, FindNode("SafeArea"), kToastGap,
            std::span<const engine::Node* const>(coming.data(), count),
            banner ? std::span<const RaceHud::Landing>(&*banner, 1) : std::span<const RaceHud::Landing>());
    });

    engine::Node* camera = FindNode("MainCamera");
    if (camera) {
        // Stored before the New-Year tilt or the horse offset touches the camera; PlaceCamera
        // starts from this position for every racer.
        mInitCameraLocalPosition = camera->transform().localPosition();
        mInitCameraLocalRotation = camera->transform().localEulerAngles();
    } else {
        LOG_ERROR("race") << "GameScene: the layout has no \"MainCamera\"";
    }

    // Everything below reads the level and theme, so without them the build ends here. The
    // handlers added above stay, and the track, rivals, HUD and racer are not made, which leaves
    // their pointers null.
    if (!ChooseLevel()) return;
    mCurrentTheme->SetupGlobalEnvironment();
    mRecord.mGemRewardCount = mCurrentLevel->gemReward;

    GameWorldMap* worldMap = map();
    if (!worldMap) {
        LOG_ERROR("race") << "GameScene: the layout has no \"MapRoot\" with a GameWorldMap";
        return;
    }
    // A generator already put on the map is kept; only a map without one gets the game's shared
    // generator.
    if (!worldMap->random) worldMap->random = &GameManager::random();
    worldMap->onGameCompleted.Subscribe(engine::WeakCall(this, &GameScene::OnGameCompleted));
    worldMap->onAIBeAttacked.Subscribe(engine::WeakCall(this, &GameScene::OnAIBeAttacked));
    if (!worldMap->Serialize(mCurrentLevel->resPath, true))
        LOG_ERROR("race") << "GameScene: level " << mCurrentLevel->key << " has no track '"
                          << mCurrentLevel->resPath << "'";
    worldMap->InitPlayers(mCurrentLevel->aiList);
    // Ranks the rivals alone; CreateHost sorts again once the player's racer has joined.
    worldMap->SortPlayerRank();

    // ChooseLevel may have fallen back to normal mode, so the mode is tested only after it. The
    // player's racer is not built yet, which keeps the draw among the rivals made from aiList, and
    // an empty list is ruled out before the index is drawn.
    if (sceneMode == SceneMode::normal && GameManager::needRevenge() && !worldMap->players().empty()) {
        const auto& players = worldMap->players();
        Motorcycle* marked = players[size_t(GameManager::random().Range(0, int(players.size())))];
        marked->MarkRevenged();
        mLastRevengedMotorcycle = marked;
    }
    if (camera && !mCurrentLevel->curvedMap.empty())
        CurvedMapController::Append(camera, mCurrentLevel->curvedMap, worldMap->mapLength);

    engine::Node* topLayer = FindNode("TopLayer");
    mLevelInfo = GameSceneLevelInfo::Create(topLayer, mCurrentLevel->type, sceneMode);
    mTokenBox = TokenBox::Create(topLayer);
    // A bonus level has no HP bar, so mBloodGroove stays null there and its users must test it.
    if (mCurrentLevel->type != LevelType::bonus) mBloodGroove = GameSceneBloodGroove::Create(topLayer);
    if (mCurrentLevel->type == LevelType::boss) {
        const auto& bosses = mCurrentLevel->bossList;
        if (bosses.empty()) {
            LOG_ERROR("race") << "GameScene: boss level " << mCurrentLevel->key
                              << " has no boss rows; raced without a boss";
        } else {
            mBoss = Boss::Create(bosses[size_t(GameManager::random().Range(0, int(bosses.size())))]);
            // The boss's death ends the race through the same handler as the map's own completion.
            if (mBoss) mBoss->onDeath.Subscribe(engine::WeakCall(this, &GameScene::OnGameCompleted));
        }
    }

    // Kept after the HUD and boss are made: CreateHost hands the racer to the HP bar and the boss,
    // and InitChallengeMode hides the token box.
    switch (sceneMode) {
        case SceneMode::normal:
            mHome->InitNormalMode();
            break;
        case SceneMode::challenge:
            InitChallengeMode();
            break;
        case SceneMode::newyear:
            InitNewyearMode();
            break;
    }

    if (mCurrentTheme->template_->enableStamp) {
        mStampMapRenderer = node()->AddComponent<StampMapRenderer>();
        mSubscriptions.Add(Motorcycle::onStepGround, engine::WeakCall(this, &GameScene::OnStepGround));
    }
    VersionUpgradeDialog::Show();
    for (const char* name : kShortVideoNodes)
        if (engine::Node* n = FindNode(name)) n->SetActive(false);
}

// Tries the content of the current mode first and falls through to the campaign when that is
// incomplete. It returns false only when the campaign has no usable theme or level either. On
// success both mCurrentTheme and mCurrentLevel are set.
bool GameScene::ChooseLevel() {
    if (sceneMode == SceneMode::challenge) {
        ChallengeManager* challenge = ChallengeManager::instance();
        if (challenge && challenge->currentTheme() && challenge->currentLevel()) {
            mCurrentTheme = challenge->currentTheme();
            mCurrentLevel = challenge->currentLevel();
            return true;
        }
        LOG_ERROR("race") << "GameScene: the challenge has no level; a campaign race instead";
    } else if (sceneMode == SceneMode::newyear) {
        MainTemplate* config = GameManager::config;
        ThemeTemplate* row = config && config->newyearLottery ? config->newyearLottery->theme : nullptr;
        if (row && !row->levelList.empty()) {
            // mCurrentTheme is a plain pointer, so the theme made here needs mOwnedTheme to keep
            // it alive.
            mOwnedTheme = std::make_unique<Theme>(row);
            mCurrentTheme = mOwnedTheme.get();
            const int count = int(row->levelList.size());
            const int times = GameManager::newyearLotteryTimes();
            // Goes round the list, one level per count of times: with 5 levels, 7 gives index 2.
            // Adding count before the second remainder keeps a negative number in range, as -1
            // gives -1, then 4.
            mCurrentLevel = row->levelList[size_t(((times % count) + count) % count)];
            return true;
        }
        LOG_ERROR("race") << "GameScene: the New-Year theme has no levels; a campaign race instead";
    }
    // Broken content of another mode races the campaign's level in place; the mode is normal from
    // here on, so nothing later reads the other mode's state.
    sceneMode = SceneMode::normal;
    ThemeManager* themes = ThemeManager::Instance();
    if (!themes || !themes->currentTheme || !themes->currentLevel || !themes->currentTheme->template_) {
        LOG_ERROR("race") << "GameScene: the campaign has no level; nothing is built";
        return false;
    }
    mCurrentTheme = themes->currentTheme;
    mCurrentLevel = themes->currentLevel;
    return true;
}

void GameScene::InitChallengeMode() {
    if (engine::Node* setting = FindNode("setting")) {
        setting->SetActive(true);
        if (auto* button = setting->GetComponent<CustomButton>()) {
            // Drops handlers this scene put on the button before, so running the set-up again
            // still leaves one call per click.
            button->onClick.UnsubscribeOwner(this);
            button->onClick.Subscribe([this] { mHome->OnClickSetting(); }, this);
        }
        if (auto* image = setting->GetComponent<engine::Image>()) {
            image->SetSprite(WidgetAtlas::GetSprite("end_back"));
            image->SetNativeSize();
        }
    }
    // The bar made above wakes with the canvas, after this: TokenBox::instance is not set yet.
    if (TokenBox* box = mTokenBox.get()) box->Hide();
    if (engine::Node* home = FindNode("HomePage")) home->SetActive(false);
    // These modes skip the home page, so the racer is built at once, at the origin.
    mHost = CreateHost(0.f, 0.f, 0.f);
}

void GameScene::InitNewyearMode() {
    InitChallengeMode();
    if (engine::Node* camera = FindNode("MainCamera")) {
        engine::Transform& t = camera->transform();
        // Multiplied onto the present rotation, so a second call would tilt the camera by another
        // 10 degrees. It comes after CreateHost, whose PlaceCamera sets the position and leaves
        // the rotation alone.
        t.SetLocalRotation(t.localRotation() *
                           engine::math::Euler(engine::Vec3(kNewyearCameraPitch, 0.f, 0.f)));
    }
}

// Returns null, with the reason logged, when there is no vehicle or the racer cannot be built. It
// does not set mHost: the caller stores the result, as InitChallengeMode does.
MotorcycleHost* GameScene::CreateHost(float x, float y, float z) {
    (void)y;  // the racer always stands on the road
    ShopManager* shop = ShopManager::Instance();
    ShopDataMotorcycle* vehicle = shop ? shop->selectedMotorcycle() : nullptr;
    ShopDataWeapon* weapon = shop ? shop->selectedWeapon() : nullptr;
    int vehicleLevel = vehicle ? vehicle->level : 1;
    int weaponLevel = weapon ? weapon->level : 1;
    // A lent item replaces only its own kind and is raced at its maxLevel. With a lent weapon, the
    // vehicle stays the selected one at its own level.
    if (mLastTrialShopData) {
        if (auto* v = dynamic_cast<ShopDataMotorcycle*>(mLastTrialShopData)) {
            vehicle = v;
            vehicleLevel = v->maxLevel;
        } else if (auto* w = dynamic_cast<ShopDataWeapon*>(mLastTrialShopData)) {
            weapon = w;
            weaponLevel = w->maxLevel;
        }
    }
    // Tested after the loan, so a lent vehicle is enough even when none is selected.
    if (!vehicle || !vehicle->template_) {
        LOG_ERROR("race") << "GameScene: no selected vehicle; no racer";
        return nullptr;
    }
    mRecord.mHostStartPosZ = z;
    const ThemeTemplate* theme = mCurrentTheme ? mCurrentTheme->template_ : nullptr;
    MotorcycleHost* host =
        MotorcycleHost::Create(vehicle->template_, vehicleLevel, map(),
                               theme ? theme->defaultTireEffect : std::string(), theme && theme->enableStamp);
    if (!host) {
        LOG_ERROR("race") << "GameScene: the racer " << vehicle->template_->key << " could not be built";
        return nullptr;
    }
    // Later changes arrive through OnSensitivityChanged, which reaches only the racer in mHost.
    host->mcf_horizontal_sensitivity = GameManager::sensitivityValue();
    host->transform().SetPosition(engine::Vec3(x, 0.f, z));
    WireHost(host);
    if (Player* rider = host->player) {
        if (weapon && weapon->template_) rider->SetWeapon(weapon->template_, weaponLevel);
        if (vehicle->template_->needHat) rider->hat(HatTemplate::Tem(std::string(kHatKey)));
        rider->onGunAttackOver.Subscribe(engine::WeakCall(this, &GameScene::OnGunAttackOver));
    }
    // The follow camera holds its target weakly, so it has to be aimed again at each racer built.
    if (engine::Node* follow = FindNode("FollowCamera"))
        if (auto* camera = follow->GetComponent<FollowCamera>())
            camera->Target = engine::Weak<engine::Node>(host->node());
    if (mBloodGroove) mBloodGroove->player = host;
    // Only a boss that still exists can take a target, whereas the weapon test below asks whether
    // one was ever assigned.
    if (Boss* boss = mBoss) boss->target = engine::Weak<engine::Node>(host->node());
    // A boss level races without the weapon, the boss fallen or not (a revive after the last rocket).
    if (!mBoss.Is(nullptr) && host->player) host->player->weaponVisiable(false);
    if (GameWorldMap* worldMap = map()) worldMap->SortPlayerRank();
    PlaceCamera(host);
    // The flag is cleared with its use, so one purchase shields one racer and not the one built
    // after it.
    if (mShieldPending) {
        host->AppendShield();
        mShieldPending = false;
    }
    return host;
}

// These events belong to the racer, so each new one has to be wired again. Hang time and rockets
// go to the bullet-time component, the rest to the scene.
void GameScene::WireHost(MotorcycleHost* host) {
    host->onHangTimeEnter.Subscribe(engine::WeakCall(mBulletTime, &GameSceneBulletTime::OnHangTimeEnter));
    host->onHangTimeExit.Subscribe(engine::WeakCall(mBulletTime, &GameSceneBulletTime::OnHangTimeExit));
    host->onBeAttacked.Subscribe(engine::WeakCall(this, &GameScene::OnHostBeAttacked));
    host->onAccelerate.Subscribe(engine::WeakCall(this, &GameScene::OnHostAccelerate));
    host->onTriggerAttack.Subscribe(engine::WeakCall(this, &GameScene::OnHostTriggerAttack));
    host->onHitWalker.Subscribe(engine::WeakCall(this, &GameScene::OnHostHitWalker));
    host->onStrikeAI.Subscribe(engine::WeakCall(this, &GameScene::OnHostStrikeAI));
    host->onHitObstacle.Subscribe(engine::WeakCall(this, &GameScene::OnHitObstacle));
    host->onStartJump.Subscribe(engine::WeakCall(this, &GameScene::OnHostStartJump));
    host->onGetRocket.Subscribe(engine::WeakCall(mBulletTime, &GameSceneBulletTime::OnGetRocket));
}

void GameScene::PlaceCamera(MotorcycleHost* host) {
    engine::Node* camera = FindNode("MainCamera");
    if (!camera) return;
    engine::Transform& t = camera->transform();
    // Undoes the offset of an earlier horse, and for other vehicles this is the whole placement.
    t.SetLocalPosition(mInitCameraLocalPosition);
    MotorcycleTemplate* row = host->template_;
    if (!row || row->type != VehicleType::horse) return;
    // From the stored pose, so rebuilding the racer again and again never walks the camera away.
    const engine::Vec3 world =
        t.parent() ? t.parent()->TransformPoint(mInitCameraLocalPosition) : mInitCameraLocalPosition;
    // The offset runs along the camera's own axes, in world space. For a camera at (0, 5, -6)
    // looking level along +z, it gives (0, 5.35, -7).
    t.SetPosition(world - t.forward() * kHorseCameraBack + t.up() * kHorseCameraUp);
}

void GameScene::RegistScreenEvent() {
    // Takes off the earlier handlers first, so a repeated call does not make one touch count
    // twice.
    UnregistScreenEvent();
    engine::Node* full = FindNode("FullScreenEvent");
    WidgetEvent* relay = full ? full->GetComponent<WidgetEvent>() : nullptr;
    if (!relay) {
        LOG_ERROR("race") << "GameScene: the layout has no \"FullScreenEvent\" with a WidgetEvent";
        return;
    }
    mScreenEvent = relay;
    // The relay is passed along with its event because the event is a member of it and cannot
    // outlive it, unlike the static events added in Awake.
    mSubscriptions.Add(relay, relay->onPointerDown, engine::WeakCall(this, &GameScene::OnScreenTouchBegin));
    mSubscriptions.Add(relay, relay->onDrag, engine::WeakCall(this, &GameScene::OnScreenDrag));
    mSubscriptions.Add(relay, relay->onPointerUp, engine::WeakCall(this, &GameScene::OnScreenTouchEnd));
}

void GameScene::UnregistScreenEvent() {
    // A relay already destroyed took its events with it, so there is nothing to remove. The
    // scene's other subscriptions are not touched.
    if (WidgetEvent* relay = mScreenEvent.get()) {
        mSubscriptions.Remove(relay->onPointerDown);
        mSubscriptions.Remove(relay->onDrag);
        mSubscriptions.Remove(relay->onPointerUp);
    }
}

void GameScene::OnRealNameVerifiedStateChanged() {
    if (engine::Node* button = FindNode("realNameBtn")) button->SetActive(GameManager::sNeedRealNameVerified);
}

void GameScene::OnSensitivityChanged() {
    // Without a racer nothing is lost, since CreateHost reads the current value for the next one.
    if (MotorcycleHost* host = LiveHost()) host->mcf_horizontal_sensitivity = GameManager::sensitivityValue();
}

void GameScene::OnStepGround(engine::Vec3 p1, engine::Vec3 p2, int size, const std::string& brush) {
    if (mStampMapRenderer) mStampMapRenderer->AddStamp(p1, p2, size, brush);
}

void GameScene::Start() {
    // Start also follows an Awake that ended early, so what it calls cannot count on a level, map
    // or racer being there.
    mHome->OnSceneStarted();
}

void GameScene::Update() {
    // The back key is ignored during a load, so it cannot quit the app halfway through one.
    if (LoadingScene::Loading) return;
    engine::Input* input = engine::Input::Of(engine());
    if (input && input->backKeyUp())
        if (GameApplication* app = GameApplication::Instance()) app->QuitApp();
}

void GameScene::OnDestroy() {
    // Another scene may have set instance in its own Awake by now, and that entry must stay.
    if (instance.get() == this) instance = nullptr;
    SceneBase::OnDestroy();
}
