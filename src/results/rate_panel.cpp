#include "results/rate_panel.h"

#include "data/state/game_manager.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/ui/canvas.h"
#include "ui/text_labels.h"
#include "ui/zp_utils.h"

void RatePanel::Build(std::function<void(bool)> chooseCallback) {
    if (!chooseCallback) {
        LOG_ERROR("ui") << "RatePanel: no one to hand the answer to; the question is not asked";
        return;
    }
    engine::Canvas* canvas = ZPUtils::RootCanvas();
    engine::Node* n = canvas ? ZPUtils::Instantiate("UI/Prefabs/RatePanel", canvas->node()) : nullptr;
    if (!n) {
        // The creator's flow goes on only after an answer: a question that cannot be shown is no like.
        LOG_ERROR("ui") << "RatePanel: "
                        << (canvas ? "the layout did not load" : "no root canvas to open under")
                        << "; taken as unlike";
        chooseCallback(false);
        return;
    }
    n->AddComponent<RatePanel>()->onChoose = std::move(chooseCallback);
}

void RatePanel::Awake() {
    PopupPanel::Awake();
    TextLabels::Fill(node());
    if (CustomButton* like = cclike_CustomButton.get())
        like->onClick.Subscribe([this] { OnClickLike(); }, this);
    if (CustomButton* unlike = ccunlike_CustomButton.get())
        unlike->onClick.Subscribe([this] { OnClickUnlike(); }, this);
}

void RatePanel::OnClickLike() {
    Choose(true);
}

void RatePanel::OnClickUnlike() {
    Choose(false);
}

void RatePanel::Choose(bool like) {
    // The node lives until the end of the frame, so both buttons can fire; the creator counts on one answer.
    if (answered_) return;
    answered_ = true;
    Close();
    if (onChoose) onChoose(like);
    GameManager::TrackClickButton(like ? GameManager::eTrackClickButtonType::rate_like
                                       : GameManager::eTrackClickButtonType::rate_unlike);
}
