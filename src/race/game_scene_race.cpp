// The running race of GameScene: the first touch, steering, the pause, and the scene's answers to
// what the racers and the track report (banners, slow motion, shakes, counters).
#include <algorithm>

#include <nlohmann/json.hpp>

#include "app/game_application.h"
#include "app/loading_scene.h"
#include "data/state/challenge_manager.h"
#include "data/state/game_manager.h"
#include "data/state/game_platform.h"
#include "data/state/task_manager.h"
#include "data/state/theme_manager.h"
#include "data/tables/comb_kill_template.h"
#include "data/tables/level_template.h"
#include "data/tables/motorcycle_template.h"
#include "data/tables/weapon_template.h"
#include "engine/anim/skeletal_animation_2d.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/weak_call.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particle_system.h"
#include "engine/tween/tween_shortcuts.h"
#include "engine/tween/tweens.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_event_data.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_tweens.h"
#include "features/pause_panel.h"
#include "race/attack_cooldown_tips.h"
#include "race/currency_tips.h"
#include "race/drag_to_control_panel.h"
#include "race/game_scene.h"
#include "race/game_scene_blood_groove.h"
#include "race/game_scene_level_info.h"
#include "race/urgent_task_panel.h"
#include "ui/custom_button.h"
#include "ui/sample_sound2d.h"
#include "ui/tips.h"
#include "ui/token_box.h"
#include "ui/widget_atlas.h"
#include "ui/zp_utils.h"
#include "world/boss.h"
#include "world/game_world_map.h"
#include "world/map_element_vehicle.h"
#include "world/map_element_walker.h"
#include "world/motorcycle.h"
#include "world/motorcycle_ai.h"
#include "world/motorcycle_host.h"
#include "world/player.h"

namespace {

using Taptic = GamePlatform::TapticImpactType;

// World units that targetX moves for a drag across the whole screen width, so steering feels the
// same at each resolution: 270 px on a 1080 px wide screen give 270 * 16 / 1080 = 4 units.
constexpr float kSteerWidthUnits = 16.f;
constexpr float kSlowMotionScale = 0.15f;
constexpr float kChallengeBoost = 99999.f;
constexpr float kRamMediumStrength = 100.f;
constexpr float kTipsStartOffset = 250.f;
// Room above and below a wrapped tip inside its banner.
constexpr float kTipsTextMargin = 8.f;
constexpr float kTipsFadeDelay = 8.f;
constexpr float kKillBannerStay = 3.f;
// Resting x of a hidden button on the left edge; ShowBtn negates it for one on the right edge.
constexpr float kButtonHiddenX = -150.f;
constexpr float kRevengeStay = 5.f;

void Haptic(Taptic type) {
    GamePlatform::Installed().TapticImpact(type);
}

engine::RectTransform* RectOf(engine::Node* n) {
    return n ? n->GetComponent<engine::RectTransform>() : nullptr;
}

// Kills the tweens of a widget node: those bound to it and those that name one of its parts as target.
void KillTweensOf(engine::Node* n, bool complete = false) {
    if (!n) return;
    auto& tweens = engine::Tweens::Of(n->engine());
    // With complete set, the tweens jump to their end values before they go; without it the widget
    // stays wherever the tween had brought it, and the caller starts the next tween from there.
    tweens.Kill(n, complete);
    if (auto* rect = n->GetComponent<engine::RectTransform>()) tweens.Kill(rect, complete);
    if (auto* image = n->GetComponent<engine::Image>()) tweens.Kill(image, complete);
    if (auto* group = n->GetComponent<engine::CanvasGroup>()) tweens.Kill(group, complete);
}

// 1-based place of a row in its table's upgrade list; 0 when it is not there.
template <class Row, class List>
int RowPosition(const Row* row, const List& list) {
    const auto it = std::find(list.begin(), list.end(), row);
    return it == list.end() ? 0 : int(it - list.begin()) + 1;
}

// Anything that is neither bonus nor boss, None included, is reported as "normal".
std::string_view LevelTypeName(LevelType type) {
    switch (type) {
        case LevelType::bonus:
            return "bonus";
        case LevelType::boss:
            return "boss";
        default:
            return "normal";
    }
}

}  // namespace

// --- Helpers ---

