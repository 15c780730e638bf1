#pragma once
// The one hidden OpenGL window of a test process, for tests that draw for real. It is never closed:
// closing a window the software driver drew in strands two small blocks inside the driver, which the
// leak checker of sanitizer builds would report.
#include <string>

#include "engine/platform/window.h"

namespace testsupport {

enum class GlSurface {
    Offscreen,    // SDL's offscreen driver first, a hidden window if that fails
    DisplayFirst  // a hidden window on the display when there is one (Xvfb), else the offscreen driver
};

// The window (made at the first call, with that call's size), or none with the reasons in `why`.
engine::Window* SharedGlWindow(int width, int height, GlSurface first, std::string& why);

}  // namespace testsupport
