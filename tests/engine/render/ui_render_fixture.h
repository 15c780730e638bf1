#pragma once
// The render fixture with a UI system and a canvas, nodes placed on it by rectangle, and a batcher with
// the batch it builds.
#include <string>

#include "engine/core/node.h"
#include "engine/render/render_fixture.h"
#include "engine/render/ui_batcher.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace rendertest {

class UiRenderTest : public RenderTest {
protected:
    engine::UiSystem* ui = nullptr;
    engine::Node* canvas = nullptr;
    engine::UiBatcher batcher;
    engine::UiBatch batch;

    void SetUp() override {
        RenderTest::SetUp();
        ui = &engine.AddSubsystem<engine::UiSystem>(engine);
        canvas = engine.CreateNode("Canvas");
        canvas->AddComponent<engine::RectTransform>();
        canvas->AddComponent<engine::Canvas>();
    }
    // A node under parent (the canvas when none) covering `at`, measured from the parent's lower left.
    engine::Node* Place(const std::string& name, engine::Rect at, engine::Node* parent = nullptr) {
        engine::Node* n = (parent ? parent : canvas)->CreateChild(name);
        auto* rt = n->AddComponent<engine::RectTransform>();
        rt->SetAnchorMin(engine::Vec2(0.f));
        rt->SetAnchorMax(engine::Vec2(0.f));
        rt->SetPivot(engine::Vec2(0.f));
        rt->SetAnchoredPosition(at.min());
        rt->SetSizeDelta(at.size());
        return n;
    }
};

}  // namespace rendertest
