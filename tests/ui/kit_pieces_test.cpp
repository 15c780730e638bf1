// The smaller pieces: shaped "@" labels (the update prompt included), the spinner's looping tween, the
// underline bar, a tappable list item in a scroll view, request headers in order, and the effects of
// GameManager that need no currency bar.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/state/game_manager.h"
#include "data/state/game_presentation.h"
#include "engine/core/engine.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/primitive_mesh.h"
#include "engine/services/device.h"
#include "engine/services/service_settings.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "engine/ui/text_shaper.h"
#include "support/installed_seams.h"
#include "ui/extension_method.h"
#include "ui/scroll_rect_drag.h"
#include "ui/text_labels.h"
#include "ui/ui_kit_fixture.h"
#include "ui/version_upgrade_dialog.h"
#include "ui/widget_under_line.h"
#include "ui/zp_utils.h"

using engine::Node;
using engine::Vec2;
using uikittest::UiKitTest;

namespace {
struct DocBridge : GamePlatform {
    nlohmann::json doc;
    const nlohmann::json* remoteJsonData() const override { return &doc; }
};
}  // namespace

class ShapedTest : public UiKitTest {
protected:
    void SetUp() override {
        UiKitTest::SetUp();
        // A shaper that marks what it saw, standing in for the Farsi one.
        engine::TextShaper::Install([](std::string_view t) { return "<" + std::string(t) + ">"; });
        engine::TextShaper::SetEnabled(true);
    }
};

TEST_F(ShapedTest, UpdatePromptLabelsAreShapedLikeEveryOtherLabel) {
    engine::ServiceSettings settings;
    settings.appVersion = "1.0";
    engine.AddSubsystem<engine::Device>(engine, settings);
    testsupport::InstalledPlatform<DocBridge> bridge;
    bridge.doc = {
        {"lastVersion", {{"version", "1.1"}, {"content", "notes"}, {"url", "https://example.invalid/"}}}};
    VersionUpgradeDialog::Show();
    Node* dialog = engine.Find("VersionUpgradeDialog");
    ASSERT_NE(dialog, nullptr);
    const std::string expected = GameManager::GetText("@50040");
    EXPECT_EQ(expected.front(), '<');
    EXPECT_EQ(ZPUtils::FindComponent<engine::Text>(dialog, "@50040")->text(), expected);
    // The release text is the remote's own, shown unchanged.
    EXPECT_EQ(ZPUtils::FindComponent<engine::Text>(dialog, "Content")->text(), "notes");
    // Every kit layout fills its labels the same way.
    Node* box = ZPUtils::Instantiate("UI/Prefabs/MessageBox", canvas);
    EXPECT_EQ(TextLabels::Fill(box), 1);
    EXPECT_EQ(ZPUtils::FindComponent<engine::Text>(box, "@50041")->text(), GameManager::GetText("@50041"));
}

TEST_F(UiKitTest, UpdateButtonOpensTheAddressWithoutAShellAndCloses) {
    engine::ServiceSettings settings;
    settings.appVersion = "1.0";
    auto& device = engine.AddSubsystem<engine::Device>(engine, settings);
    std::vector<std::string> opened;
    device.SetUrlOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    testsupport::InstalledPlatform<DocBridge> bridge;
    bridge.doc = {
        {"lastVersion", {{"version", "2.0"}, {"content", "c"}, {"url", "https://example.invalid/get"}}}};
    VersionUpgradeDialog::Show();
    Node* dialog = engine.Find("VersionUpgradeDialog");
    ASSERT_NE(dialog, nullptr);
    engine::Weak<Node> weak(dialog);
    ZPUtils::FindComponent<CustomButton>(dialog, "upgrade")->onClick.Raise();
    Frames(1);
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.invalid/get"}));
    EXPECT_FALSE(weak);

    // A remote address of another scheme is refused by the device, and the dialog still closes.
    VersionUpgradeDialog::hasShowed = false;
    bridge.doc["lastVersion"]["url"] = "file:///etc/passwd; rm -rf ~";
    VersionUpgradeDialog::Show();
    dialog = engine.Find("VersionUpgradeDialog");
    ASSERT_NE(dialog, nullptr);
    log.Clear();
    ZPUtils::FindComponent<CustomButton>(dialog, "upgrade")->onClick.Raise();
    Frames(1);
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.invalid/get"})) << "nothing more was opened";
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "refused to open 'file:"));
    EXPECT_EQ(engine.Find("VersionUpgradeDialog"), nullptr);
}