bool GameScene::RacerExists(const Motorcycle* racer) const {
    // The pointer is only compared with the map's list, never dereferenced, so a racer that has
    // already left the race can be asked about. Without a map the answer is false.
    if (!racer) return false;
    GameWorldMap* worldMap = map();
    if (!worldMap) return false;
    const auto& players = worldMap->players();
    return std::find(players.begin(), players.end(), racer) != players.end();
}

float GameScene::ScaledNow() const {
    return float(engine().time().time());
}

// Takes effect at once, unlike GameManager::SetTimeScale, which ramps to its target. Callers that
// want both set the ramp up and then write the starting value here.
void GameScene::SetWorldTimeScale(float scale) {
    engine().time().SetTimeScale(scale);
}

// --- Race start ---

void GameScene::PlayGame() {
    // OnScreenTouchBegin calls this on every touch, so all touches after the start end here. The
    // flag is set only once a racer is found; a touch made too early therefore leaves the start
    // open for a later one.
    if (mIsGamePlaying) return;
    MotorcycleHost* host = LiveHost();
    if (!host) return;  // no racer yet (the trial offer is open): the race cannot start
    mIsGamePlaying = true;
    LOG_INFO("race") << "GameScene: the race starts (level " << (mCurrentLevel ? mCurrentLevel->key : "none")
                     << ")";
    Haptic(Taptic::Light);
    ShowLevelTips();

    GameWorldMap* worldMap = map();
    if (worldMap) worldMap->Play();
    if (Boss* boss = mBoss) boss->Play();
    host->StartCapacity();
    if (sceneMode == SceneMode::challenge) host->StartAccelerate(kChallengeBoost);
    SetCameraFarView();

    if (TokenBox* box = mTokenBox.get()) box->Hide();
    if (mBloodGroove) mBloodGroove->Show();
    if (mLevelInfo) {
        mLevelInfo->host = host;
        mLevelInfo->boss = mBoss;
        mLevelInfo->gameWorldMap = worldMap;
        mLevelInfo->Play();
    }
    HideSetting();
    ShowPause();
    mHome->HideHomePage();

    TrackRaceStart(host);
    // The loan is this race's; the scene keeps it for the offer after the finish.
    sLastTrialShopData = nullptr;
    // Start stamp on the scaled clock. OnPauseMainMenu subtracts it, so time spent at scale 0 does
    // not count as played and slow motion counts at its reduced rate.
    mRecord.mPlayTimeRecord = ScaledNow();
    SampleSound2D::PlayBackground("2002", 1.f, 1.f);

    if (mCurrentLevel && !mCurrentLevel->urgentTaskList.empty()) {
        const auto& list = mCurrentLevel->urgentTaskList;
        ThemeManager* themes = ThemeManager::Instance();
        // Each theme cycle takes the next task of the level's list and later cycles repeat the
        // last one: with 3 tasks, cycles 0, 1, 2 take entries 0, 1, 2 and cycle 5 takes entry 2. A
        // negative cycle or no ThemeManager takes entry 0. The empty check above keeps size() - 1
        // from wrapping round.
        const int cycle = themes ? std::max(themes->cycleIndex(), 0) : 0;
        const size_t index = std::min(size_t(cycle), list.size() - 1);
        mUrgentTaskPanel = UrgentTaskPanel::Create(list[index]);
    }
    // A toast raised on the start line lies where the page left room, now the race's HUD.
    Tips::PlaceAgain();
}

void GameScene::TrackRaceStart(MotorcycleHost* host) {
    // One start event per race: challenge and New-Year send their own and return, and only a
    // normal race goes on to report the equipment.
    switch (sceneMode) {
        case SceneMode::challenge: {
            ChallengeManager* challenge = ChallengeManager::instance();
            GameManager::Track("gt_challenge_start", "challenge_lev",
                               (challenge ? challenge->levelIndex() : 0) + 1);
            return;
        }
        case SceneMode::newyear:
            GameManager::Track("gt_newyear_start", "newyear_lev", GameManager::newyearLotteryTimes());
            return;
        case SceneMode::normal:
            break;
    }
    // The racer as built: a trial item reports its own key at its top level.
    GameManager::TrackParams params = GameManager::TrackParams::object();
    params["play_type"] = std::string(LevelTypeName(mCurrentLevel ? mCurrentLevel->type : LevelType::normal));
    // A racer without a rider, weapon or template still reports: its keys are empty and its levels
    // 0, which RowPosition never gives for a row it finds, since its places start at 1.
    const Player* rider = host->player;
    params["equ1_id"] = rider && rider->weapon ? rider->weapon->key : std::string();
    params["equ2_id"] = host->template_ ? host->template_->key : std::string();
    params["playermotorlevel"] =
        host->template_ ? RowPosition(host->attribute, host->template_->attributeList) : 0;
    params["playerweaponlevel"] =
        rider && rider->weapon ? RowPosition(rider->weaponAttribute, rider->weapon->attributeList) : 0;
    GameManager::Track("gt_start_play", std::move(params));
}

