#include "support/gl_window.h"

#include <cstdlib>
#include <memory>

namespace testsupport {

engine::Window* SharedGlWindow(int width, int height, GlSurface first, std::string& why) {
    static engine::Window* window = nullptr;
    static std::string reasons;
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
        if (window)
            reasons.clear();
        else if (reasons.empty())
            reasons = "no reason given";
    }
    why = reasons;
    return window;
}

}  // namespace testsupport
