// Instantiating a 200-node layout prefab (a garage list: rows of icons, labels and buttons, with a
// nested button prefab in every row), then destroying it. Panels are made per use, so this is paid
// every time one opens.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/engine.h"
#include "engine/prefab/component_registry.h"
#include "engine/resources/resources.h"

namespace {

// The benchmark writes a button prefab and a list prefab that nests it into a temporary content
// folder, then instantiates the list under one canvas in each iteration. Rect and Layout build the
// list's JSON as text, and Label is the component type its entries name. Only the instantiation is
// timed; counting the nodes and destroying the panel run while the timer is paused.
struct Label : engine::Component {
    std::string text;
    engine::Color color;
    int fontSize = 24;
};

// Rows step down by 120 and are 110 high, leaving a gap of 10: row 2 sits at -240.
std::string Rect(int i) {
    return R"("rect": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "anchoredPosition": [0, )" +
           std::to_string(-i * 120) + R"(], "sizeDelta": [0, 110]})";
}

// 1 root + 33 rows of (row, icon, label, nested button: root + its label) = 166, plus a 34-node footer.
std::string Layout() {
    std::string rows;
    for (int i = 0; i < 33; ++i) {
        if (i) rows += ",";
        rows += R"({"name": "row)" + std::to_string(i) + R"(", )" + Rect(i) + R"(, "children": [
            {"name": "icon", "rect": {"sizeDelta": [96, 96]}},
            {"name": "@6001", "components": [{"type": "Label", "text": "@6001", "color": "#FFFFFF", "fontSize": 28}]},
            {"name": "upgrade", "prefab": "UI/Prefabs/Common/Button", "rect": {"anchoredPosition": [200, 0]}}]})";
    }
    std::string footer;
    for (int i = 0; i < 33; ++i)
        footer += std::string(i ? "," : "") + R"({"name": "dot)" + std::to_string(i) + R"("})";
    // The closing brackets end, in order, the footer's children, the footer, the root's children
    // and the root.
    return R"({"name": "MotorcycleList", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1]}, "children": [)" +
           rows + R"(, {"name": "footer", "children": [)" + footer.substr(footer.find('{')) + "]}]}";
}

void BM_Instantiate200NodeLayout(benchmark::State& state) {
    namespace fs = std::filesystem;
    // The process id keeps runs at the same time out of each other's folder.
    fs::path root = fs::temp_directory_path() / ("mc-bench-content-" + std::to_string(::getpid()));
    fs::create_directories(root / "UI/Prefabs/Common");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before anything loads it. Its path has to match the "prefab" value in Layout's rows.
    std::ofstream(root / "UI/Prefabs/Common/Button.prefab")
        << R"({"rect": {"sizeDelta": [160, 64]}, "children": [{"name": "Text", "components": [{"type": "Label", "text": "@1"}]}]})";
    std::ofstream(root / "UI/Prefabs/MotorcycleList.prefab") << Layout();

    engine::Engine e;
    auto& res = e.AddSubsystem<engine::Resources>(e, std::vector<fs::path>{root});
    // The name has to equal the "type" in the JSON, and the registration has to precede the first
    // Instantiate.
    res.components().Register<Label>("Label", [](Label& l, engine::FieldReader& r) {
        r.Read("text", l.text);
        r.Read("color", l.color);
        r.Read("fontSize", l.fontSize);
    });
    engine::Node* canvas = e.CreateNode("Canvas");
    size_t nodes = 0;
    for (auto _ : state) {
        engine::Node* panel = res.Instantiate("UI/Prefabs/MotorcycleList", canvas);
        benchmark::DoNotOptimize(panel);
        state.PauseTiming();
        std::vector<engine::Node*> stack{panel};
        // Reset in each iteration, so the counter reports one panel's nodes and not a running sum.
        nodes = 0;
        while (!stack.empty()) {
            engine::Node* n = stack.back();
            stack.pop_back();
            ++nodes;
            for (size_t i = 0; i < n->childCount(); ++i)
                stack.push_back(n->child(i));
        }
        // Done after the walk, which still reads these nodes, and in every iteration, so that
        // panels do not pile up under the canvas and change what the next one costs.
        e.DestroyImmediate(panel);
        state.ResumeTiming();
    }
    state.counters["nodes"] = static_cast<double>(nodes);
    fs::remove_all(root);
}
BENCHMARK(BM_Instantiate200NodeLayout)->Unit(benchmark::kMicrosecond);

}  // namespace
