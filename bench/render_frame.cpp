// The renderer's share of a race frame, without the GPU: building the draw lists for a road of 300
// segment boxes and 100 props, 10 effects of 200 particles, 20 lines and trails, and a HUD of 40 images and
// 20 texts. Each run builds what the OpenGL backend would then draw.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/primitive_mesh.h"
#include "engine/render/render_system.h"
#include "engine/resources/material.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace {

using namespace engine;

// The engine is declared first because the two references below it are initialised from it, in
// declaration order. The frame belongs to the scene, so repeated builds fill the same object.
struct Race {
    Engine e;
    RenderSystem& rs = e.AddSubsystem<RenderSystem>(e);
    UiSystem& ui = e.AddSubsystem<UiSystem>(e);
    RenderFrame frame;

    Race() {
        Node* cam = e.CreateNode("Main Camera");
        cam->SetTag("MainCamera");
        cam->transform().SetPosition(Vec3(0, 3.4f, -6.5f));
        cam->transform().SetEulerAngles(Vec3(16, 0, 0));
        // The boxes reach z = 399 * 0.6 = 239.4, so the last of them lie beyond this far plane.
        cam->AddComponent<Camera>()->farClipPlane = 200.f;
        auto road = std::make_shared<Material>(), prop = std::make_shared<Material>();
        for (int i = 0; i < 400; ++i) {
            Node* n = e.CreateNode("box" + std::to_string(i));
            // Four columns, x from -2 to 1, with each box 0.6 further along z: box 5 sits at x =
            // -1, z = 3.0.
            n->transform().SetPosition(Vec3(float(i % 4) - 2.f, 0.f, float(i) * 0.6f));
            n->AddComponent<MeshFilter>()->SetSharedMesh(
                PrimitiveMesh(i < 300 ? PrimitiveType::Cube : PrimitiveType::Sphere));
            // Boxes 0 to 299 share one material and the other 100 share the second, so the 400
            // renderers use only two between them.
            n->AddComponent<MeshRenderer>()->SetSharedMaterial(i < 300 ? road : prop);
        }
        for (int i = 0; i < 10; ++i) {
            Node* n = e.CreateNode("fx");
            n->transform().SetPosition(Vec3(0, 1, float(i) * 10.f));
            auto* ps = n->AddComponent<ParticleSystem>();
            // Each effect gets its own fixed seed, 1 to 10, so the particles do not depend on a
            // random start.
            ps->randomSeed = uint32_t(i + 1);
            ps->main.maxParticles = 200;
            // At 400 a second the cap of 200 can be reached in half a second if the particles live
            // that long; the 60 steps at the end of this constructor cover a full second.
            ps->emission.rateOverTime = 400.f;
            ps->colorOverLifetime.enabled = true;
            ps->colorOverLifetime.color.keys = {{0.f, Color(1, 1, 1, 1)}, {1.f, Color(1, 0, 0, 0)}};
        }
        for (int i = 0; i < 20; ++i) {
            auto* line = e.CreateNode("line")->AddComponent<LineRenderer>();
            line->SetPositions({{float(i), 0, 0}, {float(i), 0, 10}, {float(i), 1, 20}, {float(i), 0, 30}});
        }
        Node* canvas = e.CreateNode("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
        for (int i = 0; i < 60; ++i) {
            Node* n = canvas->CreateChild("hud");
            n->AddComponent<RectTransform>()->SetAnchoredPosition(Vec2(float(i * 7), float(i * 11)));
            // The first 40 children are images; the other 20 are texts reading "Rank 40" to "Rank
            // 59".
            if (i < 40) {
                n->AddComponent<Image>();
            } else {
                auto* t = n->AddComponent<Text>();
                t->SetText("Rank " + std::to_string(i));
            }
        }
        for (int i = 0; i < 60; ++i)
            e.Step(1.0 / 60.0);  // particles up to speed
    }
};

void BuildRaceFrame(benchmark::State& state) {
    Race race;
    // Layout is brought up to date before the loop, so the timed part is the building of the frame
    // alone.
    race.ui.UpdateLayout();
    for (auto _ : state) {
        race.rs.BuildFrame(race.frame);
        // Without this the compiler could treat the built lists as unused and drop work that the
        // benchmark means to time.
        benchmark::DoNotOptimize(race.frame.cameras.data());
    }
    // Read after the loop, so it is the draw count of the last build.
    state.counters["draws"] = double(race.frame.drawCount());
}
BENCHMARK(BuildRaceFrame)->Unit(benchmark::kMicrosecond);

// Times the whole engine step on the race scene, so the boxes, lines and HUD are present along
// with the particles. The scene is built, and its particles warmed up, before timing starts.
void ParticlesStep(benchmark::State& state) {
    Race race;
    for (auto _ : state)
        race.e.Step(1.0 / 60.0);
}
BENCHMARK(ParticlesStep)->Unit(benchmark::kMicrosecond);

}  // namespace
