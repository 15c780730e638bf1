/*
 * Runs the bar over the race, from the start line to the end of the level. Create builds it from
 * its layout and SetType fills the row that fits the scene mode; Play then swaps that row for the
 * race view or the boss view. From there Update reads the map, the racer and the boss each frame,
 * while ShowAttackAI is called for a hit and shows the struck racer's box and a flying damage
 * number. The level type stored by SetType steers both Play and Update, so SetType has to come
 * before them.
 */
#include "race/game_scene_level_info.h"

#include <algorithm>
#include <string>

#include "data/state/challenge_manager.h"
#include "data/state/game_manager.h"
#include "data/state/theme.h"
#include "data/state/theme_manager.h"
#include "data/tables/ai_template.h"
#include "data/tables/boss_template.h"
#include "data/tables/level_template.h"
#include "data/tables/motorcycle_attribute_template.h"
#include "data/tables/theme_template.h"
#include "data/tables/weapon_attribute_template.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/render/camera.h"
#include "engine/tween/tween_shortcuts.h"
#include "engine/tween/tweens.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_tweens.h"
#include "race/race_hud.h"
#include "results/challenge_levels_info.h"
#include "ui/text_labels.h"
#include "ui/widget_atlas.h"
#include "ui/zp_utils.h"
#include "world/boss.h"
#include "world/game_world_map.h"
#include "world/motorcycle_ai.h"
#include "world/motorcycle_host.h"
#include "world/player.h"

namespace {

// The bar's parts are passed in unchecked; one that is null is simply left out, here and in the
// two setters below.
void SetShown(engine::Node* node, bool shown) {
    if (node) node->SetActive(shown);
}

void SetText(engine::Text* text, std::string value) {
    if (text) text->SetText(std::move(value));
}

// The place rides at one end of the bar, facing the level number at the other: below the bar it lay
// on the revive offer's title.
void PlaceAtTheBarsEnd(engine::Node* place, float x) {
    if (auto* rect = place ? place->GetComponent<engine::RectTransform>() : nullptr) {
        rect->SetAnchoredPosition(engine::Vec2(x, -84.f));
        rect->SetSizeDelta(engine::Vec2(110.f, 48.f));
    }
}

void SetAtlasSprite(engine::Image* image, const std::string& name, bool nativeSize) {
    if (!image) return;
    // The sprite goes in first because the native size is taken from it. Without nativeSize the
    // image keeps the size its layout gave it, as the theme icons do.
    image->SetSprite(WidgetAtlas::GetSprite(name));
    if (nativeSize) image->SetNativeSize();
}

}  // namespace

// Returns null, after logging, when the parent or the layout is missing, so the caller must be
// ready to run without a bar.
GameSceneLevelInfo* GameSceneLevelInfo::Create(engine::Node* parent, LevelType type,
                                               GameSceneEntry::SceneMode sceneMode) {
    if (!parent) {
        LOG_ERROR("race") << "GameSceneLevelInfo: no parent node";
        return nullptr;
    }
    engine::Node* node = ZPUtils::Instantiate(kLayout, parent);
    if (!node) {
        LOG_ERROR("race") << "GameSceneLevelInfo: no layout '" << kLayout << "'; the race has no level bar";
        return nullptr;
    }
    auto* info = node->AddComponent<GameSceneLevelInfo>();
    info->SetType(type, sceneMode);
    return info;
}

void GameSceneLevelInfo::Awake() {
    // SetType runs the same step, so it does not matter which of the two comes first.
    CreationStep();
}

void GameSceneLevelInfo::CreationStep() {
    // A second run would hide the row SetType has just shown and blank its texts, so only the
    // first one counts.
    if (mCreated) return;
    mCreated = true;
    // Hidden ones too: each mode's row is shown only after this step.
    TextLabels::Fill(node());
    mMainCamera = engine::Camera::Main(engine());
    mCanvasCamera = RaceHud::CanvasCamera();
    for (auto* n : {cclaunchNode.get(), ccchallengeNode.get(), ccinGameNode.get(), ccbossNode.get(),
                    ccnewyearBeastNode.get()})
        SetShown(n, false);
    if (auto* box = ccaiInfoBox_CanvasGroup.get()) box->SetAlpha(0.f);
    SetText(ccdescription_Text.get(), "");
    SetText(cclevelIndex_Text.get(), "");
    if (auto* progress = ccgameProgress_Image.get()) progress->SetFillAmount(0.f);
}