TEST_F(UiKitTest, SpinnerTurnsOnUnscaledTimeAndRestartsFromItsPoseWhenShownAgain) {
    engine.time().SetTimeScale(0.f);
    Node* overlay = ZPUtils::Instantiate("Prefabs/WaittingDialog");
    ASSERT_NE(overlay, nullptr);
    Node* spinner = ZPUtils::FindSceneNodeByNameInAllChildren(overlay, "spinner");
    ASSERT_NE(spinner, nullptr);
    auto z = [&] {
        return std::fmod(std::fmod(spinner->transform().localEulerAngles().z, 360.f) + 360.f, 360.f);
    };
    Seconds(0.25);  // a quarter turn clockwise
    EXPECT_NEAR(z(), 270.f, 3.f);
    spinner->SetActive(false);
    spinner->SetActive(true);
    EXPECT_NEAR(z(), 0.f, 1e-3f);
    Seconds(1.5);  // past a whole turn: it keeps spinning, the same way
    EXPECT_NEAR(z(), 180.f, 3.f);
}

TEST_F(UiKitTest, UnderlineIsABarUnderTheMeasuredTextInItsColour) {
    Node* link = canvas->CreateChild("link");
    auto* rt = link->AddComponent<engine::RectTransform>();
    rt->SetSizeDelta(Vec2(400.f, 60.f));
    auto* text = link->AddComponent<engine::Text>();
    text->SetText("Privacy policy");
    text->SetFontSize(30);
    text->SetColor(engine::Color(0.2f, 0.5f, 1.f, 1.f));
    text->alignment = engine::TextAnchor::MiddleCenter;
    auto* under = link->AddComponent<WidgetUnderLine>();
    Frames(2);
    engine::Image* bar = under->bar();
    ASSERT_NE(bar, nullptr);
    auto* barRect = bar->node()->GetComponent<engine::RectTransform>();
    EXPECT_NEAR(barRect->sizeDelta().x, text->preferredWidth(), 1.f);
    EXPECT_FLOAT_EQ(barRect->sizeDelta().y, 2.f);
    EXPECT_EQ(bar->color(), text->color());
    // From the text's left edge (centred in the rect), and under its line: the bar's top at most a few
    // pixels below the line's box, never across the words.
    EXPECT_NEAR(barRect->anchoredPosition().x, -text->preferredWidth() / 2.f, 1.f);
    const float top = barRect->anchoredPosition().y + barRect->sizeDelta().y;
    const float lineBottom = -text->preferredHeight() / 2.f;
    EXPECT_LE(top, lineBottom);
    EXPECT_GE(top, lineBottom - 6.f);
    // A longer text widens the bar on the next frame.
    text->SetText("Privacy policy and terms");
    Frames(1);
    EXPECT_NEAR(barRect->sizeDelta().x, text->preferredWidth(), 1.f);
}

TEST_F(UiKitTest, ListItemTapsUnlessTheListIsDragged) {
    Node* view = canvas->CreateChild("list");
    auto* viewRect = view->AddComponent<engine::RectTransform>();
    viewRect->SetSizeDelta(Vec2(400.f, 300.f));
    view->AddComponent<engine::Image>();
    auto* scroll = view->AddComponent<engine::ScrollRect>();
    scroll->horizontal = false;
    Node* content = view->CreateChild("content");
    auto* contentRect = content->AddComponent<engine::RectTransform>();
    contentRect->SetSizeDelta(Vec2(400.f, 900.f));
    scroll->SetContent(contentRect);
    Node* item = content->CreateChild("item");
    item->AddComponent<engine::RectTransform>()->SetSizeDelta(Vec2(400.f, 100.f));
    item->AddComponent<engine::Image>();
    auto* group = item->AddComponent<engine::CanvasGroup>();
    auto* drag = item->AddComponent<ScrollRectDrag>();
    drag->canvasGroup = engine::Weak<engine::CanvasGroup>(group);
    drag->SoundKey = "";
    int clicks = 0;
    drag->onClick.Subscribe([&] { ++clicks; });
    Frames(2);
    ASSERT_EQ(drag->scrollRect(), scroll);
    Vec2 at = Center(item);
    Press(at);
    Frames(10);
    EXPECT_NEAR(group->alpha(), 0.3f, 1e-3f);
    Release(at);
    EXPECT_EQ(clicks, 1);
    float before = contentRect->anchoredPosition().y;
    Press(at);
    for (int i = 1; i <= 6; ++i)
        MoveTo(at + Vec2(0.f, 20.f * float(i)));
    Release(at + Vec2(0.f, 120.f));
    Frames(10);
    EXPECT_EQ(clicks, 1) << "a drag cancels the tap";
    EXPECT_GT(contentRect->anchoredPosition().y, before) << "and moves the list";
    EXPECT_NEAR(group->alpha(), 1.f, 1e-3f);
}

