// The UI lays out only after a change that can move a rect or change what it draws: each such change
// raises the need for a pass, the next frame's pass shows it, and frames with no change run none.
#include <gtest/gtest.h>

#include <functional>

#include "engine/tween/tween_shortcuts.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_tweens.h"
#include "support/ui_fixture.h"

using namespace engine;

namespace {

// The layout prefab names it; here the screen has no insets.
struct SafeAreaInset : Component {};

// Fixture for the layout pass tests. It keeps two copies of one prefab loaded, so a test can
// change one canvas and watch the draw order against the other. The tests compare the UI's pass
// counter before and after a change, then read the rects and the draw list.
class LayoutPass : public uitest::UiTest {
public:  // the cases below are lambdas on the fixture
    using EngineTest::engine;
    using UiTest::input;
    using UiTest::ui;
    // Two screens, the main one drawn above the other.
    Node* other = nullptr;
    Node* screen = nullptr;

    void SetUp() override {
        UiTest::SetUp();
        // Comes before Fresh(), since loading the prefab looks the component up by this name.
        res->components().Register<SafeAreaInset>("SafeAreaInset");
        Fresh();
    }
    // Puts the scene back to a known, settled state, so table cases don't depend on their order.
    // Node pointers taken before the call are dead after it.
    void Fresh() {
        // Both are null on the first call from SetUp. Later the old screens go at once, so none of
        // their graphics are drawn beside the new ones.
        for (Node* n : {screen, other})
            if (n) engine.DestroyImmediate(n);
        // Undoes the cases that resize the screen; the expected numbers below assume 1280 x 720,
        // where the canvas scale is 1.
        input->SetScreenSize(1280, 720);
        // The load order matters: the later canvas draws above the earlier one while their sorting
        // orders are equal.
        other = Load("UI/Prefabs/TestScreen");
        screen = Load("UI/Prefabs/TestScreen");
        Frames(2);
    }

