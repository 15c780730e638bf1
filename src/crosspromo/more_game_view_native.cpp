/*
 * Fills the card's texts after the base display has bound the group; the tap belongs to the root,
 * so the layout check wants a button there.
 */
#include "crosspromo/more_game_view_native.h"

#include "crosspromo/more_game_group.h"
#include "engine/ui/button.h"

void MoreGameViewNative::Display(MoreGameGroup* group) {
    MoreGameView::Display(group);
    OnTap(nullptr, [this] { Present(); });
    // With no group the labels keep the layout's own texts.
    if (!group) return;
    SetText("Description", group->material.description);
    SetText("Title", group->material.title);
}

std::string MoreGameViewNative::MissingNode() const {
    if (std::string missing = MoreGameView::MissingNode(); !missing.empty()) return missing;
    if (!GetComponent<engine::Button>()) return "button on its root";
    return {};
}
