#include "engine/render/render_frame.h"

#include "engine/render/render_backend.h"

namespace engine {

void UiBatch::Clear() {
    mesh.Clear();
    commands.clear();
}

size_t RenderFrame::drawCount() const {
    size_t n = ui.commands.size();
    for (const CameraPass& c : cameras)
        n += c.opaque.size() + c.transparent.size();
    return n;
}

void NullRenderBackend::DrawFrame(const RenderFrame& frame) {
    ++stats_.frames;
    stats_.drawCalls = (long long)frame.drawCount();
}

}  // namespace engine