    // Searches the main screen only. The other screen has nodes of the same names, so reach those
    // through other->FindDeep.
    Node* Deep(const char* name) const { return screen->FindDeep(name); }
    // The node must carry a graphic; there is no null check.
    int DrawIndex(Node* n) const { return n->GetComponent<Graphic>()->drawIndex(); }
    // Looks for this very component by address, so the same graphic on the other screen doesn't
    // count.
    bool Drawn(const Component* c) const {
        for (const DrawItem& item : ui->drawList())
            if (item.graphic.get() == c) return true;
        return false;
    }
};

// Runs each table entry on fresh screens: idle frames must leave the pass counter alone, the
// change must raise it within one frame, and the frames after that must leave it alone again.
TEST_F(LayoutPass, EachChangeIsLaidOutByTheNextFrameAndNothingElseIs) {
    struct Case {
        const char* name;
        std::function<void(LayoutPass&)> change;
        std::function<void(LayoutPass&)> shows;  // what the pass after the change must show
    };
    const Case cases[] = {
        {"a rect field",
         [](LayoutPass& t) {
             // The icon is 64 wide with its pivot in the middle, so its left edge lands at 160 -
             // 32 = 128.
             t.Deep("coinIcon")->GetComponent<RectTransform>()->SetAnchoredPosition(Vec2(160, 0));
         },
         [](LayoutPass& t) { EXPECT_NEAR(ScreenRect(t.Deep("coinIcon")).x, 128.f, 0.01f); }},
        {"a local position, as a tween moves it",
         [](LayoutPass& t) { t.Deep("frame")->transform().SetLocalPosition(Vec3(50, 20, 0)); },
         [](LayoutPass& t) {
             // The frame is anchored at the middle of the screen, so its local and anchored
             // positions are the same numbers.
             EXPECT_EQ(t.Deep("frame")->GetComponent<RectTransform>()->anchoredPosition(), Vec2(50, 20));
         }},
        {"a node switched on", [](LayoutPass& t) { t.Deep("hidden")->SetActive(true); },
         [](LayoutPass& t) {
             // It takes the third cell of the first row: the grid's left edge -300, padding 20,
             // two cells with spacing 2 x 110, half a cell 50, which gives -10.
             EXPECT_NEAR(t.Deep("hidden")->transform().localPosition().x, -10.f, 0.01f);
             EXPECT_TRUE(t.Drawn(t.Deep("hidden")->GetComponent<Image>()));
         }},
        {"a node switched off", [](LayoutPass& t) { t.Deep("c0")->SetActive(false); },
         [](LayoutPass& t) {
             EXPECT_FALSE(t.Drawn(t.Deep("c0")->GetComponent<Image>()));
             // The first cell's middle: -300 + 20 + 50 = -230.
             EXPECT_NEAR(t.Deep("c1")->transform().localPosition().x, -230.f, 0.01f) << "c1 takes c0's cell";
         }},
        {"a new child",
         [](LayoutPass& t) {
             Node* n = t.Deep("frame")->CreateChild("badge");
             n->AddComponent<RectTransform>()->SetSizeDelta(Vec2(30, 30));
             n->AddComponent<Image>();
         },
         [](LayoutPass& t) {
             EXPECT_TRUE(t.Deep("badge")->GetComponent<RectTransform>()->laidOut());
             EXPECT_TRUE(t.Drawn(t.Deep("badge")->GetComponent<Image>()));
         }},
        {"a node moved to another parent",
         [](LayoutPass& t) { t.Deep("coinIcon")->SetParent(t.Deep("BottomRight"), false); },
         [](LayoutPass& t) {
             // Anchored at the middle left of the 200 x 80 box at (1060, 20), 60 in.
             EXPECT_NEAR(ScreenRect(t.Deep("coinIcon")).x, 1060.f + 60.f - 32.f, 0.01f);
             // A child draws after its parent, so the move has to renumber the draw order as well
             // as the rect.
             EXPECT_GT(t.DrawIndex(t.Deep("coinIcon")), t.DrawIndex(t.Deep("BottomRight")));
         }},
        {"a sibling order", [](LayoutPass& t) { t.Deep("Background")->SetAsLastSibling(); },
         [](LayoutPass& t) { EXPECT_GT(t.DrawIndex(t.Deep("Background")), t.DrawIndex(t.Deep("c3"))); }},
        {"a graphic switched off",
         [](LayoutPass& t) { t.Deep("Background")->GetComponent<Image>()->SetEnabled(false); },
         [](LayoutPass& t) { EXPECT_FALSE(t.Drawn(t.Deep("Background")->GetComponent<Image>())); }},
        {"a graphic added", [](LayoutPass& t) { t.Deep("SafeArea")->AddComponent<Image>(); },
         [](LayoutPass& t) { EXPECT_TRUE(t.Drawn(t.Deep("SafeArea")->GetComponent<Image>())); }},
        {"a node destroyed", [](LayoutPass& t) { t.engine.DestroyImmediate(t.Deep("TopBar")); },
         [](LayoutPass& t) {
             // An item's graphic handle reads as null once the graphic is gone, so a null here
             // means the list was not rebuilt.
             for (const DrawItem& item : t.ui->drawList())
                 EXPECT_TRUE(item.graphic.get()) << "a draw item of the destroyed bar is left";
         }},
        {"a node destroyed at the end of the frame",
         [](LayoutPass& t) { t.engine.Destroy(t.Deep("TopBar")); },
         [](LayoutPass& t) {
             // Here the node outlives the call itself, so the removal at the end of the frame has
             // to bring the list up to date.
             for (const DrawItem& item : t.ui->drawList())
                 EXPECT_TRUE(item.graphic.get()) << "a draw item of the destroyed bar is left";
         }},
        {"the screen size", [](LayoutPass& t) { t.input->SetScreenSize(2560, 1440); },
         [](LayoutPass& t) {
             // 1440 against the reference height of 720 gives 2, and the frame's 600 units become
             // 1200 pixels.
             EXPECT_FLOAT_EQ(t.screen->GetComponent<Canvas>()->scaleFactor(), 2.f);
             EXPECT_NEAR(ScreenRect(t.Deep("frame")).width, 1200.f, 0.01f);
         }},
        {"the scale mode",
         [](LayoutPass& t) {
             // In this mode the factor is used as given, whatever the screen size: 600 x 0.5 =
             // 300. Both are plain fields with no setter, so the change has to be noticed without
             // a call.
             auto* scaler = t.screen->GetComponent<CanvasScaler>();
             scaler->uiScaleMode = ScaleMode::ConstantPixelSize;
             scaler->scaleFactor = 0.5f;
         },
         [](LayoutPass& t) { EXPECT_NEAR(ScreenRect(t.Deep("frame")).width, 300.f, 0.01f); }},
        {"a grid setting",
         [](LayoutPass& t) { t.Deep("Grid")->GetComponent<GridLayoutGroup>()->cellSize = Vec2(50, 40); },
         [](LayoutPass& t) {
             EXPECT_NEAR(t.Deep("c0")->GetComponent<RectTransform>()->rect().width, 50.f, 0.01f);
         }},
        {"a canvas's sorting order", [](LayoutPass& t) { t.other->GetComponent<Canvas>()->sortingOrder = 1; },
         [](LayoutPass& t) {
             // Both canvases come from one prefab and start with equal orders; 1 lifts the whole
             // other canvas, even its background, above the main one's last cells.
             EXPECT_GT(t.DrawIndex(t.other->FindDeep("Background")), t.DrawIndex(t.Deep("c3")));
         }},
        {"a canvas switched off", [](LayoutPass& t) { t.screen->GetComponent<Canvas>()->SetEnabled(false); },
         [](LayoutPass& t) { EXPECT_FALSE(t.Drawn(t.Deep("Background")->GetComponent<Image>())); }},
        {"the canvas moved by hand", [](LayoutPass& t) { t.screen->transform().SetLocalScale(Vec3(3.f)); },
         [](LayoutPass& t) { EXPECT_NEAR(ScreenRect(t.Deep("frame")).width, 600.f, 0.01f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        const uint64_t settled = ui->layoutPasses();
        Frames(3);
        EXPECT_EQ(ui->layoutPasses(), settled) << "frames with no change ran a pass";
        c.change(*this);
        Frames(1);
        EXPECT_GT(ui->layoutPasses(), settled) << "the change ran no pass";
        c.shows(*this);
        // Counted again because the pass writes positions itself; if those writes raised the need
        // for a pass, the UI would lay out forever.
        const uint64_t after = ui->layoutPasses();
        Frames(2);
        EXPECT_EQ(ui->layoutPasses(), after) << "the pass after the change counted as another change";
    }
}

// A change made late in a frame (after the input pass) is drawn in that very frame.
TEST_F(LayoutPass, AChangeInLateUpdateIsInThatFramesDrawList) {
    struct Mover : Component {
        Node* target = nullptr;
        void LateUpdate() override {
            // Acts once and then clears the target, so the change falls in exactly one frame.
            if (target) target->SetActive(true);
            target = nullptr;
        }
    };
    auto* mover = screen->AddComponent<Mover>();
    // Lets the added component settle first, so the next frame holds only the switch.
    Frames(1);
    mover->target = Deep("hidden");
    Frames(1);
    EXPECT_TRUE(Drawn(Deep("hidden")->GetComponent<Image>()));
}

// A punch moved through the UI's own tween lands, frame by frame and bit for bit, where the plain punch
// of the local position and a full pass put it (and its children), and frames with nothing else changed
// run no pass; a change elsewhere late in a frame of the punch still gets its pass.
TEST_F(LayoutPass, APunchedRectIsPlacedAloneWhereAPassPutsIt) {
    // Makes one change on its fifth LateUpdate, while the one-second punch is still running.
    struct Late : Component {
        int frame = 0;
        std::function<void()> change;
        void LateUpdate() override {
            if (++frame == 5 && change) change();
        }
    };
    struct Seen {
        Vec3 local;
        Vec2 anchored;
        Rect rect, screen, child;
        // Compares exactly, with no tolerance, so even a rounding difference between the two ways
        // of placing fails.
        bool operator==(const Seen&) const = default;
    };
    struct Case {
        const char* name;
        const char* target;
        const char* child;  // laid out inside the target
        std::function<void(LayoutPass&)> late;
    };
    const Case cases[] = {
        {"a leaf", "coinIcon", nullptr, nullptr},
        {"a text", "coinCount", nullptr, nullptr},
        {"a rect holding a grid", "frame", "c3", nullptr},
        {"its parent resized in a frame of the punch", "coinIcon", nullptr,
         [](LayoutPass& t) { t.Deep("TopBar")->GetComponent<RectTransform>()->SetSizeDelta(Vec2(0, 140)); }},
        {"the screen resized in a frame of the punch", "frame", "c3",
         [](LayoutPass& t) { t.input->SetScreenSize(1000, 700); }},
        {"a node destroyed in a frame of the punch", "coinIcon", nullptr,
         [](LayoutPass& t) { t.engine.Destroy(t.Deep("BottomRight")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Seen> seen[2];
        uint64_t passes[2] = {};
        // Run 0 punches the node's local position and goes through full passes; run 1 punches
        // through the RectTransform. Everything else is the same, so the two recordings must match
        // frame by frame.
        for (int run = 0; run < 2; ++run) {
            Fresh();
            auto* late = screen->AddComponent<Late>();
            // Holds c by reference, which is fine as the change fires once, within this iteration.
            if (c.late) late->change = [this, &c] { c.late(*this); };
            Frames(1);
            // Taken after a frame with the helper in place, so whatever adding it costs is not
            // charged to the punch.
            const uint64_t settled = ui->layoutPasses();
            Node* n = Deep(c.target);
            const Vec2 before = n->GetComponent<RectTransform>()->anchoredPosition();
            if (run == 0)
                tween::PunchPosition(n, Vec3(12.f, 5.f, 0.f), 1.f, 10, 1.f);
            else
                tween::PunchPosition(n->GetComponent<RectTransform>(), Vec3(12.f, 5.f, 0.f), 1.f, 10, 1.f);
            // Runs past the end of the punch, so the last sample shows the resting position.
            for (int f = 0; f < 70; ++f) {
                Frames(1);
                auto* rt = n->GetComponent<RectTransform>();
                seen[run].push_back(Seen{n->transform().localPosition(), rt->anchoredPosition(), rt->rect(),
                                         ScreenRect(n), c.child ? ScreenRect(Deep(c.child)) : Rect()});
            }
            passes[run] = ui->layoutPasses() - settled;
            // Left out for late changes, which are judged by the comparison of the runs alone.
            if (!c.late) {
                EXPECT_NEAR(seen[run].back().anchored.x, before.x, 1e-3f) << "the punch ends where it began";
                EXPECT_NEAR(seen[run].back().anchored.y, before.y, 1e-3f);
            }
        }
        for (size_t f = 0; f < seen[0].size(); ++f)
            EXPECT_TRUE(seen[0][f] == seen[1][f]) << "frame " << f;
        // Guards the comparison: had run 0 skipped its passes too, matching frames would prove
        // nothing.
        EXPECT_GT(passes[0], 20u) << "the plain punch lays out every frame";
        // The late change costs its one pass, and the punch itself adds none.
        EXPECT_EQ(passes[1], c.late ? 1u : 0u);
    }
}

}  // namespace
