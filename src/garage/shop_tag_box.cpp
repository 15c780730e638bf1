/*
 * Builds the trait strip from its layout and switches its tags to suit an item, branching on the
 * item's runtime type. Both branches set the weapon group as well as the ability tag, so one strip
 * can be handed weapons and vehicles in turn without keeping the previous kind's tags. Parts the
 * layout lacks are skipped.
 */
#include "garage/shop_tag_box.h"

#include "data/state/game_manager.h"
#include "data/state/shop_data_motorcycle.h"
#include "data/state/shop_data_weapon.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "ui/text_labels.h"
#include "ui/widget_atlas.h"
#include "ui/zp_utils.h"

namespace {
void Show(engine::Node* n, bool show) {
    if (n) n->SetActive(show);
}
template <class C>
engine::Node* NodeOf(C* c) {
    return c ? c->node() : nullptr;
}
}  // namespace

ShopTagBox* ShopTagBox::Create(engine::Node* parent) {
    engine::Node* n = ZPUtils::Instantiate(kLayout, parent);
    if (!n) {
        LOG_ERROR("garage") << "ShopTagBox: the layout '" << kLayout << "' did not load";
        return nullptr;
    }
    return n->AddComponent<ShopTagBox>();
}

void ShopTagBox::Awake() {
    TextLabels::Fill(node());
}

void ShopTagBox::SetShopData(ShopData* item) {
    if (!item) {
        LOG_ERROR("garage") << "ShopTagBox: no item to describe";
        return;
    }
    if (auto* weapon = dynamic_cast<ShopDataWeapon*>(item)) {
        const WeaponTemplate* row = weapon->template_;
        Show(ccweaponTag.get(), true);
        Show(NodeOf(cccapacityTag_Image.get()), false);
        // Without a template row both weapon tags are hidden; a gun that hits several targets
        // shows both.
        Show(NodeOf(ccremoteTag_Image.get()), row && row->type == WeaponType::gun);
        Show(NodeOf(ccmultipleTag_Image.get()), row && row->attackMultipleTargets);
        return;
    }
    Show(ccweaponTag.get(), false);
    auto* motor = dynamic_cast<ShopDataMotorcycle*>(item);
    const MotorcycleTemplate* row = motor ? motor->template_ : nullptr;
    engine::Image* tag = cccapacityTag_Image.get();
    // The row is null for a vehicle without a template and for an item of neither kind; both end
    // with the ability tag hidden.
    if (!row || row->capacity == MotorCapacity::none || row->capacity == MotorCapacity::None) {
        Show(NodeOf(tag), false);
        return;
    }
    Show(NodeOf(tag), true);
    // Every ability other than fever gets the second text and the ranged tag's colour.
    const bool fever = row->capacity == MotorCapacity::fever;
    if (engine::Text* des = cccapacityDes_Text.get())
        des->SetText(GameManager::GetText(fever ? "@8005" : "@8004", {row->capacityDuration}));
    if (engine::Image* icon = cccapacityIcon_Image.get())
        icon->SetSprite(WidgetAtlas::GetSprite(row->capacityIcon));
    // The ability tag wears the colour the layout gives the weapon tag it resembles.
    engine::Image* colourFrom = fever ? ccmultipleTag_Image.get() : ccremoteTag_Image.get();
    if (tag && colourFrom) tag->SetColor(colourFrom->color());
}