// --- Level tips banner (scaled time: it slows down with the world) ---

void GameScene::ShowLevelTips() {
    if (!mCurrentLevel || mCurrentLevel->tips.empty()) return;
    engine::Node* tipsNode = FindNode("gameTipsNode");
    if (!tipsNode) return;
    tipsNode->SetActive(true);
    float textWidth = 0.f;
    engine::Node* tips = FindNode("gameTips");
    engine::Text* text = tips ? tips->GetComponent<engine::Text>() : nullptr;
    if (text) {
        text->SetText(GameManager::GetText(mCurrentLevel->tips));
        // Measured after SetText, so the banner is sized for this level's string and not for the
        // layout's.
        textWidth = text->preferredWidth();
    }
    if (auto* image = tipsNode->GetComponent<engine::Image>()) {
        image->SetColor(engine::Color(1.f, 0.f, 0.f, 1.f));
        // Each of the 6 loops jumps back to red and runs to white in 0.15 s, so the banner flashes
        // from 0.3 s to 1.2 s and ends white.
        engine::tween::ColorTo(image, engine::Color(1.f, 1.f, 1.f, 1.f), 0.15f)
            .SetEase(engine::Ease::Linear)
            .SetLoops(6, engine::LoopType::Restart)
            .SetDelay(0.3f);
    }
    if (engine::RectTransform* rect = RectOf(tipsNode)) {
        engine::Vec2 p = rect->anchoredPosition();
        // The banner starts 250 to the right of its present place and bounces to x = 0. The start
        // is written now, although the move waits 0.3 s; the alpha of 0 set below hides it until
        // then.
        rect->SetAnchoredPosition(engine::Vec2(p.x + kTipsStartOffset, p.y));
        engine::tween::AnchoredMoveX(rect, 0.f, 0.6f).SetEase(engine::Ease::OutBounce).SetDelay(0.3f);
        // A tip longer than the screen is wide wraps inside it rather than running off both edges.
        float width = textWidth + 64.f;
        float height = 60.f;
        const engine::RectTransform* parent = RectOf(tipsNode->parent());
        // With a parent 720 wide the room is 680: a text of 500 gives a banner of 564 by 60, while
        // one of 700 would need 764 and gets 680 by 100. Without a usable parent width the banner
        // keeps its full length.
        const float room = parent ? parent->rect().width - 40.f : 0.f;
        if (room > 64.f && width > room) {
            width = room;
            height = 100.f;
        }
        rect->SetSizeDelta(engine::Vec2(width, height));
        // Wrapped, the lines of some fonts (CJK) are taller than two Latin lines: the banner grows to
        // hold them all rather than cut the last ones.
        if (text && text->node()->GetComponent<engine::RectTransform>()) {
            // The size just set reaches the text's rect only through a layout pass; without it the
            // wrapped height below would be measured at the old width.
            if (auto* ui = engine::UiSystem::Of(engine())) ui->UpdateLayout();
            // Inset is the part of the banner's height that the text does not get. With a height
            // of 100 and a text rect of 84 it is 16; lines that need 110 then ask for 110 + 16 + 8
            // = 134, and the banner grows to that. It never shrinks here.
            const float inset = height - text->node()->GetComponent<engine::RectTransform>()->rect().height;
            const float needed = text->preferredHeight() + inset + kTipsTextMargin;
            if (needed > height) rect->SetSizeDelta(engine::Vec2(width, needed));
        }
    }
    if (auto* group = tipsNode->GetComponent<engine::CanvasGroup>()) {
        group->SetAlpha(0.f);
        engine::tween::Fade(group, 1.f, 0.3f).SetDelay(0.3f);
        // On the very first level the tip stays until the first attack.
        ThemeManager* themes = ThemeManager::Instance();
        // Counted from now, not from the end of the fade-in, so the two fades do not overlap: the
        // first is over at 0.6 s, this one begins at 8 s.
        if (themes && themes->playTimes > 0)
            engine::tween::Fade(group, 0.f, 0.15f).SetEase(engine::Ease::Linear).SetDelay(kTipsFadeDelay);
    }
}

