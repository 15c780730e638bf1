/*
 * Opens a popup for one reward and pays it out once, when its button is tapped. Build instantiates
 * the prefab, adds the component and sets the texts, then Init stores the reward and shows its
 * amount and icon. The tap runs OnClickGet, which adds the currency and raises onGranted within
 * one store save, then schedules the close that Awake registered by name.
 */
#include "results/reward_box.h"

#include <string>

#include "data/state/game_manager.h"
#include "data/state/player_store.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "ui/text_labels.h"
#include "ui/zp_utils.h"

namespace {
constexpr float kFrameHeightWithoutDescription = 700.f;
constexpr float kCloseDelay = 1.f;
}  // namespace

RewardBox* RewardBox::Build(RewardType type, int count, const std::string& titleKey,
                            const std::string& descKey, const std::string& rewardTag) {
    engine::Canvas* canvas = ZPUtils::RootCanvas();
    if (!canvas) {
        LOG_ERROR("ui") << "RewardBox: no root canvas to open under";
        return nullptr;
    }
    engine::Node* n = ZPUtils::Instantiate("UI/Prefabs/RewardBox", canvas->node());
    if (!n) return nullptr;
    auto* box = n->AddComponent<RewardBox>();
    if (engine::Text* title = box->cctitle_Text.get()) title->SetText(GameManager::GetText(titleKey));
    if (!descKey.empty()) {
        if (engine::Text* desc = box->ccdesc_Text.get()) desc->SetText(GameManager::GetText(descKey));
    } else {
        // Clears the text as well as shrinking the frame, so wording carried by the prefab cannot
        // show; the frame keeps its width.
        if (engine::Text* desc = box->ccdesc_Text.get()) desc->SetText("");
        if (engine::RectTransform* frame = box->ccframe_RectTransform.get())
            frame->SetSizeDelta(engine::Vec2(frame->sizeDelta().x, kFrameHeightWithoutDescription));
    }
    box->Init(type, count, rewardTag);
    return box;
}

void RewardBox::Awake() {
    PopupPanel::Awake();
    TextLabels::Fill(node());
    // Invoke in OnClickGet finds the action by this name, so the two strings must stay the same.
    RegisterMethod("Close", [this] { Close(); });
    if (CustomButton* get = ccget_CustomButton.get()) get->onClick.Subscribe([this] { OnClickGet(); }, this);
}

void RewardBox::Init(RewardType type, int count, const std::string& rewardTag) {
    mType = type;
    mRewardCount = count;
    mRewardsTag = rewardTag;
    if (engine::Text* label = cccount_Text.get()) label->SetText(std::to_string(count));
    if (engine::Image* icon = ccicon_Image.get()) {
        icon->LoadSprite(type == RewardType::gem ? "UI/Atlas/game:remind_dom" : "UI/Atlas/game:remind_coin");
        // Comes after LoadSprite because the size is taken from the sprite now loaded.
        icon->SetNativeSize();
    }
}

void RewardBox::OnClickGet() {
    // Two taps in one frame both reach here before the button is off.
    if (granted_) return;
    // Set before any currency moves, so a second call returns early whatever state the button is
    // in.
    granted_ = true;
    // Without an icon the popup's own node serves as the starting point.
    engine::Node* from = ccicon_Image.get() ? ccicon_Image.get()->node() : node();
    if (CustomButton* get = ccget_CustomButton.get()) get->SetEnabled(false);
    {
        // Lives to the end of this block. Raising onGranted below the closing brace would put the
        // caller's mark in a different save from the balance.
        PlayerStore::SaveScope together;
        if (mType == RewardType::gem) {
            GameManager::FlyGemFrom(from);
            GameManager::AddGem(mRewardCount, mRewardsTag);
        } else {
            GameManager::FlyCoinFrom(from);
            GameManager::AddCoin(mRewardCount, mRewardsTag);
        }
        onGranted.Raise();
    }
    Invoke("Close", kCloseDelay);
}
