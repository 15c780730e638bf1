/*
 * Opens a text dialog from a prefab, fits its scroll content to the text and closes it on confirm.
 * Create needs a root canvas, then scales the frame, fills the label and sizes the content from
 * the label's measured height. Awake fills the prefab's labels and connects the confirm button.
 */
#include "ui/message_box.h"

#include "data/state/game_manager.h"
#include "data/state/game_platform.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "ui/custom_button.h"
#include "ui/text_labels.h"
#include "ui/zp_utils.h"

namespace {
// The search resumes behind the inserted text, so a replacement that contains the searched text
// can't loop: "a" to "ab" turns "aa" into "abab". The searched text must not be empty.
void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}
}  // namespace

MessageBox* MessageBox::Create(const std::string& description, float scale) {
    engine::Canvas* canvas = ZPUtils::RootCanvas();
    if (!canvas) {
        LOG_ERROR("ui") << "MessageBox: no root canvas to open under";
        return nullptr;
    }
    engine::Node* n = ZPUtils::Instantiate("UI/Prefabs/MessageBox", canvas->node());
    if (!n) return nullptr;
    auto* box = n->AddComponent<MessageBox>();
    // Only the box: the dimming under it stays over the whole screen.
    if (engine::Node* frame = box->ccframe.get(); frame && scale != 1.f)
        frame->transform().SetLocalScale(engine::Vec3(scale));
    std::string text = description;
    if (GameManager::platform().removeGameCharacters()) ReplaceAll(text, "比赛", "应用");
    if (engine::Text* label = box->ccText_Text.get()) {
        label->SetText(std::move(text));
        // The label wraps at its laid-out width, so measure after a layout pass.
        if (auto* ui = engine::UiSystem::Of(n->engine())) ui->UpdateLayout();
        // Keeps the width and adds 100 to the text's height, so a text 900 high gives content 1000
        // high.
        if (auto* content = box->ccContent_RectTransform.get())
            content->SetSizeDelta(engine::Vec2(content->sizeDelta().x, label->preferredHeight() + 100.f));
    }
    return box;
}

void MessageBox::Awake() {
    TextLabels::Fill(node());
    // Destroys the box's whole node, so a pointer kept from Create must not be used after the
    // confirm.
    if (CustomButton* confirm = ccconfirm_CustomButton.get())
        confirm->onClick.Subscribe([this] { engine().Destroy(node()); }, this);
}