void GameScene::HideLevelTips() {
    engine::Node* tipsNode = FindNode("gameTipsNode");
    if (!tipsNode) return;
    // This also drops the delayed fade-out and a fade-in still running, which would otherwise work
    // against the fade below. That one starts from whatever alpha the banner has reached.
    KillTweensOf(tipsNode);
    if (auto* group = tipsNode->GetComponent<engine::CanvasGroup>())
        engine::tween::Fade(group, 0.f, 0.15f).SetEase(engine::Ease::Linear);
}

// --- Touch steering ---

void GameScene::OnScreenTouchBegin(engine::PointerEventData& data) {
    MotorcycleHost* host = LiveHost();
    if (!host) return;  // nothing to steer yet, or no more
    // The first touch after a pause thaws the world and brings the HUD back; until it comes, the
    // time scale stays at the 0 written by OnClickPause.
    if (mGamePause) {
        mGamePause = false;
        // Set when this touch follows a revive: the racer gets its fever, and in challenge mode
        // its boost again, exactly once, since the flag is cleared here.
        if (mRecord.mContinue) {
            host->StartFever();
            if (sceneMode == SceneMode::challenge) host->StartAccelerate(kChallengeBoost);
            mRecord.mContinue = false;
        }
        DragToControlPanel::Hide();
        GameManager::SetTimeScale(1.f, 0.3f, 0.f);
        if (mLevelInfo) {
            // The racer may be a new one by now, so the bar and the blood groove are pointed at it
            // before they are shown.
            mLevelInfo->host = host;
            mLevelInfo->Show();
        }
        if (mBloodGroove) {
            mBloodGroove->player = host;
            mBloodGroove->Show();
        }
        ShowPause();
    }
    PlayGame();
    host->drive = true;
    host->idlingDrive = false;
    mLastTouchScreenPoint = data.position;
    // Steering is relative: the target is put where the racer already is, and drags add to it. The
    // racer does not jump to the finger, and what was left of an earlier drag is dropped.
    host->targetX = host->transform().position().x;
}

void GameScene::OnScreenDrag(engine::PointerEventData& data) {
    MotorcycleHost* host = LiveHost();
    if (!host) return;
    const engine::Input* input = engine::Input::Of(engine());
    const float width = input ? float(input->screenWidth()) : 0.f;
    // The distance since the last event is added, not the distance since the touch began, so the
    // point below must move on with every event or movement would be counted twice.
    if (width > 0.f) host->targetX += (data.position.x - mLastTouchScreenPoint.x) * kSteerWidthUnits / width;
    mLastTouchScreenPoint = data.position;
}

void GameScene::OnScreenTouchEnd(engine::PointerEventData& data) {
    (void)data;
    // Only idlingDrive changes; drive stays true after the finger lifts, and the next touch clears
    // idlingDrive again.
    if (MotorcycleHost* host = LiveHost()) host->idlingDrive = true;
}

// --- Pause ---

void GameScene::ShowPause() {
    if (sceneMode != SceneMode::normal) return;
    engine::Node* pause = FindNode("pause");
    if (!pause) return;
    if (auto* button = pause->GetComponent<CustomButton>()) {
        // This runs at the race start and after every pause. Removing the handler first keeps it
        // at one subscription, so one tap opens one panel.
        mSubscriptions.Remove(button->onClick);
        mSubscriptions.Add(button, button->onClick, engine::WeakCall(this, &GameScene::OnClickPause));
    }
    ShowBtn(pause, true, 0.15f);
}

