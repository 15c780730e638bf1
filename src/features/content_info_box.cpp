/*
 * Builds the popup, fills its texts by node name and wires its two buttons. Build passes in the
 * texts and callbacks once the component is attached, while Awake hides the close button and
 * schedules OnDelayShowClose to bring it back. The lookups go by name, so the layout has to keep
 * those names.
 */
#include "features/content_info_box.h"

#include "data/state/game_manager.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "ui/custom_button.h"
#include "ui/zp_utils.h"

namespace {

constexpr float kCloseDelay = 2.f;

// A missing text is only logged, so the popup still opens with the others filled.
void SetText(engine::Node* root, const char* name, const std::string& text) {
    engine::Node* n = ZPUtils::FindSceneNodeByNameInAllChildren(root, name);
    if (auto* t = n ? n->GetComponent<engine::Text>() : nullptr)
        t->SetText(text);
    else
        LOG_WARN("ui") << "ContentInfoBox: no text \"" << name << "\"";
}

}  // namespace

ContentInfoBox* ContentInfoBox::Build(int rewardCount, const std::string& title, const std::string& desc,
                                      const std::string& featureDescription, Callback onClickFeature,
                                      Callback onClose) {
    engine::Canvas* canvas = ZPUtils::RootCanvas();
    engine::Node* n = canvas ? ZPUtils::Instantiate(kLayout, canvas->node()) : nullptr;
    if (!n) {
        LOG_ERROR("ui") << "ContentInfoBox: "
                        << (canvas ? "the layout did not load" : "no root canvas to open under")
                        << "; closed at once";
        // The opener gets its close signal even though nothing opened, so code waiting for it can
        // go on.
        if (onClose) onClose();
        return nullptr;
    }
    auto* box = n->AddComponent<ContentInfoBox>();
    SetText(n, "title", title);
    SetText(n, "desc", desc);
    SetText(n, "featureDesc", featureDescription);
    if (onClose) box->onClose.Subscribe(std::move(onClose), box);
    // May be empty; OnClickFeature tests it before the call.
    box->onClickFeature = std::move(onClickFeature);
    SetText(n, "count", GameManager::KM(rewardCount));
    return box;
}

void ContentInfoBox::Awake() {
    PopupPanel::Awake();
    engine::Node* root = node();
    engine::Node* close = ZPUtils::FindSceneNodeByNameInAllChildren(root, "close");
    if (auto* button = close ? close->GetComponent<CustomButton>() : nullptr)
        button->onClick.Subscribe([this] { Close(); }, this);
    if (engine::Node* feature = ZPUtils::FindSceneNodeByNameInAllChildren(root, "feature"))
        if (auto* button = feature->GetComponent<CustomButton>())
            button->onClick.Subscribe([this] { OnClickFeature(); }, this);
    if (close) close->SetActive(false);
    // Invoke finds the method by this string, so both have to stay the same.
    RegisterMethod("OnDelayShowClose", &ContentInfoBox::OnDelayShowClose);
    Invoke("OnDelayShowClose", kCloseDelay);
}

void ContentInfoBox::OnDelayShowClose() {
    // The node is inactive by now, so this relies on the search reaching inactive children too.
    if (engine::Node* close = ZPUtils::FindSceneNodeByNameInAllChildren(node(), "close"))
        close->SetActive(true);
}

void ContentInfoBox::OnClickFeature() {
    if (onClickFeature) onClickFeature();
}
