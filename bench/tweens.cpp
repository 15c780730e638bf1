// 2,000 running tweens advanced for one frame: a busy home page with every button, icon and bar
// animating at once. The budget is a small slice of a 16 ms frame.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/tween/tween_shortcuts.h"

namespace {

void BM_Frame2000Tweens(benchmark::State& state) {
    engine::Engine e;
    for (int i = 0; i < 2000; ++i) {
        engine::Node* n = e.CreateNode("n" + std::to_string(i));
        // A mix of what the game runs: moves, scales, endless loops, some on unscaled time.
        switch (i % 4) {
            case 0:
                engine::tween::LocalMove(n, engine::Vec3(1, 2, 3), 1.f).SetLoops(-1, engine::LoopType::Yoyo);
                break;
            case 1:
                engine::tween::Scale(n, 1.2f, 0.5f).SetLoops(-1, engine::LoopType::Restart).SetUnscaled();
                break;
            case 2:
                engine::tween::LocalRotate(n, engine::Vec3(0, 0, 360), 2.f, engine::RotateMode::Beyond360)
                    .SetRelative()
                    .SetLoops(-1, engine::LoopType::Incremental);
                break;
            default:
                engine::tween::PunchScale(n, engine::Vec3(0.15f), 1.f).SetLoops(-1);
                break;
        }
    }
    e.Step(1.0 / 60.0);
    for (auto _ : state)
        e.Step(1.0 / 60.0);
    state.counters["tweens"] = static_cast<double>(engine::Tweens::Of(e).activeCount());
}
BENCHMARK(BM_Frame2000Tweens)->Unit(benchmark::kMicrosecond);

}  // namespace