void GameScene::HidePause() {
    engine::Node* pause = FindNode("pause");
    if (!pause) return;
    // Unsubscribed before the button slides away, so a second tap during the 0.15 s slide cannot
    // open a second panel.
    if (auto* button = pause->GetComponent<CustomButton>()) mSubscriptions.Remove(button->onClick);
    ShowBtn(pause, false, 0.f);
}

void GameScene::OnClickPause() {
    HidePause();
    if (mLevelInfo) mLevelInfo->Hide();
    if (mBloodGroove) mBloodGroove->Hide();
    // A ramp still running (a kill's recovery, the first attack's delayed one) would thaw the world
    // under the panel: the world stands still until the next touch.
    GameManager::KillTimeScale();
    SetWorldTimeScale(0.f);
    PausePanel::Create(FindNode("PopupLayer"), engine::WeakCall(this, &GameScene::OnPauseClosed),
                       engine::WeakCall(this, &GameScene::OnPauseMainMenu));
}

void GameScene::OnPauseClosed() {
    // The world still stands at scale 0 here. Closing the panel only arms the resume and shows the
    // drag hint; OnScreenTouchBegin does the rest.
    mGamePause = true;
    DragToControlPanel::Show();
}

void GameScene::OnPauseMainMenu() {
    GameWorldMap* worldMap = map();
    MotorcycleHost* host = LiveHost();
    // Reported before the scene is left, while the map and the racer can still be read. A missing
    // map gives progress 0, a missing racer rank 0.
    GameManager::TrackEndPlay_Incomplete(ScaledNow() - mRecord.mPlayTimeRecord, mRecord.mDefeatPlayerCount,
                                         worldMap ? worldMap->gameProgress : 0.f, host ? host->rank : 0,
                                         mRecord.mContinueTimes);
    LoadingScene::GotoScene(kSceneName, "LoadingScene");
}

// --- Side buttons and camera ---

void GameScene::ShowBtn(engine::Node* button, bool show, float delay) {
    engine::RectTransform* rect = RectOf(button);
    if (!rect) return;
    // A slide still under way is dropped, so a quick hide after a show does not leave two tweens
    // pulling at the same x.
    KillTweensOf(button);
    button->SetActive(true);
    // Both slides run on unscaled time: OnClickPause sets the world to scale 0 right after hiding
    // the button, and a scaled slide would freeze half-way. A hidden button stays active, only out
    // of view.
    if (show)
        engine::tween::AnchoredMoveX(rect, 0.f, 0.6f)
            .SetEase(engine::Ease::OutBounce)
            .SetDelay(delay)
            .SetUnscaled();
    else
        // A button on the right edge (the pause) leaves to the right, one on the left to the left.
        engine::tween::AnchoredMoveX(rect, rect->anchorMin().x > 0.5f ? -kButtonHiddenX : kButtonHiddenX,
                                     0.15f)
            .SetEase(engine::Ease::Linear)
            .SetUnscaled();
}

void GameScene::HideSetting() {
    if (engine::Node* setting = FindNode("setting")) {
        if (auto* button = setting->GetComponent<CustomButton>()) button->onClick.UnsubscribeOwner(this);
        // ShowBtn activates whatever it is given, so a setting button that is already off is left
        // alone; otherwise it would appear just to slide out.
        if (setting->activeSelf()) ShowBtn(setting, false, 0.f);
    }
}

void GameScene::SetCameraFarView() {
    engine::Node* camera = FindNode("MainCamera");
    if (!camera) return;
    // The far and near views move the same node, so the earlier move must stop before the new one
    // starts.
    KillTweensOf(camera);
    // In a boss level the far view is tilted 12 degrees about the x axis; in the others it ends
    // with no rotation of its own.
    const bool boss = mCurrentLevel && mCurrentLevel->type == LevelType::boss;
    engine::tween::LocalMove(camera, engine::Vec3(0.f), 1.f).SetEase(engine::Ease::InOutSine);
    engine::tween::LocalRotate(camera, engine::Vec3(boss ? -12.f : 0.f, 0.f, 0.f), 1.f)
        .SetEase(engine::Ease::InOutSine);
}

void GameScene::SetCameraNearView() {
    engine::Node* camera = FindNode("MainCamera");
    if (!camera) return;
    KillTweensOf(camera);
    engine::tween::LocalMove(camera, mInitCameraLocalPosition, 0.6f).SetEase(engine::Ease::InOutSine);
    engine::tween::LocalRotate(camera, mInitCameraLocalRotation, 0.6f).SetEase(engine::Ease::InOutSine);
}

