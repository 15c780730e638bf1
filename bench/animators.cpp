// A race's animators and sounds advanced for one frame: riders, rivals, walkers and bosses (200
// animators with two layers each, parameters set every frame) and a pool of 64 effect sources on the
// null backend. The budget is a small slice of a 16 ms frame; the riders sampling their clips stay in it.
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/engine_components.h"
#include "engine/resources/audio_clip.h"
#include "engine/resources/resources.h"
#include "engine/resources/text_asset.h"

namespace {

// Two benchmarks set parameters on 200 animators and step the engine by 1/60 s, timing the
// parameter calls and the step together. Nodes, controllers and sounds are set up once, before the
// timed loop. Adding an animator's index to the frame number puts neighbours one frame apart in
// the same cycle, so their changes are spread out instead of landing together. The first benchmark
// parses the controller JSON below, whose states give lengths but name no clips.
const char* kController = R"({
  "parameters": [{"name": "SpeedValue", "type": "Float"}, {"name": "Running", "type": "Bool"},
                 {"name": "Hit", "type": "Trigger"}],
  "layers": [
    {"name": "Base Layer", "ikPass": true, "states": [
       {"name": "drive", "length": 1, "loop": true}, {"name": "attack", "length": 0.5},
       {"name": "hurt", "length": 0.8}, {"name": "walk", "length": 1.2, "loop": true, "rootMotion": [0, 0, 1]}],
     "transitions": [
       {"from": "attack", "to": "drive", "exitTime": 1, "duration": 0.15},
       {"from": "hurt", "to": "drive", "exitTime": 1, "duration": 0.15},
       {"from": "*", "to": "hurt", "conditions": [{"parameter": "Hit"}]},
       {"from": "drive", "to": "walk", "duration": 0.2, "conditions": [{"parameter": "Running"},
          {"parameter": "SpeedValue", "mode": "Greater", "threshold": 0.5}]}]},
    {"name": "Upper", "weight": 0.5, "states": [{"name": "aim", "length": 1, "loop": true}]}
  ]
})";

void BM_FrameOfAnimatorsAndSources(benchmark::State& state) {
    engine::Engine e;
    auto controller = engine::AnimatorController::FromJson(nlohmann::json::parse(kController), "bench");
    std::vector<engine::Animator*> animators;
    for (int i = 0; i < 200; ++i) {
        auto* a = e.CreateNode("rider" + std::to_string(i))->AddComponent<engine::Animator>();
        a->SetController(controller);
        a->applyRootMotion = true;
        animators.push_back(a);
    }
    engine::Node* app = e.CreateNode("__zpapplication__");
    app->AddComponent<engine::AudioListener>();
    auto clip = std::make_shared<engine::AudioClip>("effect.wav", 44100, 2, 44100 * 60);
    for (int i = 0; i < 64; ++i) {
        auto* s = app->AddComponent<engine::AudioSource>();
        s->SetClip(clip);
        // The two remainders give all four mixes: source 0 loops after a delay, 1 plays once
        // without one, 2 loops without one, 3 plays once after a delay. Of the 64, 32 loop and 22
        // are delayed.
        s->loop = i % 2 == 0;
        s->PlayDelayed(i % 3 == 0 ? 0.5f : 0.f);
    }
    int frame = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < animators.size(); ++i) {
            animators[i]->SetFloat("SpeedValue", (frame + i) % 120 < 60 ? 1.f : 0.f, 0.15f, 1.f / 60.f);
            // This cycle is 90 frames against 120 for the speed, so the pair repeats after 360.
            // Animator 0 is asked for both drive-to-walk conditions in frames 0 to 44, only the
            // speed in 45 to 59 and neither in 60 to 89.
            animators[i]->SetBool("Running", (frame + i) % 90 < 45);
            // Of 200 consecutive sums exactly one is a multiple of 200, so one animator attacks
            // per frame: 0 in frame 0, 199 in frame 1. The divisor has to match the animator count
            // for this to hold.
            if ((frame + i) % 200 == 0) animators[i]->CrossFade("attack", 0.15f);
        }
        e.Step(1.0 / 60.0);
        ++frame;
    }
    state.counters["animators"] = static_cast<double>(animators.size());
    state.counters["sources"] = static_cast<double>(engine::AudioSystem::Of(e).sourceCount());
}
BENCHMARK(BM_FrameOfAnimatorsAndSources)->Unit(benchmark::kMicrosecond);

// The same frame with the packaged riders, whose controllers sample glTF clips onto their bones: the
// drive state blending its leans by "TurnValue", attacks fading in and out.
void BM_FrameOfRidersSamplingClips(benchmark::State& state) {
    engine::Engine e;
    auto& res =
        e.AddSubsystem<engine::Resources>(e, std::vector<std::filesystem::path>{MC_SOURCE_DIR "/content"});
    engine::RegisterEngineComponents(res);
    auto controller = res.Load<engine::AnimatorControllerData>("Animators/Rider/rider_motor");
    std::vector<engine::Animator*> animators;
    for (int i = 0; i < 200; ++i) {
        engine::Node* rider = res.Instantiate("Entities/Player/player");
        // Returning before the timed loop reports an error instead of timing an incomplete set of
        // riders.
        if (!rider || !controller) {
            state.SkipWithError("the packaged rider or its controller is missing");
            return;
        }
        auto* a = rider->GetComponentInChildren<engine::Animator>(true);
        a->SetController(controller);
        animators.push_back(a);
    }
    int frame = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < animators.size(); ++i) {
            animators[i]->SetFloat("SpeedValue", (frame + i) % 120 < 60 ? 1.f : 0.f, 0.15f, 1.f / 60.f);
            // A sawtooth: a sum of 0 gives -1, 50 gives 0, 99 gives 0.98, and 100 starts again at
            // -1. The float divisor keeps the fraction.
            animators[i]->SetFloat("TurnValue", ((frame + i) % 100) / 50.f - 1.f);
            animators[i]->SetBool("Running", (frame + i) % 90 < 45);
            if ((frame + i) % 200 == 0) animators[i]->CrossFade("attack_swing", 0.15f);
        }
        e.Step(1.0 / 60.0);
        ++frame;
    }
    state.counters["animators"] = static_cast<double>(animators.size());
}
BENCHMARK(BM_FrameOfRidersSamplingClips)->Unit(benchmark::kMicrosecond);

}  // namespace