// Meant to be called once per bar. A second call in challenge mode would mirror the stage number
// back to its old side, and one in normal mode would add a second set of dots.
void GameSceneLevelInfo::SetType(LevelType type, GameSceneEntry::SceneMode sceneMode) {
    CreationStep();
    mSceneMode = sceneMode;
    mLevelType = type;
    switch (sceneMode) {
        case GameSceneEntry::SceneMode::newyear:
            SetShown(ccnewyearBeastNode.get(), true);
            return;
        case GameSceneEntry::SceneMode::challenge: {
            SetShown(ccchallengeNode.get(), true);
            ChallengeManager* challenge = ChallengeManager::instance();
            // Without a manager the row reads zero tries left and stage 1. The index counts from
            // zero, so index 4 is shown as stage 5.
            const int remaining = challenge ? challenge->remainingTimes() : 0;
            const int index = challenge ? challenge->levelIndex() : 0;
            SetText(ccchallengeTimes_Text.get(), GameManager::GetText("@26023", {remaining}));
            SetText(cclevelIndex_Text.get(), std::to_string(index + 1));
            // The back arrow takes the gear's place on this start line: the stage number moves to the
            // bar's other end, clear of it.
            if (engine::Node* number = cclevelIndex_Text.node())
                if (auto* rect = number->GetComponent<engine::RectTransform>())
                    rect->SetAnchoredPosition(
                        engine::Vec2(-rect->anchoredPosition().x, rect->anchoredPosition().y));
            // The opposite end from the campaign's place, since the stage number has just been
            // mirrored to the other side.
            PlaceAtTheBarsEnd(ccdescription_Text.node(), -kPlaceX);
            ChallengeLevelsInfo::Create(ccchallengeLevelsNode.get());
            return;
        }
        case GameSceneEntry::SceneMode::normal:
            // A bonus level gets its own bar art and a fixed caption; a normal one gets its number
            // and room for the rank. A boss level takes neither branch, so both texts stay blank,
            // but all three types get the theme row below.
            if (type == LevelType::bonus) {
                SetAtlasSprite(ccgameProgressBg_Image.get(), "game_bar_base2", true);
                SetAtlasSprite(ccgameProgress_Image.get(), "game_bar_top1", true);
                SetText(ccdescription_Text.get(), GameManager::GetText("@19001"));
            } else if (type == LevelType::normal) {
                ThemeManager* themes = ThemeManager::Instance();
                SetText(cclevelIndex_Text.get(), std::to_string((themes ? themes->playTimes : 0) + 1));
                PlaceAtTheBarsEnd(ccdescription_Text.node(), kPlaceX);
            }
            InitThemeLevelInfo();
            return;
    }
}

