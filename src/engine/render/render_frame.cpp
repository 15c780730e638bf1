#include "engine/render/render_frame.h"

#include "engine/render/mesh.h"
#include "engine/render/render_backend.h"
#include "engine/render/shader_library.h"
#include "engine/resources/material.h"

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

void NullRenderBackend::DrawImmediate(const ImmediateDraw& draw) {
    ++stats_.immediateDraws;
    KeptDraw& k = pending_.emplace_back();
    k.target = draw.target;
    k.shader = draw.shader ? draw.shader->name : std::string();
    k.pass = draw.pass;
    k.texture = draw.texture;
    k.color = draw.material ? draw.material->color() : Color::White();
    if (draw.mesh) {
        k.vertices = draw.mesh->vertices();
        k.uv = draw.mesh->uv();
    }
}

void NullRenderBackend::DrawFrame(const RenderFrame& frame) {
    kept_.swap(pending_);
    pending_.clear();
    ++stats_.frames;
    stats_.drawCalls = (long long)frame.drawCount();
}

}  // namespace engine
