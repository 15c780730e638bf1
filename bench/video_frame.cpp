// What playing a cross-promotion video costs. The decode pass is the worker's share (a 160x96 H.264
// picture decoded and converted to RGBA, per frame); the shown frame is the main thread's: the frame
// taken from the queue, the target cleared and the picture drawn into it, with the worker given the
// time a real frame would leave it, so every step shows a new picture and none is dropped.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "engine/core/engine.h"
#include "engine/render/render_system.h"
#include "engine/video/video_decoder.h"
#include "engine/video/video_player.h"

namespace {

const std::string kVideo = MC_TEST_VIDEO_DIR "/pattern.mp4";  // 2 s, 15 frames a second

void BM_VideoDecodePass(benchmark::State& state) {
    for (auto _ : state) {
        engine::VideoDecoder decoder(kVideo);
        if (decoder.WaitOpened(10) != engine::VideoDecoder::Status::Ready) {
            state.SkipWithError(decoder.error().c_str());
            return;
        }
        engine::VideoDecoder::Frame frame;
        decoder.TakeDue(0, 1e9, true, 10, frame);
        benchmark::DoNotOptimize(frame.rgba.data());
    }
    state.SetItemsProcessed(state.iterations() * 30);  // frames
}
BENCHMARK(BM_VideoDecodePass)->Unit(benchmark::kMillisecond);

void BM_VideoFrameShown(benchmark::State& state) {
    engine::Engine e;
    auto& rs = e.AddSubsystem<engine::RenderSystem>(e);
    auto target = rs.GetTemporary(196, 124);
    engine::Node* n = e.CreateNode("video");
    n->SetActive(false);
    auto* player = n->AddComponent<engine::VideoPlayer>();
    player->url = kVideo;
    player->isLooping = true;
    player->targetTexture = target;
    player->waitForDecoder = false;
    n->SetActive(true);
    for (int i = 0; i < 600 && !player->isPlaying(); ++i)
        e.Step(0.0);
    const auto frameDue = std::chrono::microseconds(2000);
    for (auto _ : state) {
        state.PauseTiming();
        const auto until = std::chrono::steady_clock::now() + frameDue;
        while (std::chrono::steady_clock::now() < until) {
        }
        state.ResumeTiming();
        e.Step(1.0 / 15.0);
    }
    state.counters["dropped"] = double(player->droppedFrames());
    player->Stop();
    rs.ReleaseTemporary(target);
}
BENCHMARK(BM_VideoFrameShown)->Unit(benchmark::kMicrosecond);

}  // namespace
