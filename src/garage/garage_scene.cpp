/*
 * Runs the parts of a garage that do not depend on the kind of item: finding the layout's nodes,
 * stepping an index through the items and routing button, panel and touch events. Awake sets
 * everything up and has the derived class draw the first item through ShowSelected; later changes
 * of item go through SetSelectIndex. Play, the back button and the back key all leave through
 * LoadingScene to the same scene. Handlers on the item panel and the touch relay are held in
 * mSubscriptions, which OnDestroy empties.
 */
#include "garage/garage_scene.h"

#include <cmath>

#include "app/game_scene_entry.h"
#include "app/loading_scene.h"
#include "data/state/game_manager.h"
#include "data/state/game_platform.h"
#include "data/state/player_store.h"
#include "data/state/shop_data.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/weak_call.h"
#include "engine/input/input.h"
#include "engine/render/render_system.h"
#include "engine/tween/tween_shortcuts.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "garage/gem_get_panel.h"
#include "garage/shop_item_attribute_panel.h"
#include "garage/shop_tag_box.h"
#include "ui/custom_button.h"
#include "ui/sample_sound2d.h"
#include "ui/text_labels.h"
#include "ui/token_box.h"
#include "ui/widget_event.h"

namespace {
constexpr float kGobackSlide = 0.6f;
constexpr const char* kGemOfferTitle = "@10001";
// The room is lit by its own lamps: none of the last race's fog or sky reaches in.
const engine::Color kRoomAmbient{0.45f, 0.45f, 0.5f, 1.f};
}  // namespace

// The order matters: nodes are cached and the item panel and tag strip created before the first
// item is shown, because ShowSelected draws into them. The swipe relay comes last, so returning
// early without it costs only the swipe.
void GarageScene::Awake() {
    SceneBase::Awake();
    if (engine::RenderSystem* render = engine::RenderSystem::Of(engine())) {
        engine::RenderSettings& look = render->settings();
        look.fog = false;
        look.skybox = nullptr;
        look.ambientLight = kRoomAmbient;
    }
    // The home page compares this with today to decide whether its garage button preselects anew.
    GameManager::store().SetInt(visitDayKey(), GameManager::nowDay());

    // Texts can sit under roots other than this node's, so every root of the scene is filled.
    if (engine::Scene* scene = node()->scene())
        for (size_t i = 0; i < scene->rootCount(); ++i)
            TextLabels::Fill(scene->root(i));

    // Stores the node in its slot and returns it for use within Awake. A missing node is logged
    // and leaves the slot empty, and opening goes on; later code therefore tests a slot before
    // using it.
    auto cache = [this](engine::Weak<engine::Node>& slot, const char* name) {
        engine::Node* n = FindNode(name);
        if (!n) LOG_ERROR("garage") << "the garage's layout has no \"" << name << "\"";
        slot = engine::Weak<engine::Node>(n);
        return n;
    };
    engine::Node* canvas = cache(mCanvas, "Canvas");
    engine::Node* bottom = cache(mBottomPage, "BottomPage");
    cache(mLeftArrow, "leftArrow");
    cache(mRightArrow, "rightArrow");
    engine::Node* goback = cache(mGoback, "goback");
    cache(mPopupLayer, "PopupLayer");
    cache(mNormalRoom, "NormalRoom");
    // Only the Text component is kept; this local slot exists because the helper needs one to
    // write to.
    engine::Weak<engine::Node> nameNode;
    if (engine::Node* n = cache(nameNode, "name"))
        mName = engine::Weak<engine::Text>(n->GetComponent<engine::Text>());
    engine::Weak<engine::Node> tagHolder;
    if (engine::Node* holder = cache(tagHolder, "tagBox"))
        mShopTagBox = engine::Weak<ShopTagBox>(ShopTagBox::Create(holder));

    // Without the bottom page there is no parent for the item panel, so mItemPanel stays empty and
    // Play, gem and upgrade events are not hooked.
    if (bottom) {
        ShopItemAttributePanel* panel = CreateItemPanel(bottom);
        mItemPanel = engine::Weak<ShopItemAttributePanel>(panel);
        if (panel) {
            mSubscriptions.Add(panel, panel->onClickPlay, [this] { OnClickPlay(); });
            mSubscriptions.Add(panel, panel->onGemBuyFailed, [this] { OnGemBuyFailed(); });
            mSubscriptions.Add(panel, panel->onUpgraded, [this](ShopData* sd) { OnUpgraded(sd); });
        }
    }
    HookButton(mLeftArrow.get(), &GarageScene::OnClickLeft);
    HookButton(mRightArrow.get(), &GarageScene::OnClickRight);
    if (goback) {
        // Slides in from where the layout puts it.
        if (auto* rect = goback->GetComponent<engine::RectTransform>())
            engine::tween::AnchoredMoveX(rect, 0.f, kGobackSlide).SetEase(engine::Ease::OutBounce);
        HookButton(goback, &GarageScene::OnClickGoback);
    }

    // Read once and not refreshed later, and needed before the range check below: with 5 items the
    // valid indices are 0 to 4.
    mCount = ItemCount();
    // Called a single time, because taking the preset item also clears it. With no item, or one
    // whose index is out of range, mSelectIndex stays 0 and ShowSelected is not called.
    if (ShopData* first = TakeFirstItem()) {
        if (first->index >= 0 && first->index < mCount) {
            mSelectIndex = first->index;
            ShowSelected();
        } else {
            LOG_WARN("garage") << "the item to show first has index " << first->index << ", outside 0.."
                               << mCount - 1 << "; nothing shown";
        }
    }
    if (canvas) TokenBox::Create(canvas);
    OnCreated();

    engine::Node* full = FindNode("FullScreenEvent");
    WidgetEvent* relay = full ? full->GetComponent<WidgetEvent>() : nullptr;
    if (!relay) {
        LOG_ERROR("garage") << "the garage's layout has no \"FullScreenEvent\" with a WidgetEvent; no swipe";
        return;
    }
    mScreenEvent = engine::Weak<WidgetEvent>(relay);
    // The press handler stays for the scene's whole life; drag and release handlers are added and
    // removed by SubscribeTouch and UnsubscribeTouch.
    mSubscriptions.Add(relay, relay->onPointerDown, engine::WeakCall(this, &GarageScene::OnTouchScreenBegin));
}

