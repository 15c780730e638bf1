// Pointer events through overlapping panels, canvas groups and nested canvases: who gets the tap, and
// the press, drag, release and hover sequences a finger or the mouse makes.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/image.h"
#include "support/ui_fixture.h"

using namespace engine;
using uitest::Recorder;

namespace {

// The canvas is 1280 x 720 with its centre at (640, 360): PanelA spans x 340..940, ButtonA 540..740,
// PanelB 740..1140 on top of PanelA's right part; the popup is the middle 300 x 200.
constexpr Vec2 kCentre(640, 360);
constexpr Vec2 kOverlap(800, 360);  // PanelA and PanelB both
constexpr Vec2 kCorner(50, 50);     // the nested canvas over the back

class PointerEvents : public uitest::UiTest {
protected:
    Node* canvas = nullptr;
    void SetUp() override {
        UiTest::SetUp();
        canvas = Load("UI/Prefabs/TestPanels");
        log->clear();
    }

public:
    Node* N(const char* name) { return canvas->FindDeep(name); }
    std::vector<std::string> Clicks() const { return Events(":click"); }
};

TEST_F(PointerEvents, TapReachesTheTopmostHandlerThatTakesIt) {
    struct Case {
        const char* name;
        std::function<void(PointerEvents&)> setup;
        Vec2 at;
        const char* clicked;
    };
    const Case cases[] = {
        {"button in the middle of its panel", [](PointerEvents&) {}, kCentre, "ButtonA"},
        {"image without a handler passes up to its parent", [](PointerEvents&) {}, kCentre + Vec2(5, 5),
         "ButtonA"},
        {"later sibling draws and hits over the earlier", [](PointerEvents&) {}, kOverlap, "PanelB"},
        {"group that blocks nothing lets the panel below have it",
         [](PointerEvents& t) { t.N("PanelB")->GetComponent<CanvasGroup>()->blocksRaycasts = false; },
         kOverlap, "PanelA"},
        {"transparent group still blocks",
         [](PointerEvents& t) { t.N("PanelB")->GetComponent<CanvasGroup>()->SetAlpha(0.f); }, kOverlap,
         "PanelB"},
        {"inactive panel is skipped", [](PointerEvents& t) { t.N("PanelB")->SetActive(false); }, kOverlap,
         "PanelA"},
        {"panel scaled to 0 is skipped",
         [](PointerEvents& t) { t.N("PanelB")->transform().SetLocalScale(Vec3(0, 1, 1)); }, kOverlap,
         "PanelA"},
        {"image that is no raycast target is skipped",
         [](PointerEvents& t) { t.N("PanelB")->GetComponent<Image>()->raycastTarget = false; }, kOverlap,
         "PanelA"},
        {"disabled handler passes it up",
         [](PointerEvents& t) { t.N("ButtonA")->GetComponent<uitest::DragRecorder>()->SetEnabled(false); },
         kCentre, "PanelA"},
        {"overriding canvas early in the tree sorts above the rest",
         [](PointerEvents& t) { t.N("Popup")->SetActive(true); }, kCentre, "Popup"},
        {"nested canvas without a raycaster of its own is not hit", [](PointerEvents&) {}, kCorner, "Back"},
        {"nested canvas with its own raycaster is",
         [](PointerEvents& t) { t.N("Nested")->AddComponent<GraphicRaycaster>(); }, kCorner, "Nested"},
        {"outside every panel: the back", [](PointerEvents&) {}, Vec2(100, 600), "Back"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        canvas->engine().DestroyImmediate(canvas);
        canvas = Load("UI/Prefabs/TestPanels");
        c.setup(*this);
        log->clear();
        Tap(c.at);
        EXPECT_EQ(Clicks(), std::vector<std::string>{c.clicked});
        // The press and the release went to the same handler as the click.
        EXPECT_EQ(Events(":down"), std::vector<std::string>{c.clicked});
        EXPECT_EQ(Events(":up"), std::vector<std::string>{c.clicked});
    }
}

TEST_F(PointerEvents, PointerDataNamesPositionButtonAndObjects) {
    Tap(kCentre + Vec2(5, 5));
    auto* rec = N("ButtonA")->GetComponent<Recorder>();
    const PointerEventData& d = rec->last;  // the click
    EXPECT_EQ(d.position, kCentre + Vec2(5, 5));
    EXPECT_EQ(d.button, PointerButton::Left);
    EXPECT_EQ(d.pointerPress.get(), N("ButtonA"));
    EXPECT_EQ(d.rawPointerPress.get(), N("Icon"));
    EXPECT_EQ(d.pointerCurrentRaycast.node.get(), N("Icon"));
    EXPECT_EQ(d.pointerEnter.get(), N("Icon"));
    EXPECT_TRUE(ui->eventSystem().IsPointerOverUi());
}

TEST_F(PointerEvents, PressDragAndReleaseDecideTheClick) {
    struct Case {
        const char* name;
        std::vector<Vec2> path;  // press at the first point, move through the rest, release at the last
        std::vector<std::string> clicks;
        std::vector<std::string> drags;
    };
    const Case cases[] = {
        {"still tap", {kCentre}, {"ButtonA"}, {}},
        {"wobble under the drag threshold", {kCentre, kCentre + Vec2(6, 0), kCentre}, {"ButtonA"}, {}},
        // The button takes its own drag, so the press stays its own and a release over it clicks.
        {"drag within the button",
         {kCentre, kCentre + Vec2(60, 0), kCentre + Vec2(80, 10)},
         {"ButtonA"},
         {"ButtonA"}},
        {"drag off the button and release elsewhere", {kCentre, kCentre + Vec2(0, 150)}, {}, {"ButtonA"}},
        {"off and back on before the release",
         {kCentre, kCentre + Vec2(0, 150), kCentre},
         {"ButtonA"},
         {"ButtonA"}},
        // PanelA takes no drags: moving far keeps the press, and the release over the back clicks nothing.
        {"press on a panel, release on another", {Vec2(400, 360), Vec2(100, 600)}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log->clear();
        Press(c.path.front());
        for (size_t i = 1; i < c.path.size(); ++i)
            MoveTo(c.path[i]);
        Release(c.path.back());
        EXPECT_EQ(Clicks(), c.clicks);
        EXPECT_EQ(Events(":begindrag"), c.drags);
        EXPECT_EQ(Events(":enddrag"), c.drags);
    }
}

TEST_F(PointerEvents, EnterAndExitFollowTheMouseThroughTheTree) {
    MoveTo(Vec2(400, 360));  // PanelA
    MoveTo(kCentre);         // its child ButtonA (through Icon)
    MoveTo(Vec2(100, 600));  // Back
    std::vector<std::string> hover;
    for (const auto& e : *log)
        if (e.find(":enter") != std::string::npos || e.find(":exit") != std::string::npos) hover.push_back(e);
    EXPECT_EQ(hover, (std::vector<std::string>{"PanelA:enter", "ButtonA:enter", "ButtonA:exit", "PanelA:exit",
                                               "Back:enter"}));
}

TEST_F(PointerEvents, TouchesLeaveOnLiftAndOnlyOneFingerCountsWithMultiTouchOff) {
    input->SetMultiTouchEnabled(false);
    input->InjectTouch(0, TouchPhase::Began, kCentre);
    input->InjectTouch(1, TouchPhase::Began, Vec2(400, 360));  // a second finger on PanelA
    Frames(1);
    EXPECT_EQ(input->touchCount(), 1);
    input->InjectTouch(1, TouchPhase::Ended, Vec2(400, 360));
    input->InjectTouch(0, TouchPhase::Ended, kCentre);
    Frames(1);
    EXPECT_EQ(Clicks(), std::vector<std::string>{"ButtonA"});
    // The lifted finger hovers nothing any more.
    EXPECT_EQ(Events(":exit"), (std::vector<std::string>{"ButtonA", "PanelA"}));

    log->clear();
    input->SetMultiTouchEnabled(true);
    input->InjectTouch(0, TouchPhase::Began, kCentre);
    input->InjectTouch(1, TouchPhase::Began, Vec2(400, 360));
    Frames(1);
    EXPECT_EQ(input->touchCount(), 2);
    input->InjectTouch(1, TouchPhase::Ended, Vec2(400, 360));
    input->InjectTouch(0, TouchPhase::Ended, kCentre);
    Frames(1);
    EXPECT_EQ(Clicks(), (std::vector<std::string>{"PanelA", "ButtonA"}));
}

TEST_F(PointerEvents, OtherMouseButtonsArriveWithTheirButton) {
    input->InjectMouseMove(kCentre);
    input->InjectMouseButton(PointerButton::Right, true, kCentre);
    input->InjectMouseButton(PointerButton::Right, false, kCentre);
    Frames(1);
    EXPECT_EQ(Clicks(), std::vector<std::string>{"ButtonA"});
    EXPECT_EQ(N("ButtonA")->GetComponent<Recorder>()->last.button, PointerButton::Right);
}

TEST(UiService, FindsCanvasesMadeBeforeIt) {
    Engine e;
    Node* n = e.CreateNode("Canvas");
    n->AddComponent<Canvas>();
    n->AddComponent<GraphicRaycaster>();
    n->AddComponent<Image>();
    auto& ui = e.AddSubsystem<UiSystem>(e);
    e.Step(1.0 / 60.0);
    EXPECT_EQ(ui.Raycast(Vec2(10, 10)).node.get(), n);
}

// A handler that destroys its own node at once on the press.
struct SelfDestroyer : Component, IPointerDownHandler {
    void OnPointerDown(PointerEventData&) override { engine().DestroyImmediate(node()); }
};

TEST_F(PointerEvents, HandlersMayDestroyWhatWasPressed) {
    N("ButtonA")->AddComponent<SelfDestroyer>();
    Press(kCentre);
    EXPECT_EQ(N("ButtonA"), nullptr);
    MoveTo(kCentre + Vec2(50, 0));
    Release(kCentre + Vec2(50, 0));
    Tap(kCentre);
    EXPECT_EQ(Clicks(), std::vector<std::string>{"PanelA"});
}

// A game handler that throws.
struct Thrower : Component, IPointerClickHandler {
    void OnPointerClick(PointerEventData&) override { throw std::runtime_error("no such level"); }
};

TEST_F(PointerEvents, AHandlerThatThrowsIsLoggedAndTheOthersStillRun) {
    N("ButtonA")->AddComponent<Thrower>();
    LogCapture logs;
    Tap(kCentre);
    EXPECT_TRUE(logs.Contains(LogLevel::Error, "pointer handler on 'ButtonA' threw: no such level"));
    EXPECT_EQ(Clicks(), std::vector<std::string>{"ButtonA"});
    Tap(kCentre);
    EXPECT_EQ(Clicks().size(), 2u);
}

TEST_F(PointerEvents, WorldCanvasIsHitThroughItsCameraRay) {
    Tap(kCentre);
    EXPECT_EQ(Clicks(), std::vector<std::string>{"ButtonA"});
    // Screen overlays cover world canvases; without them the world canvas below is reached.
    engine.DestroyImmediate(canvas);
    log->clear();
    Node* world = engine.CreateNode("WorldCanvas");
    auto* c = world->AddComponent<Canvas>();
    c->renderMode = RenderMode::WorldSpace;
    auto* rc = world->AddComponent<GraphicRaycaster>();
    world->GetComponent<RectTransform>()->SetSizeDelta(Vec2(200, 100));
    world->transform().SetPosition(Vec3(0, 0, 10));
    world->transform().SetLocalScale(Vec3(0.01f));  // 2 x 1 world units
    world->AddComponent<Image>();
    auto* rec = world->AddComponent<Recorder>();
    rec->log = log;
    Frames(1);
    LogCapture logs;
    Tap(Vec2(640, 360));
    EXPECT_TRUE(Clicks().empty());  // no camera yet: not hittable, said once
    EXPECT_TRUE(logs.Contains(LogLevel::Warning, "has no camera"));
    // An orthographic camera at the origin looking down +z, 100 pixels a world unit, centred on the screen.
    rc->screenToRay = [](Vec2 p, Ray& ray) {
        ray.origin = Vec3((p.x - 640.f) / 100.f, (p.y - 360.f) / 100.f, 0.f);
        ray.direction = Vec3(0, 0, 1);
        return true;
    };
    log->clear();
    Tap(Vec2(640 + 90, 360 + 40));  // (0.9, 0.4): inside
    Tap(Vec2(640 + 110, 360));      // (1.1, 0): outside
    EXPECT_EQ(Clicks(), (std::vector<std::string>{"WorldCanvas"}));
    // Turned away from the camera by 60 degrees about y, it is half as wide on the screen.
    world->transform().SetRotation(math::Euler(0, 60, 0));
    Frames(1);
    log->clear();
    Tap(Vec2(640 + 40, 360));
    Tap(Vec2(640 + 60, 360));
    EXPECT_EQ(Clicks(), (std::vector<std::string>{"WorldCanvas"}));
}

}  // namespace