TEST(ExtensionMethod, HeadersAreSetInTheMapsOrderReplacingTheirNamesakes) {
    engine::HttpRequest request = engine::HttpRequest::Get("http://127.0.0.1:1/", {{"bundleId", "old"}});
    ExtensionMethod::SetRequestHeader(
        request, ExtensionMethod::Headers{
                     {"Content-Type", "application/json"}, {"bundleid", "com.example"}, {"apiKey", "k"}});
    EXPECT_EQ(request.headers,
              (engine::HttpHeaders{
                  {"bundleId", "com.example"}, {"Content-Type", "application/json"}, {"apiKey", "k"}}));
}

namespace {
// Effects made by the kit, as the game's presentation makes them.
struct KitEffects : GamePresentation {
    Node* Instantiate(std::string_view path, Node* parent) override {
        return ZPUtils::Instantiate(path, parent);
    }
};
}  // namespace

TEST_F(UiKitTest, EffectsByNameFlashAndFingerHint) {
    testsupport::InstalledPresentation<KitEffects> effects;
    // A model to outline: the flash takes its mesh as the emission shape.
    Node* model = engine.CreateNode("model");
    model->AddComponent<engine::MeshFilter>()->SetSharedMesh(
        engine::PrimitiveMesh(engine::PrimitiveType::Sphere));
    model->AddComponent<engine::MeshRenderer>();
    Node* flash = GameManager::PlayFlash(model);
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(flash->parent(), model);
    auto* ps = flash->GetComponent<engine::ParticleSystem>();
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->shape.shapeType, engine::ParticleSystemShapeType::Mesh);
    EXPECT_EQ(ps->shape.mesh, model->GetComponent<engine::MeshFilter>()->sharedMesh());
    Frames(2);
    std::vector<engine::Particle> out;
    ASSERT_GT(ps->GetParticles(out), 0);
    for (const auto& p : out)  // born on the sphere's surface, radius 0.5, and a little way out
        EXPECT_NEAR(glm::length(p.position), 0.5f, 0.1f);

    // Systems in world space move into the custom space; the others stay.
    Node* boss = engine.CreateNode("boss");
    Node* fx = boss->CreateChild("fx");
    auto* world = fx->AddComponent<engine::ParticleSystem>();
    world->main.simulationSpace = engine::ParticleSystemSimulationSpace::World;
    auto* local = fx->CreateChild("local")->AddComponent<engine::ParticleSystem>();
    GameManager::TranslateEffectSimulationWorldToCustom(fx, boss);
    EXPECT_EQ(world->main.simulationSpace, engine::ParticleSystemSimulationSpace::Custom);
    EXPECT_EQ(world->main.customSimulationSpace.get(), boss);
    EXPECT_EQ(local->main.simulationSpace, engine::ParticleSystemSimulationSpace::Local);

    // The finger draws above the UI from its own canvas and takes the pointer there.
    Node* button = ZPUtils::Instantiate("UI/Prefabs/Common/ButtonGreen", canvas);
    Node* hint = GameManager::ShowFingerHint(button);
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->parent(), button);
    auto* own = button->GetComponent<engine::Canvas>();
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->overrideSorting);
    EXPECT_EQ(own->sortingOrder, 100);
    EXPECT_NE(button->GetComponent<engine::GraphicRaycaster>(), nullptr);

    // A timed effect goes after its delay of game time.
    Node* timed = GameManager::PlayITOEffectByPath("Effect/flash/flash", nullptr, 0.5f);
    ASSERT_NE(timed, nullptr);
    engine::Weak<Node> weak(timed);
    Seconds(0.4);
    EXPECT_TRUE(weak);
    Seconds(0.2);
    EXPECT_FALSE(weak);
}