void GarageScene::Update() {
    SceneBase::Update();
    // While a scene is loading the back key is ignored, or it would ask for a second change of
    // scene on top of the first.
    if (LoadingScene::Loading) return;
    engine::Input* input = engine::Input::Of(engine());
    if (input && input->backKeyUp()) OnClickGoback();
}

void GarageScene::OnDestroy() {
    // The handlers on the relay and the item panel hold the scene by reference: they go now, not
    // when the scene is freed.
    mSubscriptions.Clear();
    SceneBase::OnDestroy();
}

// A null button is passed over in silence because the lookup in Awake has already logged it; a
// node without a CustomButton is logged here.
void GarageScene::HookButton(engine::Node* button, void (GarageScene::*handler)()) {
    CustomButton* b = button ? button->GetComponent<CustomButton>() : nullptr;
    if (!b) {
        if (button)
            LOG_ERROR("garage") << "\"" << button->name() << "\" has no CustomButton; it does nothing";
        return;
    }
    b->onClick.Subscribe([this, handler] { (this->*handler)(); }, this);
}

// Writing the index already shown is not skipped: it draws the item again.
void GarageScene::SetSelectIndex(int value) {
    if (value < 0 || value >= mCount) return;
    mSelectIndex = value;
    ShowSelected();
}

// At index 0 this asks for -1, which SetSelectIndex drops, so the first item stays.
void GarageScene::OnClickLeft() {
    SetSelectIndex(mSelectIndex - 1);
}

// On the last of 5 items this asks for 5, outside 0 to 4, and nothing changes.
void GarageScene::OnClickRight() {
    SetSelectIndex(mSelectIndex + 1);
}

