#pragma once
// Fills a RenderFrame from the scene: cameras by depth, and for each the renderers on its layers that
// fall in its view, opaque ones grouped by queue and material, transparent ones back to front; lines,
// trails and particles become camera-facing geometry; then the UI.
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/render/render_frame.h"
#include "engine/render/ui_batcher.h"

namespace engine {

class Camera;
class RenderSystem;

class FrameBuilder {
public:
    explicit FrameBuilder(RenderSystem& system) : system_(system) {}
    void Build(RenderFrame& frame);
    UiBatcher& ui() { return ui_; }

private:
    Mesh& Scratch();
    void AddItem(CameraPass& pass, RenderItem item);
    void Collect(CameraPass& pass, const Camera& camera, bool cull);

    RenderSystem& system_;
    std::vector<std::unique_ptr<Mesh>> scratch_;
    size_t scratchUsed_ = 0;
    std::unordered_set<uint64_t> reported_;
    // Meshes found drawable, by id, at the version they were checked.
    std::unordered_map<uint64_t, uint64_t> checked_;
    UiBatcher ui_;
};

}  // namespace engine
