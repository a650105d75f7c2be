#pragma once
// The GL renderer of the display the windows are on, as its GL_RENDERER names it.

#include <gdk/gdk.h>

#include <optional>
#include <string>

namespace vantorix::shell {

// None when the display offers no GL (EGL cannot make a context on it). Main thread.
std::optional<std::string> display_gl_renderer(GdkDisplay* display);

}  // namespace vantorix::shell
