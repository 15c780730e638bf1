// One frame of the engine's own work: 5,000 nodes with per-frame components and 1,000 pending
// delayed calls. A phone frame has 16 ms for everything; the engine's share should be tiny.
#include <benchmark/benchmark.h>

#include "engine/core/engine.h"

namespace {

struct Spinner : engine::Component {
    float angle = 0;
    void Awake() override {
        RegisterMethod("Later", [] {});
    }
    void Update() override { angle += engine().time().deltaTime(); }
    void LateUpdate() override { angle *= 0.999f; }
};

void BM_Frame5000Nodes1000Calls(benchmark::State& state) {
    engine::Engine e;
    std::vector<Spinner*> spinners;
    for (int i = 0; i < 5000; ++i) {
        engine::Node* parent = i % 10 == 0 ? nullptr : e.Find("n" + std::to_string(i - i % 10));
        engine::Node* n = e.CreateNode("n" + std::to_string(i), parent);
        spinners.push_back(n->AddComponent<Spinner>());
    }
    // Far enough out that they stay pending for the whole run.
    for (int i = 0; i < 1000; ++i)
        spinners[static_cast<size_t>(i)]->Invoke("Later", 1e6f);
    e.Step(1.0 / 60.0);
    for (auto _ : state)
        e.Step(1.0 / 60.0);
    state.counters["components"] = static_cast<double>(e.liveComponentCount());
    state.counters["pendingCalls"] = static_cast<double>(e.scheduler().pendingCount());
}
BENCHMARK(BM_Frame5000Nodes1000Calls)->Unit(benchmark::kMicrosecond);

}  // namespace
