/*
 * Writes one shop item's attribute, quality colour and icon into a popup's layout, finding each
 * widget by its node name below the root. The caller supplies the attribute numbers and icon name
 * in Values; tags and quality come from the item itself.
 */
#include "garage/item_offer_card.h"

#include "data/state/composite_format.h"
#include "data/state/game_manager.h"
#include "data/state/shop_data.h"
#include "data/tables/quality_template.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "garage/shop_tag_box.h"
#include "ui/widget_atlas.h"
#include "ui/zp_utils.h"

namespace item_offer_card {

void Fill(engine::Node* root, ShopData* item, ShopTagBox* tags, const Values& values) {
    if (!root || !item) return;
    if (tags) tags->SetShopData(item);
    if (auto* name = ZPUtils::FindComponent<engine::Text>(root, "attrName"))
        name->SetText(GameManager::GetText(values.attributeNameKey));
    // The fill is the share of the maximum, so 30 of 120 gives 0.25; a maximum of zero or less
    // gives an empty bar instead of a division by zero.
    if (auto* fill = ZPUtils::FindComponent<engine::Image>(root, "attrFill"))
        fill->SetFillAmount(values.attributeMaxValue > 0.f ? values.attributeValue / values.attributeMaxValue
                                                           : 0.f);
    if (auto* value = ZPUtils::FindComponent<engine::Text>(root, "attrValue"))
        value->SetText(FormatNumber(static_cast<double>(values.attributeValue), "0.#"));
    if (auto* frame = ZPUtils::FindComponent<engine::Image>(root, "displayFrame")) {
        if (const QualityTemplate* q = item->quality) {
            // Each channel is cut to its low 8 bits and scaled to 0..1, so 128 becomes about 0.5;
            // alpha is fully opaque.
            frame->SetColor(
                engine::Color((q->R & 0xFF) / 255.f, (q->G & 0xFF) / 255.f, (q->B & 0xFF) / 255.f, 1.f));
        } else {
            LOG_WARN("garage") << "item '" << item->id << "' has no quality row; the frame keeps its colour";
        }
    }
    if (auto* icon = ZPUtils::FindComponent<engine::Image>(root, "displayIcon")) {
        icon->SetSprite(WidgetAtlas::GetSprite(values.displayIcon));
        icon->SetNativeSize();
    }
}

}  // namespace item_offer_card
