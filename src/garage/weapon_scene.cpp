#include "garage/weapon_scene.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "data/state/game_manager.h"
#include "data/state/player_store.h"
#include "data/state/shop_data_weapon.h"
#include "data/state/shop_manager.h"
#include "data/tables/sound_template.h"
#include "data/tables/weapon_template.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/tween/tween_shortcuts.h"
#include "garage/shop_tag_box.h"
#include "garage/shop_weapon_item_attribute_panel.h"
#include "ui/sample_sound2d.h"
#include "ui/zp_utils.h"
#include "world/melee_weapon_trail.h"

namespace {
constexpr float kBobHeight = 0.15f;
constexpr float kBobDuration = 3.f;
constexpr float kGrowDuration = 0.3f;
constexpr float kSpinDuration = 3.f;
constexpr const char* kLevelUpEffect = "levelup";
constexpr float kLevelUpLife = 2.f;
// The longest side a shown weapon is framed to, in its root's units: a spinning blade sweeps a circle of
// that size between the name and the bottom panel, a gun lies across most of the screen's width.
constexpr float kMeleeFramedSize = 1.5f;
constexpr float kGunFramedSize = 1.8f;

// Models come in their own sizes with the grip at the origin: shown as they are, a sword spun about its
// grip far off the pedestal and a pistol was a speck. Their parts are moved so the drawn box is centred on
// the model's origin (where it spins and its root stands over the pedestal) at the framed size; the
// model's own transform stays free for the grow and spin tweens.
void FrameOnItsRoot(engine::Node* model, float framedSize) {
    std::vector<engine::MeshFilter*> filters;
    model->GetComponentsInChildren<engine::MeshFilter>(filters, true);
    bool any = false;
    engine::Vec3 lo(0.f), hi(0.f);
    for (engine::MeshFilter* f : filters) {
        const engine::Mesh* mesh = f->sharedMesh().get();
        if (!mesh || mesh->vertices().empty()) continue;
        if (f->node() == model) {
            LOG_WARN("garage") << "weapon model '" << model->name()
                               << "' draws on its own node; shown unframed";
            return;
        }
        const engine::Bounds& b = mesh->bounds();
        for (int k = 0; k < 8; ++k) {
            const engine::Vec3 corner = b.center + engine::Vec3(k & 1 ? b.extents.x : -b.extents.x,
                                                                k & 2 ? b.extents.y : -b.extents.y,
                                                                k & 4 ? b.extents.z : -b.extents.z);
            const engine::Vec3 p =
                model->transform().InverseTransformPoint(f->node()->transform().TransformPoint(corner));
            lo = any ? glm::min(lo, p) : p;
            hi = any ? glm::max(hi, p) : p;
            any = true;
        }
    }
    const engine::Vec3 size = hi - lo;
    const float longest = std::max(size.x, std::max(size.y, size.z));
    if (!any || !(longest > 1e-4f)) return;
    const engine::Vec3 centre = (lo + hi) * 0.5f;
    const float k = framedSize / longest;
    for (size_t i = 0; i < model->childCount(); ++i) {
        engine::Transform& t = model->child(i)->transform();
        t.SetLocalPosition((t.localPosition() - centre) * k);
        t.SetLocalScale(t.localScale() * k);
    }
}
}  // namespace

int WeaponScene::lastEnterDays() {
    return GameManager::store().GetInt(kLastEnterDaysKey, 0);
}

void WeaponScene::Awake() {
    auto find = [this](engine::Weak<engine::Node>& slot, const char* name) {
        slot = engine::Weak<engine::Node>(FindNode(name));
        if (!slot) LOG_ERROR("garage") << "WeaponScene: the layout has no \"" << name << "\"";
    };
    find(mWeaponRoot, "WeaponRoot");
    find(mGunRoot, "GunRoot");
    find(mUpgradeEffectRoot, "upgradeEffectRoot");
    GarageScene::Awake();
}

int WeaponScene::ItemCount() const {
    ShopManager* shop = ShopManager::Instance();
    return shop ? static_cast<int>(shop->weapons.size()) : 0;
}

ShopData* WeaponScene::ItemAt(int index) const {
    ShopManager* shop = ShopManager::Instance();
    if (!shop || index < 0 || index >= static_cast<int>(shop->weapons.size())) return nullptr;
    return shop->weapons[static_cast<size_t>(index)];
}