void GameScene::ShakeCamera(GamePlatform::TapticImpactType type) {
    Haptic(type);
    // Other strengths are felt but do not move the camera. The shake works on a node of its own,
    // "ShakeCamera", so it and the far or near move of "MainCamera" do not cancel each other.
    if (type != Taptic::Heavy && type != Taptic::Medium) return;
    engine::Node* shake = FindNode("ShakeCamera");
    if (!shake) return;
    // Completed first, so an interrupted shake leaves the camera where it rests.
    engine::Tweens::Of(engine()).Kill(shake, true);
    const float amount = type == Taptic::Heavy ? 0.6f : 0.3f;
    engine::tween::ShakePosition(shake, amount, engine::Vec3(amount), 32, 90.f, false, true)
        .SetEase(engine::Ease::OutElastic);
}

// --- Combat ---

void GameScene::OnAIBeAttacked(Motorcycle* victim, Motorcycle* aggressor, int combo) {
    (void)aggressor;  // whoever hit it, the scene only shows what happened to the victim
    if (!victim) return;
    // The victim's HP already includes this hit, so below 1 means that this hit, or one before it,
    // was the kill.
    if (victim->HP < 1) {
        // One stroke through two colliders, or a hit in the frame of the death, reports the same wreck
        // again: it counts once.
        for (const auto& killed : mKilledRivals)
            if (killed.get() == victim) return;
        mKilledRivals.emplace_back(victim);
        // Raised before the banner is chosen, so the first kill asks for banner 1.
        ++mRecord.mDefeatPlayerCount;
        ShowCombKill(mRecord.mDefeatPlayerCount);
        if (TaskManager* tasks = TaskManager::Instance()) tasks->BeatPlayer();
        ExcuteUrgentTask(UrgentTaskType::beat);
        // Only shown here: the coin result panel of a finished level pays for the kills.
        if (MotorcycleHost* host = LiveHost())
            CurrencyTips::Show(GameManager::GetDefeatPlayerRewards(1),
                               host->player ? host->player->spinePoint : nullptr, false);
        // The ramp reads its start when it first runs, so the 0.15 written now is where it begins.
        GameManager::SetTimeScale(1.f, 1.f, 0.f);
        SetWorldTimeScale(kSlowMotionScale);
        // Reached only on a counted kill, so repeated reports of one wreck cannot settle the
        // revenge twice.
        if (victim == mLastRevengedMotorcycle) SettleRevenge();
    } else {
        victim->ShowEmoji(false);
    }
    // A combo of 0 shakes hard, further hits of a combo only medium.
    ShakeCamera(combo < 1 ? Taptic::Heavy : Taptic::Medium);
    if (auto* ai = dynamic_cast<MotorcycleAI*>(victim); ai && mLevelInfo) mLevelInfo->ShowAttackAI(ai);
}

void GameScene::SettleRevenge() {
    // Both the mark and the stored need are cleared before the animation is tried, so the revenge
    // counts as taken even when the effect or its canvas is not there.
    mLastRevengedMotorcycle.reset();
    GameManager::SetNeedRevenge(false);
    engine::Node* parent = nullptr;
    if (engine::Canvas* canvas = ZPUtils::RootCanvas()) parent = canvas->node();
    if (engine::Node* anim = ZPUtils::Instantiate("Spine/revenge", parent)) {
        if (auto* skeleton = anim->GetComponent<engine::SkeletalAnimation2D>())
            skeleton->SetSkin(GameManager::GetText("@25001"));
        engine().Destroy(anim, kRevengeStay);
    }
    GameManager::Track("gt_revenge");
}

