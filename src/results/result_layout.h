#pragma once
// What the two result panels do to their layouts: right-to-left texts read from the right, so the icon
// before an amount goes to the amount's other side.
#include <initializer_list>

#include "engine/core/node.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_shaper.h"
#include "ui/zp_utils.h"

namespace result_layout {

// Mirrors the named nodes below root across their parents' middles when the texts are shaped right to
// left; nothing otherwise.
inline void MirrorForRightToLeft(engine::Node* root, std::initializer_list<const char*> names) {
    if (!root || !engine::TextShaper::enabled()) return;
    for (const char* name : names) {
        engine::Node* n = ZPUtils::FindSceneNodeByNameInAllChildren(root, name);
        auto* rt = n ? n->GetComponent<engine::RectTransform>() : nullptr;
        if (!rt) continue;
        engine::Vec2 p = rt->anchoredPosition();
        p.x = -p.x;
        rt->SetAnchoredPosition(p);
    }
}

}  // namespace result_layout