void GameSceneLevelInfo::InitThemeLevelInfo() {
    SetShown(cclaunchNode.get(), true);
    ThemeManager* themes = ThemeManager::Instance();
    SetText(cclevel_Text.get(), GameManager::GetText("@2022", {(themes ? themes->playTimes : 0) + 1}));

    Theme* theme = themes ? themes->currentTheme : nullptr;
    ThemeTemplate* row = theme ? theme->template_ : nullptr;
    const int current = themes ? themes->currentLevelIndexInTheme : 0;
    // With no theme the count is zero: the loop makes no dots and the background shrinks to its
    // margin alone.
    const int n = row ? int(row->levelList.size()) : 0;
    if (!row) LOG_ERROR("race") << "GameSceneLevelInfo: the campaign has no current theme; an empty row";
    if (row) SetAtlasSprite(cccurrentThemeIcon_Image.get(), row->icon, false);
    // With no next theme the icon from the layout stays as it is.
    if (theme && theme->next && theme->next->template_)
        SetAtlasSprite(ccnextThemeIcon_Image.get(), theme->next->template_->icon, false);

    if (engine::Node* bg = cclevelInfoBg.get())
        if (auto* rect = bg->GetComponent<engine::RectTransform>())
            rect->SetSizeDelta({kDotSpacing * float(n) + kRowMargin, rect->sizeDelta().y});

    engine::Node* dots = cclevelNodes.get();
    for (int i = 0; i < n && dots; ++i) {
        engine::Node* dot = ZPUtils::Instantiate(kLevelNodeLayout, dots);
        if (!dot) {
            LOG_ERROR("race") << "GameSceneLevelInfo: no layout '" << kLevelNodeLayout << "'; the row stops";
            break;
        }
        // Centres the dots on their parent. With five levels the first stands at (1 - 5) / 2 = -2
        // spacings and the last at +2; with four they run from -1.5 to +1.5.
        const float x = (kDotSpacing - kDotSpacing * float(n)) / 2.f + kDotSpacing * float(i);
        dot->transform().SetLocalPosition({x, 0.f, 0.f});
        // The rect is resized below, and a layout pass after that places it by its anchored position.
        auto* rect = dot->GetComponent<engine::RectTransform>();
        if (rect) rect->SetAnchoredPosition({x, 0.f});
        auto* image = dot->GetComponent<engine::Image>();
        // Levels before the current one are done, those after it are still to come. An index past
        // the end colours the whole row as done.
        if (image) image->SetColor(i < current ? kDoneColor : i == current ? kCurrentColor : kComingColor);
        engine::Node* tag = ZPUtils::FindSceneNodeByName(dot, "tag");
        const LevelTemplate* level = row->levelList[size_t(i)];
        // A null entry in the level list is drawn as a normal level rather than skipped, so the
        // spacing holds.
        const LevelType type = level ? level->type : LevelType::normal;
        if (type != LevelType::bonus && type != LevelType::boss) {
            // Each dot comes with a tag from the layout; only bonus and boss levels keep theirs.
            if (tag) engine().DestroyImmediate(tag);
            continue;
        }
        if (rect) rect->SetSizeDelta(rect->sizeDelta() + engine::Vec2(0.f, kTaggedDotGrowth));
        if (!tag) continue;
        SetAtlasSprite(tag->GetComponent<engine::Image>(),
                       type == LevelType::bonus ? "home_leveldiamond" : "home_levelboss", true);
        // Scaled time: the row stands still with the race.
        if (i == current) engine::tween::PunchRotation(tag, {0.f, 0.f, 16.f}, 1.f, 10, 1.f).SetLoops(-1);
    }
    // Not the same node as cclevelNodes, under which the dots were just made.
    SetShown(cclevelNode.get(), false);
}

void GameSceneLevelInfo::Play() {
    // All three start-line rows are hidden without asking the mode; hiding one that was never
    // shown changes nothing.
    SetShown(cclaunchNode.get(), false);
    SetShown(ccchallengeNode.get(), false);
    SetShown(ccnewyearBeastNode.get(), false);
    // The level type picks the view, not the scene mode, and Update chooses its branch by the same
    // field, so the view on screen is the one being fed. The scene mode only changes the boss
    // title.
    if (mLevelType != LevelType::boss) {
        SetShown(ccinGameNode.get(), true);
        return;
    }
    SetShown(ccbossNode.get(), true);
    SetText(ccbossTitle_Text.get(),
            GameManager::GetText(mSceneMode == GameSceneEntry::SceneMode::newyear ? "@29008" : "@20002"));
}

void GameSceneLevelInfo::Show() {
    if (auto* g = ccGameSceneLevelInfo_CanvasGroup.get()) g->SetAlpha(1.f);
}

void GameSceneLevelInfo::Hide() {
    // Only the alpha drops. The node stays active, so Update goes on and the bar is current when
    // Show brings it back.
    if (auto* g = ccGameSceneLevelInfo_CanvasGroup.get()) g->SetAlpha(0.f);
}

void GameSceneLevelInfo::Update() {
    if (mLevelType == LevelType::boss)
        UpdateBoss();
    else
        UpdateRace();
}

