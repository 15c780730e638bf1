#pragma once
// The one hidden OpenGL window of a test process, for tests that draw for real. It is never closed:
// closing a window the software driver drew in strands two small blocks inside the driver, which the
// leak checker of sanitizer builds would report. Beside it, the helpers that read a drawn frame back.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/platform/window.h"
#include "engine/render/render_backend.h"
#include "engine/resources/texture.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace testsupport {

enum class GlSurface {
    Offscreen,    // SDL's offscreen driver first, a hidden window if that fails
    DisplayFirst  // a hidden window on the display when there is one (Xvfb), else the offscreen driver
};

// The window (made at the first call, with that call's size), or none with the reasons in `why`.
engine::Window* SharedGlWindow(int width, int height, GlSurface first, std::string& why);

// An OpenGL backend that draws a frame only when asked: software OpenGL spends nearly all of a picture
// test drawing the frames stepped on the way to the picture, and the game reads nothing back from them.
// Immediate draws into render textures still happen as they come, since they are the game's own. With
// MC_DRAW_EVERY_FRAME=1 it draws every frame as the game does, to see that a picture comes out the same.
class DrawOnAsk : public engine::RenderBackend {
public:
    explicit DrawOnAsk(std::unique_ptr<engine::RenderBackend> gl)
        : gl_(std::move(gl)), everyFrame_(std::getenv("MC_DRAW_EVERY_FRAME") != nullptr) {}
    const char* name() const override { return gl_->name(); }
    bool drawsFrames() const override { return drawing_ || everyFrame_; }
    void DrawFrame(const engine::RenderFrame& frame) override;
    void DrawImmediate(const engine::ImmediateDraw& draw) override { gl_->DrawImmediate(draw); }
    void Clear(engine::RenderTexture* target, const engine::Color& color) override {
        gl_->Clear(target, color);
    }
    std::shared_ptr<engine::Texture> ReadPixels(const engine::RenderTexture* target,
                                                engine::Vec2 screenSize) override {
        return gl_->ReadPixels(target, screenSize);
    }
    void SetDrawing(bool drawing) { drawing_ = drawing; }
    bool everyFrame() const { return everyFrame_; }

private:
    std::unique_ptr<engine::RenderBackend> gl_;
    bool everyFrame_ = false;
    bool drawing_ = false;
};

// The screen as the last stepped frame left the world, drawn now and read back (none headless). It is
// drawn twice, as two frames would be: what one frame draws into a render texture shows on the next.
std::shared_ptr<engine::Texture> DrawAndRead(engine::Engine& engine);

// The pixel at x, y of a read-back frame, y up from the bottom as the screen counts it.
inline engine::Color At(const std::shared_ptr<engine::Texture>& t, int x, int y) {
    return t->GetPixel(x, t->height() - 1 - y);
}

// A UI node's rect on the screen, in pixels from the lower left.
inline engine::Rect ScreenRect(engine::Node* n) {
    engine::Vec3 c[4];
    engine::UiSystem::GetWorldCorners(n->GetComponent<engine::RectTransform>(), c);
    // Any corner may be the lowest of a turned rect.
    engine::Vec2 lo(c[0]), hi(c[0]);
    for (const engine::Vec3& p : c) {
        lo = glm::min(lo, engine::Vec2(p));
        hi = glm::max(hi, engine::Vec2(p));
    }
    return engine::Rect::MinMax(lo, hi);
}

// Pixels inside r (screen pixels from the lower left) that pass.
template <class Fn>
int Count(const std::shared_ptr<engine::Texture>& t, const engine::Rect& r, Fn fn) {
    int n = 0;
    for (int y = std::max(0, int(r.y)); y < std::min(t->height(), int(r.yMax())); ++y)
        for (int x = std::max(0, int(r.x)); x < std::min(t->width(), int(r.xMax())); ++x)
            n += fn(At(t, x, y)) ? 1 : 0;
    return n;
}

// Where a picture goes: $variable when set, else the fallback.
std::string ShotOut(const char* variable, const std::string& fallback);
// A picture named `name` in the folder $dirVariable (the working folder when unset).
std::string ShotIn(const char* dirVariable, const std::string& name);
// The frame written as PNG to `path`; a failure to write is the test's failure.
void SaveShot(const engine::Texture& shot, const std::string& path);

}  // namespace testsupport
