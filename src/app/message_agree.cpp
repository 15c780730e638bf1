/*
 * Asks the player once for consent and passes the answer on. Create either runs the callback
 * straight away or opens the dialog and ties the callback to onAgree. Confirming stores the answer
 * and raises that event, while declining asks the application to quit. The first answer wins,
 * whichever button gives it.
 */
#include "app/message_agree.h"

#include <utility>

#include "app/difference_manager.h"
#include "app/game_application.h"
#include "data/state/game_manager.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "ui/text_labels.h"
#include "ui/zp_utils.h"

namespace {
// The search resumes after the inserted text, so a replacement that contains the searched word is
// not replaced again: "a" to "ab" turns "aa" into "abab" and stops. An empty from would never end.
void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}
}  // namespace

bool MessageAgree::agreed() {
    return GameManager::store().GetInt(kAgreedKey, 0) == 1;
}

void MessageAgree::SetAgreed(bool value) {
    GameManager::store().SetInt(kAgreedKey, value ? 1 : 0);
}

MessageAgree* MessageAgree::Create(const std::string& description, engine::Node* parent,
                                   std::function<void()> agreeCallback) {
    if (agreed()) {
        if (agreeCallback) agreeCallback();
        return nullptr;
    }
    engine::Node* n = ZPUtils::Instantiate(kPrefab, parent);
    if (!n) {
        // Without the dialog nobody could ever agree; going on is the lesser harm.
        LOG_ERROR("ui") << "MessageAgree: the layout " << kPrefab << " is missing; going on without it";
        if (agreeCallback) agreeCallback();
        return nullptr;
    }
    auto* dialog = n->AddComponent<MessageAgree>();
    if (agreeCallback) dialog->onAgree.Subscribe(std::move(agreeCallback));
    std::string text = description;
    // Editions without game wording get the word for "app" wherever the text has the word for
    // "match".
    if (DifferenceManager::removeGameCharacters()) ReplaceAll(text, "比赛", "应用");
    dialog->SetContent(text);
    return dialog;
}

void MessageAgree::Awake() {
    // Shaped like every other label, so the Farsi edition's buttons read right to left too.
    TextLabels::Fill(node());
    if (CustomButton* confirm = ccconfirm_CustomButton.get())
        confirm->onClick.Subscribe([this] { OnClickConfirm(); }, this);
    if (CustomButton* disagree = ccdisagree_CustomButton.get())
        disagree->onClick.Subscribe([this] { OnClickDisagreeAndQuit(); }, this);
}

void MessageAgree::SetContent(const std::string& text) {
    engine::Text* label = ccText_Text.get();
    if (!label) return;
    label->SetText(text);
    // The label wraps at its laid-out width, so measure after a layout pass.
    if (auto* ui = engine::UiSystem::Of(engine())) ui->UpdateLayout();
    // Only the height changes; the width stays as laid out. A text 900 high gives a content height
    // of 1000, while a missing content node just leaves the size alone.
    if (engine::RectTransform* content = ccContent_RectTransform.get())
        content->SetSizeDelta(
            engine::Vec2(content->sizeDelta().x, label->preferredHeight() + kContentMargin));
}

void MessageAgree::OnClickConfirm() {
    if (answered_) return;
    answered_ = true;
    // Stored before the event, so a listener that asks agreed() already gets the new answer.
    SetAgreed(true);
    // Destruction waits for the end of the frame, which is why onAgree can still be raised on the
    // next line.
    engine().Destroy(node());
    onAgree.Raise();
}

// Nothing is stored here, so the next launch asks again.
void MessageAgree::OnClickDisagreeAndQuit() {
    if (answered_) return;
    answered_ = true;
    LOG_INFO("app") << "DisagreeAndQuit";
    if (GameApplication* app = GameApplication::Instance()) app->QuitApp();
}