void GameScene::ShowCombKill(int count) {
    const std::vector<CombKillTemplate*> rows = CombKillTemplate::Lis();
    if (rows.empty()) {
        LOG_ERROR("race") << "GameScene: CombKillTemplate has no rows; no kill banner";
        return;
    }
    // Kills beyond the table keep its last row: with 5 rows, kill 1 takes index 0, kill 5 index 4
    // and kill 9 index 4 as well.
    const CombKillTemplate* row = rows[size_t(std::clamp(count - 1, 0, int(rows.size()) - 1))];
    SampleSound2D::PlayEffect(row->soundKey);

    engine::Node* banner = FindNode("combKill");
    engine::Node* number = FindNode("combKillCount");
    if (banner) {
        banner->SetActive(true);
        // The previous kill's fade waits 3 s; left alive, it would wipe out this banner too early.
        // The colour is reset below because a finished fade leaves the image at alpha 0.
        KillTweensOf(banner);
        if (auto* image = banner->GetComponent<engine::Image>()) {
            image->SetColor(engine::Color(1.f, 1.f, 1.f, 1.f));
            image->SetSprite(WidgetAtlas::GetSprite(row->icon));
            image->SetNativeSize();
        }
        if (engine::RectTransform* rect = RectOf(banner)) {
            rect->SetAnchoredPosition(engine::Vec2(100.f, rect->anchoredPosition().y));
            // Unscaled, because the kill that raised the banner slows the world to 0.15, where
            // this 0.6 s slide would take 4 s.
            engine::tween::AnchoredMoveX(rect, -30.f, 0.6f).SetEase(engine::Ease::OutBounce).SetUnscaled();
        }
    }
    if (number) {
        number->SetActive(true);
        KillTweensOf(number);
        if (auto* image = number->GetComponent<engine::Image>()) {
            image->SetColor(engine::Color(1.f, 1.f, 1.f, 1.f));
            image->SetSprite(WidgetAtlas::GetSprite(row->numbericon));
            image->SetNativeSize();
        }
        // The number stamps in from a flat line.
        number->transform().SetLocalScale(engine::Vec3(3.f, 0.f, 1.f));
        engine::tween::Scale(number, 1.f, 0.6f).SetEase(engine::Ease::OutBounce).SetUnscaled();
    }
    for (engine::Node* n : {banner, number})
        if (auto* image = n ? n->GetComponent<engine::Image>() : nullptr)
            engine::tween::Fade(image, 0.f, 0.15f)
                .SetEase(engine::Ease::Linear)
                .SetDelay(kKillBannerStay)
                .SetUnscaled();
}

void GameScene::OnHostBeAttacked(Motorcycle* victim, Motorcycle* aggressor, int combo) {
    (void)combo;
    if (!victim) return;
    // A boss level only ever fails the race here: no rival is marked for revenge, and none shows
    // an emoji.
    if (mCurrentLevel && mCurrentLevel->type == LevelType::boss) {
        if (victim->HP <= 0) TriggerFailed("BOSS");
    } else if (victim->HP <= 0) {
        TriggerFailed("AI");
        if (sceneMode == SceneMode::normal) {
            GameManager::SetNeedRevenge(true);
            // Killed by the same rival again, the player leaves its mark as it is. Another killer
            // takes the mark over from the old one; an aggressor no longer in the race gets none,
            // and then no rival is marked.
            if (aggressor != mLastRevengedMotorcycle) {
                if (Motorcycle* last = mLastRevengedMotorcycle) last->UnmarkRevenged();
                if (RacerExists(aggressor)) aggressor->MarkRevenged();
                mLastRevengedMotorcycle = RacerExists(aggressor) ? aggressor : nullptr;
            }
        }
    } else if (RacerExists(aggressor)) {
        aggressor->ShowEmoji(true);
    }
    ShakeCamera(Taptic::Heavy);
}

// --- Collisions ---

void GameScene::OnHostStrikeAI(float strength) {
    // A strength of exactly 100 still counts as light, which gives a haptic but no camera shake.
    ShakeCamera(strength > kRamMediumStrength ? Taptic::Medium : Taptic::Light);
    SampleSound2D::PlayEffect("1004");
}

void GameScene::OnHitObstacle() {
    ShakeCamera(Taptic::Light);
    ExcuteUrgentTask(UrgentTaskType::hitObstacle);
}

void GameScene::OnHostHitWalker() {
    ShakeCamera(Taptic::Heavy);
    SampleSound2D::PlayEffect("1007");
}