void GameSceneLevelInfo::UpdateBoss() {
    engine::Image* fill = ccbossHp_Image.get();
    Boss* b = boss.get();
    // A boss that is missing or on its way out empties the bar, whatever HP was last seen.
    if (!b || b->isBeingDestroyed()) {
        if (fill) fill->SetFillAmount(0.f);
        return;
    }
    // Compared by value, so the bar moves and shakes once per change of HP and not on each frame.
    if (b->HP == mLastBossHP) return;
    mLastBossHP = b->HP;
    const int maxHP = b->template_ ? b->template_->maxHP : 0;
    if (fill) fill->SetFillAmount(RaceHud::Fraction(b->HP, maxHP));
    RaceHud::PunchAgain(ccbossHpBG.get(), {0.f, 12.f, 0.f});
}

void GameSceneLevelInfo::UpdateRace() {
    // Followed on every frame, for bonus levels as well, as it has no change test of its own.
    if (GameWorldMap* map = gameWorldMap.get())
        if (auto* progress = ccgameProgress_Image.get()) progress->SetFillAmount(map->gameProgress);
    // The rank is written into the description text, which on a bonus level holds the caption set
    // by SetType and must not be overwritten.
    if (mLevelType != LevelType::normal) return;
    MotorcycleHost* h = host.get();
    // The text and its punch run only when the rank differs from the last one written; otherwise
    // the punch would restart on every frame.
    if (!h || h->isBeingDestroyed() || h->rank == mLastRank) return;
    mLastRank = h->rank;
    SetText(ccdescription_Text.get(), GameManager::GetRank(h->rank));
    RaceHud::PunchAgain(ccdescription_Text.node(), {12.f, 0.f, 0.f});
}

int GameSceneLevelInfo::LastSeenHP(MotorcycleAI* ai) {
    // Racers that no longer exist are dropped first, so the list does not grow with those already
    // gone.
    std::erase_if(mSeenAIHP, [](const auto& seen) { return !seen.first.get(); });
    for (const auto& [racer, hp] : mSeenAIHP)
        if (racer.get() == ai) return hp;
    // A racer not seen before is taken to have been at full health: with a maximum of 100, a first
    // hit that leaves 70 counts as damage. Without attributes its present HP is returned, so that
    // first hit counts as none.
    return ai->attribute ? ai->attribute->maxHP : ai->HP;
}

// Keeps one entry per racer: an existing one is overwritten and a new one added only when none
// matches.
void GameSceneLevelInfo::RememberHP(MotorcycleAI* ai) {
    for (auto& [racer, hp] : mSeenAIHP)
        if (racer.get() == ai) {
            hp = ai->HP;
            return;
        }
    mSeenAIHP.emplace_back(engine::Weak<Motorcycle>(ai), ai->HP);
}

