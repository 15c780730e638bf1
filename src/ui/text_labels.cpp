/*
 * Fills labels from the text key in their node name and shrinks a label's font until it fits its
 * box.
 */
#include "ui/text_labels.h"

#include <vector>

#include "data/state/game_manager.h"
#include "engine/core/node.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

int TextLabels::Fill(engine::Node* root) {
    if (!root) return 0;
    std::vector<engine::Text*> texts;
    root->GetComponentsInChildren<engine::Text>(texts, true);
    int filled = 0;
    for (engine::Text* t : texts) {
        const std::string& name = t->node()->name();
        if (name.empty() || name[0] != '@') continue;
        t->SetText(GameManager::GetText(name));
        ++filled;
    }
    return filled;
}

bool TextLabels::FitWidth(engine::Text& label, int minSize) {
    auto* rect = label.node() ? label.node()->GetComponent<engine::RectTransform>() : nullptr;
    // True here means only that nothing could be measured, not that the label fits.
    if (!rect || !rect->laidOut()) return true;
    const float room = rect->rect().width;
    int size = label.fontSize();
    // Goes down one size at a time and never up: in a box 200 wide, a label measuring 230 at size
    // 30 and 200 at 26 stops at 26.
    while (size > minSize && label.preferredWidth() > room)
        label.SetFontSize(--size);
    return label.preferredWidth() <= room;
}