void GameScene::StrikeRacer(Motorcycle* racer, const char* deathType, const char* sound) {
    if (!racer) return;
    // Fever takes the hit for nothing, a shield is spent on it, and a racer with neither dies. The
    // HP test below comes after this, so a player who was protected gets the shake and the sound
    // but does not fail the race.
    if (!racer->isFever) {
        if (racer->hasShield())
            racer->ExpendShield();
        else
            racer->Death(0.f);
    }
    // Rivals can die on walkers and vehicles too, but only the player's own crash is felt, heard
    // and able to end the race.
    if (racer != LiveHost()) return;
    if (racer->HP <= 0) TriggerFailed(deathType);
    ShakeCamera(Taptic::Heavy);
    SampleSound2D::PlayEffect(sound);
}

void GameScene::OnWalkerBeStriked(MapElementWalker* walker, engine::Collider* collider) {
    (void)walker;
    if (!collider) return;
    // The collider may belong to a part of the racer, so the racer is looked for up the hierarchy.
    // Anything else that touches the walker gives null, which StrikeRacer ignores.
    StrikeRacer(collider->node()->GetComponentInParent<Motorcycle>(), "walker", "1007");
}

void GameScene::OnVehicleBeStriked(MapElementVehicle* vehicle, const engine::Collision& collision) {
    (void)vehicle;
    if (!collision.rigidbody) return;
    StrikeRacer(collision.rigidbody->node()->GetComponentInParent<Motorcycle>(), "car", "1005");
}

// --- Boost, first attack, gun, counters ---

void GameScene::OnHostAccelerate(bool started) {
    if (started) {
        Haptic(Taptic::Medium);
        // Created on the first boost and kept; later boosts only restart its particles.
        if (!mAccEffect)
            if (engine::Node* camera = FindNode("MainCamera"))
                mAccEffect = GameManager::PlayITOEffect("suduxian", camera, 0.f);
        PlaySpeedLines(true);
        if (TaskManager* tasks = TaskManager::Instance()) tasks->Accelerate();
        ExcuteUrgentTask(UrgentTaskType::accelerate);
        MotorcycleHost* host = LiveHost();
        // A horse gets the lines and the haptic but not this sound.
        if (host && host->template_ && host->template_->type != VehicleType::horse)
            SampleSound2D::PlayEffect("1027");
    } else {
        PlaySpeedLines(false);
        SampleSound2D::StopEffect("1027");
    }
}

void GameScene::PlaySpeedLines(bool play) {
    if (!mAccEffect) return;
    std::vector<engine::ParticleSystem*> systems;
    mAccEffect->GetComponentsInChildren<engine::ParticleSystem>(systems, true);
    for (engine::ParticleSystem* system : systems)
        if (play)
            system->Play(false);
        else
            system->Stop(false);
}

void GameScene::OnHostTriggerAttack() {
    // Once per racer: a rebuilt racer shows it again.
    MotorcycleHost* host = LiveHost();
    if (!host || mFirstAttackShown.get() == host) return;
    mFirstAttackShown = host;
    HideLevelTips();
    ThemeManager* themes = ThemeManager::Instance();
    // The same condition keeps the level tip up in ShowLevelTips: on the first play it waits for
    // this attack, which has just hidden it.
    if (themes && themes->playTimes == 0) {
        // The game's very first attack: 2 s of real time in slow motion, then 0.3 s back to 1.
        GameManager::SetTimeScale(1.f, 0.3f, 2.f);
        SetWorldTimeScale(kSlowMotionScale);
    }
}

void GameScene::OnGunAttackOver(float cd) {
    // Made on the first cooldown and reused; if creation fails, the next cooldown tries again.
    if (!mAttackCooldownTips) mAttackCooldownTips = AttackCooldownTips::Create();
    if (mAttackCooldownTips) mAttackCooldownTips->Show(cd, LiveHost());
}

void GameScene::OnGemHostGetted() {
    ++mRecord.mGemRewardCount;
    ExcuteUrgentTask(UrgentTaskType::gem);
}

void GameScene::OnHostStartJump() {
    ExcuteUrgentTask(UrgentTaskType::jump);
}

void GameScene::ExcuteUrgentTask(UrgentTaskType type) {
    // Levels without an urgent task have no panel, so callers may report every event without
    // checking for one.
    if (mUrgentTaskPanel) mUrgentTaskPanel->Excute(type);
}

void GameScene::TakeUrgentTaskRewards() {
    if (mUrgentTaskPanel) mUrgentTaskPanel->TakeRewards();
}
