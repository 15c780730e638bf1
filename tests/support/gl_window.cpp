/*
 * Opens one hidden window per test process and gives later callers the same pointer or the same
 * failure text. DrawAndRead turns a DrawOnAsk backend on just long enough to render the current
 * world, then reads the pixels back; the remaining helpers choose a path and write the picture
 * there.
 */
#include "support/gl_window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/platform/screenshot.h"
#include "engine/render/render_system.h"

namespace testsupport {

engine::Window* SharedGlWindow(int width, int height, GlSurface first, std::string& why) {
    static engine::Window* window = nullptr;
    static std::string reasons;
    // A failed first call leaves text in reasons, so later calls skip both attempts and report the
    // same failure.
    if (!window && reasons.empty()) {
        engine::WindowSettings s;
        s.width = width;
        s.height = height;
        s.resizable = false;
        s.vsync = false;
        s.visible = false;
        s.offscreen = first == GlSurface::Offscreen || std::getenv("DISPLAY") == nullptr;
        std::unique_ptr<engine::Window> w = engine::Window::Open(s, reasons);
        if (!w) {
            s.offscreen = !s.offscreen;
            std::string second;
            w = engine::Window::Open(s, second);
            reasons += "; " + second;
        }
        window = w.release();
        // Success may follow a failed first attempt, whose text must go. Failure must leave some
        // text, or the next call would try again.
        if (window)
            reasons.clear();
        else if (reasons.empty())
            reasons = "no reason given";
    }
    why = reasons;
    return window;
}

void DrawOnAsk::DrawFrame(const engine::RenderFrame& frame) {
    if (!drawing_ && !everyFrame_) return;
    gl_->DrawFrame(frame);
    stats_ = gl_->stats();
}

std::shared_ptr<engine::Texture> DrawAndRead(engine::Engine& engine) {
    auto* rs = engine::RenderSystem::Of(engine);
    if (!rs) return nullptr;
    auto* onAsk = dynamic_cast<DrawOnAsk*>(&rs->backend());
    // Any other backend, or one already drawing every frame, is read as it stands, with no further
    // render.
    if (onAsk && !onAsk->everyFrame()) {
        onAsk->SetDrawing(true);
        // What the render phase of a frame does, without stepping the world.
        for (int i = 0; i < 2; ++i) {
            if (auto* ui = engine::UiSystem::Of(engine)) ui->UpdateLayout();
            rs->Render();
        }
        onAsk->SetDrawing(false);
    }
    return rs->ReadPixels();
}

std::string ShotOut(const char* variable, const std::string& fallback) {
    const char* out = variable ? std::getenv(variable) : nullptr;
    return out && *out ? std::string(out) : fallback;
}

std::string ShotIn(const char* dirVariable, const std::string& name) {
    const char* dir = std::getenv(dirVariable);
    return (dir && *dir ? std::string(dir) + "/" : std::string()) + name;
}

void SaveShot(const engine::Texture& shot, const std::string& path) {
    std::string error;
    EXPECT_TRUE(engine::SavePng(shot, path, error)) << error;
}

}  // namespace testsupport
