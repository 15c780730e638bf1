// The UI's share of a frame with a 200-node screen (a garage list of 40 rows: image, icon, label, price,
// button): one layout pass after a change, the check of a frame with no change (no pass), a pointer hit
// test through it, and the renderer's batch of it.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/render/render_frame.h"
#include "engine/render/ui_batcher.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace {

engine::Node* Child(engine::Node* parent, const std::string& name, engine::Vec2 size) {
    engine::Node* n = parent->CreateChild(name);
    n->AddComponent<engine::RectTransform>()->SetSizeDelta(size);
    return n;
}

struct Screen {
    engine::Engine e;
    engine::UiSystem& ui = e.AddSubsystem<engine::UiSystem>(e);
    Screen() {
        engine::Node* canvas = e.CreateNode("Canvas");
        canvas->AddComponent<engine::Canvas>();
        canvas->AddComponent<engine::GraphicRaycaster>();
        engine::Node* list = Child(canvas, "list", engine::Vec2(600, 4000));
        auto* grid = list->AddComponent<engine::GridLayoutGroup>();
        grid->cellSize = engine::Vec2(600, 96);
        grid->constraint = engine::GridLayoutGroup::Constraint::FixedColumnCount;
        grid->constraintCount = 1;
        for (int i = 0; i < 40; ++i) {
            engine::Node* row = Child(list, "row" + std::to_string(i), engine::Vec2(600, 96));
            row->AddComponent<engine::Image>();
            Child(row, "icon", engine::Vec2(80, 80))->AddComponent<engine::Image>();
            auto* label = Child(row, "@6001", engine::Vec2(300, 40))->AddComponent<engine::Text>();
            label->SetText("Thunder Blade");
            label->SetFontSize(28);
            auto* price = Child(row, "price", engine::Vec2(120, 40))->AddComponent<engine::Text>();
            price->SetText("12,500");
            Child(row, "buy", engine::Vec2(120, 64))->AddComponent<engine::Image>();
        }
        e.Step(1.0 / 60.0);
    }
};

void BM_UiLayoutPass200Nodes(benchmark::State& state) {
    Screen s;
    // One row's icon nudged each time: a change that calls for a whole pass.
    auto* icon = s.e.Find("Canvas/list/row0/icon")->GetComponent<engine::RectTransform>();
    float x = 0.f;
    for (auto _ : state) {
        x = x == 0.f ? 1.f : 0.f;
        icon->SetAnchoredPosition(engine::Vec2(x, 0.f));
        s.ui.UpdateLayout();
    }
    state.counters["drawn"] = static_cast<double>(s.ui.drawList().size());
}
BENCHMARK(BM_UiLayoutPass200Nodes)->Unit(benchmark::kMicrosecond);

void BM_UiLayoutUnchanged200Nodes(benchmark::State& state) {
    Screen s;
    for (auto _ : state)
        s.ui.UpdateLayout();
}
BENCHMARK(BM_UiLayoutUnchanged200Nodes)->Unit(benchmark::kMicrosecond);

void BM_UiHitTest200Nodes(benchmark::State& state) {
    Screen s;
    for (auto _ : state)
        benchmark::DoNotOptimize(s.ui.Raycast(engine::Vec2(640, 360)));
}
BENCHMARK(BM_UiHitTest200Nodes)->Unit(benchmark::kMicrosecond);

void BM_UiBatch200Nodes(benchmark::State& state) {
    Screen s;
    engine::UiBatcher batcher;
    engine::UiBatch batch;
    batcher.Build(s.ui, nullptr, batch);  // the texts' pixels are kept from here on
    for (auto _ : state)
        batcher.Build(s.ui, nullptr, batch);
    state.counters["commands"] = static_cast<double>(batch.commands.size());
}
BENCHMARK(BM_UiBatch200Nodes)->Unit(benchmark::kMicrosecond);

}  // namespace