// The item is equipped before the scene change is requested. If there is none at the index, the
// scene is left all the same.
void GarageScene::OnClickPlay() {
    if (ShopData* item = ItemAt(mSelectIndex)) Equip(item);
    LoadingScene::GotoScene(GameSceneEntry::kSceneName, "LoadingScene");
}

// Leaves without equipping the item shown; the back key calls it as well.
void GarageScene::OnClickGoback() {
    LoadingScene::GotoScene(GameSceneEntry::kSceneName, "LoadingScene");
}

// Null is turned away here because ShowName reads the item without a check of its own.
void GarageScene::OnUpgraded(ShopData* sd) {
    if (!sd) return;
    ShowName(sd);
    PlayUpgradeEffect();
    SampleSound2D::PlayEffect("1013");
}

// Changes only the alpha, so the page's node stays active and its item panel keeps its state and
// handlers. Without a CanvasGroup nothing happens.
void GarageScene::SetBottomPageAlpha(float alpha) {
    engine::Node* bottom = mBottomPage.get();
    if (auto* group = bottom ? bottom->GetComponent<engine::CanvasGroup>() : nullptr) group->SetAlpha(alpha);
}

// The page is hidden before the popup is created, because a popup that cannot open calls its close
// callback at once. In the other order that call would come first and the page would stay at alpha
// 0.
void GarageScene::OnGemBuyFailed() {
    SetBottomPageAlpha(0.f);
    // The callback holds the scene weakly, as the popup's closing may come after the scene has
    // gone.
    engine::Weak<GarageScene> self(this);
    GemGetPanel::Create(
        mPopupLayer.get(),
        [self] {
            if (GarageScene* s = self.get()) s->SetBottomPageAlpha(1.f);
        },
        kGemOfferTitle, eAdsTag::reward_gem_getfree);
}

// With 5 items, index 0 hides the left arrow and index 4 the right one. A single item hides both,
// and so does an empty list, where 0 < -1 fails.
void GarageScene::ShowArrows() {
    if (engine::Node* left = mLeftArrow.get()) left->SetActive(mSelectIndex > 0);
    if (engine::Node* right = mRightArrow.get()) right->SetActive(mSelectIndex < mCount - 1);
}

void GarageScene::ShowName(ShopData* item) {
    if (engine::Text* name = mName.get()) name->SetText(item->name());
}

void GarageScene::KeepRoomShown() {
    if (engine::Node* room = mNormalRoom.get()) room->SetActive(true);
}

// A canvas 1280 units wide on a 2560 pixel screen gives 0.5, so a drag of 100 pixels is 50 units.
// If either width is missing or not positive the result is 1, which also avoids a division by
// zero.
float GarageScene::CanvasUnitsPerPixel() const {
    engine::Node* canvas = mCanvas.get();
    auto* rect = canvas ? canvas->GetComponent<engine::RectTransform>() : nullptr;
    engine::Input* input = engine::Input::Of(engine());
    const float width = rect ? rect->rect().width : 0.f;
    const int screen = input ? input->screenWidth() : 0;
    if (width <= 0.f || screen <= 0) return 1.f;
    return width / static_cast<float>(screen);
}

// Old handlers are removed first, so a second press without a release in between does not make
// each drag count twice.
void GarageScene::SubscribeTouch(bool withRelease) {
    UnsubscribeTouch();
    WidgetEvent* relay = mScreenEvent.get();
    if (!relay) return;
    mSubscriptions.Add(relay, relay->onDrag, engine::WeakCall(this, &GarageScene::OnDragScreen));
    if (withRelease)
        mSubscriptions.Add(relay, relay->onPointerUp, engine::WeakCall(this, &GarageScene::OnTouchScreenEnd));
}

// Only drag and release are dropped; the press handler on the same relay stays, so the next touch
// can begin a new swipe.
void GarageScene::UnsubscribeTouch() {
    if (WidgetEvent* relay = mScreenEvent.get()) {
        mSubscriptions.Remove(relay->onDrag);
        mSubscriptions.Remove(relay->onPointerUp);
    }
}

void GarageScene::Haptic() {
    GamePlatform::Installed().TapticImpact(GamePlatform::TapticImpactType::Medium);
}