ShopData* WeaponScene::TakeFirstItem() {
    ShopDataWeapon* first = selected;
    selected = nullptr;
    if (!first)
        if (ShopManager* shop = ShopManager::Instance()) first = shop->selectedWeapon();
    return first;
}

ShopItemAttributePanel* WeaponScene::CreateItemPanel(engine::Node* parent) {
    mShopWeaponItemAttributePanel = ShopWeaponItemAttributePanel::Create(parent);
    return mShopWeaponItemAttributePanel;
}

void WeaponScene::Equip(ShopData* item) {
    auto* weapon = dynamic_cast<ShopDataWeapon*>(item);
    if (ShopManager* shop = ShopManager::Instance(); shop && weapon) shop->SetSelectedWeapon(weapon);
}

void WeaponScene::PlayUpgradeEffect() {
    GameManager::PlayITOEffect(kLevelUpEffect, mUpgradeEffectRoot.get(), kLevelUpLife);
}

void WeaponScene::OnCreated() {
    // Each root bobs about where the layout puts it, for the life of the scene.
    for (engine::Node* root : {mWeaponRoot.get(), mGunRoot.get()}) {
        if (!root) continue;
        engine::tween::LocalMoveY(root, kBobHeight, kBobDuration)
            .SetRelative()
            .SetEase(engine::Ease::InOutSine)
            .SetLoops(-1, engine::LoopType::Yoyo);
    }
}

void WeaponScene::ResetWeapon() {
    if (engine::Node* old = mLastWeaponObject.get()) engine().Destroy(old);
    mLastWeaponObject = nullptr;
    auto* item = dynamic_cast<ShopDataWeapon*>(ItemAt(mSelectIndex));
    if (!item || !item->template_) return;
    const WeaponTemplate& row = *item->template_;
    const bool melee = row.type == WeaponType::stick;
    engine::Node* parent = melee ? mWeaponRoot.get() : mGunRoot.get();
    if (row.sound) SampleSound2D::PlayEffect(row.sound->key);
    const std::string path = row.modelPath.empty() ? std::string(kPlaceholderModel) : row.modelPath;
    engine::Node* model = parent ? ZPUtils::Instantiate(path, parent) : nullptr;
    if (!model && parent)
        LOG_ERROR("garage") << "weapon row '" << row.key << "': model '" << path
                            << "' is not packaged; none shown";
    mLastWeaponObject = engine::Weak<engine::Node>(model);
    if (model) {
        FrameOnItsRoot(model, melee ? kMeleeFramedSize : kGunFramedSize);
        if (melee) {
            // The ribbon is the swing's: on the turntable it would sweep a disc round the spinning blade.
            if (auto* trail = ZPUtils::FindComponent<MeleeWeaponTrail>(model, "trail")) trail->Emit(false);
            model->transform().SetLocalScale(engine::Vec3(0.f));
            engine::tween::Scale(model, 1.f, kGrowDuration).SetEase(engine::Ease::OutBack);
            engine::tween::LocalRotate(model, engine::Vec3(0.f, 0.f, 360.f), kSpinDuration,
                                       engine::RotateMode::Beyond360)
                .SetEase(engine::Ease::Linear)
                .SetLoops(-1, engine::LoopType::Restart);
        } else {
            GameManager::PlayFlash(model);
        }
    }
    if (ShopItemAttributePanel* panel = itemPanel()) panel->SetShopData(item);
    ShowArrows();
    if (ShopTagBox* tags = tagBox()) tags->SetShopData(item);
    ShowName(item);
    SampleSound2D::PlayEffect("1012");
    KeepRoomShown();
}

void WeaponScene::OnTouchScreenBegin(Data& data) {
    mLastTouchScreenPosX = data.position.x;
    SubscribeTouch(false);
}

void WeaponScene::OnDragScreen(Data& data) {
    const float d = (data.position.x - mLastTouchScreenPosX) * CanvasUnitsPerPixel();
    if (std::fabs(d) <= kSwipeStep) return;
    // Past the ends the touch still ends here and ticks: nothing to step to, but the swipe is spent.
    SetSelectIndex(d > 0.f ? mSelectIndex - 1 : mSelectIndex + 1);
    UnsubscribeTouch();
    Haptic();
}
