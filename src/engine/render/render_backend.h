#pragma once
// What draws a frame: the OpenGL backend in a window, or the null backend headless, which draws nothing
// and counts. Everything the game reads back (cameras, materials, globals, particles) lives outside the
// backend, so both give the game the same answers. The null one keeps the last frame's immediate draws.
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/mathx.h"

namespace engine {

class RenderTexture;
class Texture;
struct ImmediateDraw;
struct RenderFrame;

struct RenderStats {
    long long frames = 0;
    long long drawCalls = 0;  // in the last frame
    long long immediateDraws = 0;
    long long clears = 0;
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual const char* name() const = 0;
    // A backend that draws nothing does not need the frame built.
    virtual bool drawsFrames() const { return true; }

    virtual void DrawFrame(const RenderFrame& frame) = 0;
    virtual void DrawImmediate(const ImmediateDraw& draw) = 0;
    virtual void Clear(RenderTexture* target, const Color& color) = 0;
    // The target's pixels (the screen for none) as a readable texture, rows from the top; none when the
    // backend cannot read back.
    virtual std::shared_ptr<Texture> ReadPixels(const RenderTexture* target, Vec2 screenSize) = 0;

    const RenderStats& stats() const { return stats_; }

protected:
    RenderStats stats_;
};

class NullRenderBackend : public RenderBackend {
public:
    // What one immediate draw asked for, kept so that headless runs and tests can read it back.
    struct KeptDraw {
        const RenderTexture* target = nullptr;
        std::string shader;
        int pass = 0;
        std::shared_ptr<Texture> texture;
        Color color;
        std::vector<Vec3> vertices;
        std::vector<Vec2> uv;
    };
    const char* name() const override { return "null"; }
    bool drawsFrames() const override { return false; }
    void DrawFrame(const RenderFrame& frame) override;
    void DrawImmediate(const ImmediateDraw& draw) override;
    // The immediate draws made before the last frame was drawn (since the frame before it).
    std::span<const KeptDraw> keptDraws() const { return {kept_.data(), keptCount_}; }
    void Clear(RenderTexture*, const Color&) override { ++stats_.clears; }
    std::shared_ptr<Texture> ReadPixels(const RenderTexture*, Vec2) override { return nullptr; }

private:
    // Records past the counts are kept for their buffers: a race draws marks every frame.
    std::vector<KeptDraw> pending_, kept_;
    size_t pendingCount_ = 0, keptCount_ = 0;
};

}  // namespace engine
