/*
 * Counts a frame's draws and keeps the headless backend's record of immediate draws. DrawImmediate
 * copies each draw into pending_; DrawFrame turns that list into kept_ and starts a new one. Both
 * lists are reused, so pendingCount_ and keptCount_, not the vector sizes, say how many records
 * are valid.
 */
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
    // Grows only when every record is taken; otherwise an old one is overwritten, so each field
    // must be set or cleared below.
    if (pendingCount_ == pending_.size()) pending_.emplace_back();
    KeptDraw& k = pending_[pendingCount_++];
    k.target = draw.target;
    if (draw.shader)
        k.shader = draw.shader->name;
    else
        k.shader.clear();
    k.pass = draw.pass;
    k.texture = draw.texture;
    k.color = draw.material ? draw.material->color() : Color::White();
    if (draw.mesh) {
        k.vertices = draw.mesh->vertices();
        k.uv = draw.mesh->uv();
    } else {
        k.vertices.clear();
        for (Vec2 p : draw.points)
            k.vertices.emplace_back(p, 0.f);
        k.uv.assign(draw.uv.begin(), draw.uv.end());
    }
}

void NullRenderBackend::DrawFrame(const RenderFrame& frame) {
    // After the swap pending_ holds the records of the frame before, ready to be overwritten.
    kept_.swap(pending_);
    keptCount_ = pendingCount_;
    pendingCount_ = 0;
    // The spare records hold on to no texture.
    for (KeptDraw& k : pending_)
        k.texture.reset();
    ++stats_.frames;
    stats_.drawCalls = (long long)frame.drawCount();
}

}  // namespace engine
