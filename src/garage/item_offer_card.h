#pragma once
// What the recommended item offer and the trial offer show of their one item: the tag strip, the
// attribute bar (set at once, no tween), the frame in the item's quality colour and its icon at the
// sprite's own size.
#include <string>

namespace engine {
class Node;
}
class ShopData;
class ShopTagBox;

namespace item_offer_card {

struct Values {
    std::string attributeNameKey;
    float attributeMaxValue = 0.f;
    float attributeValue = 0.f;
    std::string displayIcon;
};

// Fills the nodes of `root` named "attrName", "attrFill", "attrValue", "displayFrame" and "displayIcon";
// a missing node is skipped, an item without a quality row keeps the layout's frame colour (logged).
void Fill(engine::Node* root, ShopData* item, ShopTagBox* tags, const Values& values);

}  // namespace item_offer_card
