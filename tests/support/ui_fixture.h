/*
 * Lets a UI test load prefabs, act on them with a pointer and read back which nodes got which
 * events. SetUp adds the resources and the UI system to the engine and registers the recorder
 * components, so that those created from a prefab all write into the fixture's one log. The
 * gesture helpers inject input and then run a frame, so the log can be checked as soon as they
 * return.
 */
#pragma once
// A headless engine with content from tests/engine/data, the UI service and its input, and a pointer
// driven by hand one frame at a time.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/prefab/component_registry.h"
#include "engine/resources/resources.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/pointer_event_data.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "support/engine_fixture.h"

namespace uitest {

inline std::filesystem::path DataDir() {
    return std::filesystem::path(MC_TESTS_DIR) / "engine" / "data";
}

// Writes "<node>:<event>" for every pointer event it gets.
struct Recorder : engine::Component,
                  engine::IPointerDownHandler,
                  engine::IPointerUpHandler,
                  engine::IPointerClickHandler,
                  engine::IPointerEnterHandler,
                  engine::IPointerExitHandler {
    // Shared with the fixture, which hands it over when the component is read from a prefab. A
    // recorder added in code has none until the test sets it, and then keeps only `last`.
    std::shared_ptr<std::vector<std::string>> log;
    engine::PointerEventData last;
    void Note(const char* what, engine::PointerEventData& d) {
        // A copy, so a test can look at the event's data after the dispatch is over.
        last = d;
        if (log) log->push_back(name() + ":" + what);
    }
    void OnPointerDown(engine::PointerEventData& d) override { Note("down", d); }
    void OnPointerUp(engine::PointerEventData& d) override { Note("up", d); }
    void OnPointerClick(engine::PointerEventData& d) override { Note("click", d); }
    void OnPointerEnter(engine::PointerEventData& d) override { Note("enter", d); }
    void OnPointerExit(engine::PointerEventData& d) override { Note("exit", d); }
};

// Also takes drags, as a button that follows the finger does.
struct DragRecorder : Recorder, engine::IBeginDragHandler, engine::IDragHandler, engine::IEndDragHandler {
    void OnBeginDrag(engine::PointerEventData& d) override { Note("begindrag", d); }
    void OnDrag(engine::PointerEventData& d) override { Note("drag", d); }
    void OnEndDrag(engine::PointerEventData& d) override { Note("enddrag", d); }
};

class UiTest : public testsupport::EngineTest {
protected:
    engine::Resources* res = nullptr;
    engine::UiSystem* ui = nullptr;
    engine::Input* input = nullptr;
    // One log for every recorder, so its order is the order of events across nodes.
    std::shared_ptr<std::vector<std::string>> log = std::make_shared<std::vector<std::string>>();

    void SetUp() override {
        res = &engine.AddSubsystem<engine::Resources>(engine, std::vector<std::filesystem::path>{DataDir()});
        ui = &engine.AddSubsystem<engine::UiSystem>(engine);
        input = &ui->input();
        input->SetScreenSize(1280, 720);
        // Runs for each Recorder read from content; the prefab's own fields are ignored.
        auto rec = [this](Recorder& r, engine::FieldReader&) { r.log = log; };
        // Must come before the first Load of a prefab that names these components.
        res->components().Register<Recorder>("Recorder",
                                             std::function<void(Recorder&, engine::FieldReader&)>(rec));
        res->components().Register<DragRecorder>(
            "DragRecorder", std::function<void(DragRecorder&, engine::FieldReader&)>(
                                [this](DragRecorder& r, engine::FieldReader&) { r.log = log; }));
    }

    engine::Node* Load(const std::string& path) {
        engine::Node* n = res->Instantiate(path);
        // An EXPECT does not stop the test, so a caller still gets the null pointer after a failed
        // load.
        EXPECT_NE(n, nullptr) << path;
        Frames(1);
        return n;
    }

    // A frame with a press, moves and a release, in pixels from the lower left.
    void Tap(engine::Vec2 p) {
        input->InjectTap(p);
        Frames(1);
    }
    void Press(engine::Vec2 p) {
        // The move goes first so that the pointer is already at p when the button goes down.
        input->InjectMouseMove(p);
        input->InjectMouseButton(engine::PointerButton::Left, true, p);
        Frames(1);
    }
    void MoveTo(engine::Vec2 p) {
        input->InjectMouseMove(p);
        Frames(1);
    }
    void Release(engine::Vec2 p) {
        // Does not move the pointer first: call MoveTo before it when the release belongs
        // somewhere else.
        input->InjectMouseButton(engine::PointerButton::Left, false, p);
        Frames(1);
    }
    // Press at from, move there in steps frames, release.
    void Drag(engine::Vec2 from, engine::Vec2 to, int steps = 5) {
        Press(from);
        // The last move lands exactly on `to`. From x = 0 to 100 in 5 steps the pointer visits 20,
        // 40, 60, 80 and 100, and the whole drag takes 7 frames with the press and the release.
        for (int i = 1; i <= steps; ++i)
            MoveTo(from + (to - from) * (float(i) / float(steps)));
        Release(to);
    }

    // The rect's corners in screen pixels: x, y of the lower left, then width and height.
    static engine::Rect ScreenRect(engine::Node* n) {
        auto* rt = n->GetComponent<engine::RectTransform>();
        engine::Vec3 c[4];
        engine::UiSystem::GetWorldCorners(rt, c);
        // Corners 0 and 2 are opposite ones, lower left and upper right, which is enough for a
        // rect that is not rotated.
        return engine::Rect::MinMax(engine::Vec2(c[0]), engine::Vec2(c[2]));
    }

    // The names of the nodes whose entries end in suffix, in log order. Pass the colon too:
    // ":click" turns "Ok:click" into "Ok", and ":drag" leaves out "Ok:begindrag", which a bare
    // "drag" would match.
    std::vector<std::string> Events(const std::string& suffix) const {
        std::vector<std::string> out;
        for (const auto& e : *log)
            if (e.size() > suffix.size() && e.compare(e.size() - suffix.size(), suffix.size(), suffix) == 0)
                out.push_back(e.substr(0, e.size() - suffix.size()));
        return out;
    }
};

}  // namespace uitest