void GameSceneLevelInfo::ShowAttackAI(MotorcycleAI* ai) {
    if (!ai) return;
    // A hit that fever or the shield absorbed raises the same event with the HP untouched: it shows
    // no damage and no drop.
    const bool tookHP = ai->HP != LastSeenHP(ai);
    // Must follow the comparison above, or the two values would always be equal. It also comes
    // before the early return, so a hit that shows nothing still leaves the right HP for the next
    // one.
    RememberHP(ai);
    MotorcycleHost* h = host.get();
    const WeaponAttributeTemplate* weapon = h && h->player ? h->player->weaponAttribute : nullptr;
    const int atk = weapon ? weapon->ATK : 0;
    // The number shown is the weapon's ATK, not the measured drop; the HP comparison only decides
    // whether anything is shown.
    if (!h || atk < 1 || !tookHP) return;

    // Comes before the box is looked up, so the number flies even when the layout has no box.
    ShowFlyNumber(ai, atk);

    auto& tweens = engine::Tweens::Of(engine());
    engine::CanvasGroup* box = ccaiInfoBox_CanvasGroup.get();
    if (!box) return;
    // Only a box that is out of sight slides in. During a run of hits it stays in place and just
    // has its content renewed.
    if (!mAIInfoIsShow) {
        if (auto* rect = box->node()->GetComponent<engine::RectTransform>()) {
            rect->SetAnchoredPosition(rect->anchoredPosition() + engine::Vec2(kBoxSlide, 0.f));
            engine::tween::AnchoredMoveX(rect, 0.f, 0.3f).SetEase(engine::Ease::OutBack);
        }
        mAIInfoIsShow = true;
    }
    // The fade-out of an earlier hit may still be waiting and would hide the box during this one.
    // The kill has to precede both fades started below, or it would stop them too.
    tweens.Kill(box);
    engine::tween::Fade(box, 1.f, 0.15f);
    SetText(ccaiName_Text.get(), GameManager::GetText(ai->aiTemplate ? ai->aiTemplate->name : std::string()));

    const int maxHP = ai->attribute ? ai->attribute->maxHP : 0;
    if (engine::Image* hp = ccaiHp_Image.get()) {
        tweens.Kill(hp);
        // The HP has already fallen when this runs, so the attack is added back for the starting
        // point. With 70 left of 100 and an attack of 30, the bar drops from 100 to 70.
        hp->SetFillAmount(RaceHud::Fraction(ai->HP + atk, maxHP));
        engine::tween::FillAmount(hp, RaceHud::Fraction(ai->HP, maxHP), 0.6f)
            .SetEase(engine::Ease::OutBounce);
    }

    const bool killed = ai->HP < 1;
    // Set on every hit, both ways, because the one box serves all racers and may still carry the
    // line from an earlier kill.
    if (engine::Image* line = ccaiDeathLine_Image.get())
        line->SetColor(killed ? engine::Color(1.f, 1.f, 1.f, 1.f) : engine::Color(1.f, 1.f, 1.f, 0.f));
    // The fade can end after the bar is gone, so the callback holds it weakly. Clearing the flag
    // lets the next hit slide the box in again.
    engine::Weak<GameSceneLevelInfo> self(this);
    auto hidden = [self] {
        if (GameSceneLevelInfo* s = self.get()) s->mAIInfoIsShow = false;
    };
    // A kill blinks the box before it goes, while a plain hit leaves it up for a while and fades
    // it once. Both end in the same callback.
    if (killed)
        engine::tween::Fade(box, 0.f, 0.15f)
            .SetEase(engine::Ease::Linear)
            .SetDelay(kKillBlinkDelay)
            .SetLoops(kKillBlinks, engine::LoopType::Yoyo)
            .OnComplete(hidden);
    else
        engine::tween::Fade(box, 0.f, 0.15f).SetDelay(kHitBoxLinger).OnComplete(hidden);
}

void GameSceneLevelInfo::ShowFlyNumber(MotorcycleAI* ai, int atk) {
    // The number hangs beside the bar, not under it, so the bar's alpha does not fade it.
    engine::Node* parent = node()->parent();
    engine::Node* number = ZPUtils::Instantiate(kFlyNumberLayout, parent);
    if (!number) {
        LOG_ERROR("race") << "GameSceneLevelInfo: no layout '" << kFlyNumberLayout << "'; no damage number";
        return;
    }
    number->SetActive(true);
    number->transform().SetLocalScale(engine::Vec3(1.f));
    auto* text = number->GetComponent<engine::Text>();
    SetText(text, std::to_string(atk));
    // Starts one unit above the spine point, or above the racer's own position when there is no
    // such point.
    engine::Node* spine = ai->player ? ai->player->spinePoint : nullptr;
    const engine::Vec3 world =
        (spine ? spine->transform().position() : ai->transform().position()) + engine::Vec3(0.f, 1.f, 0.f);
    // Taken again when the scene's camera woke after the bar.
    if (!mMainCamera) mMainCamera = engine::Camera::Main(engine());
    number->transform().SetPosition(
        RaceHud::WorldToCanvas(mMainCamera.get(), mCanvasCamera.get(), world, kFlyNumberDepth));
    // Unscaled: the number reads the same in slow motion.
    engine::Weak<engine::Node> self(number);
    // The rise is relative, 20 units from where the number stands, so its position must be set
    // before this.
    engine::tween::LocalMoveY(number, 20.f, 1.f)
        .SetRelative()
        .SetEase(engine::Ease::Linear)
        .SetUnscaled()
        .OnComplete([self] {
            // The node may have been removed with its parent before the rise ends; then there is
            // nothing left to destroy.
            if (engine::Node* n = self.get()) n->engine().Destroy(n);
        });
    // Starts at 0.85 and lasts 0.15, so the text is fully clear at 1 second, just as the rise ends
    // and the node is destroyed.
    if (text)
        engine::tween::Fade(text, 0.f, 0.15f).SetEase(engine::Ease::Linear).SetDelay(0.85f).SetUnscaled();
}
