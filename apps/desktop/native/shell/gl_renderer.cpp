#include "shell/gl_renderer.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

#include <cstring>

namespace vantorix::shell {
namespace {

constexpr unsigned kGlRenderer = 0x1F01;
using GlGetString = const unsigned char* (*)(unsigned);

// The EGL display on the same native display as GDK's, as the web view's own drawing opens it:
// initialising it here leaves the driver loaded for the view, so only the probe's context is extra.
EGLDisplay egl_display_of(GdkDisplay* display) {
#ifdef GDK_WINDOWING_X11
  if (GDK_IS_X11_DISPLAY(display)) {
    return eglGetPlatformDisplay(EGL_PLATFORM_X11_KHR, gdk_x11_display_get_xdisplay(display), nullptr);
  }
#endif
#ifdef GDK_WINDOWING_WAYLAND
  if (GDK_IS_WAYLAND_DISPLAY(display)) {
    return eglGetPlatformDisplay(EGL_PLATFORM_WAYLAND_KHR, gdk_wayland_display_get_wl_display(display), nullptr);
  }
#endif
  return EGL_NO_DISPLAY;
}

// A context with no surface when the display allows it, else on a pixel-sized buffer.
std::optional<std::string> renderer_of(EGLDisplay egl) {
  const char* extensions = eglQueryString(egl, EGL_EXTENSIONS);
  const bool surfaceless = extensions != nullptr && std::strstr(extensions, "EGL_KHR_surfaceless_context") != nullptr;
  const EGLint config_attributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_SURFACE_TYPE,
                                      surfaceless ? 0 : EGL_PBUFFER_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint configs = 0;
  if (!eglBindAPI(EGL_OPENGL_ES_API) || !eglChooseConfig(egl, config_attributes, &config, 1, &configs) || configs < 1) {
    return std::nullopt;
  }
  const EGLint context_attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
  EGLContext context = eglCreateContext(egl, config, EGL_NO_CONTEXT, context_attributes);
  if (context == EGL_NO_CONTEXT) return std::nullopt;
  const EGLint pixel[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
  EGLSurface surface = surfaceless ? EGL_NO_SURFACE : eglCreatePbufferSurface(egl, config, pixel);
  std::optional<std::string> renderer;
  if ((surfaceless || surface != EGL_NO_SURFACE) && eglMakeCurrent(egl, surface, surface, context)) {
    auto get_string = reinterpret_cast<GlGetString>(eglGetProcAddress("glGetString"));
    const unsigned char* name = get_string != nullptr ? get_string(kGlRenderer) : nullptr;
    if (name != nullptr) renderer = reinterpret_cast<const char*>(name);
    eglMakeCurrent(egl, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  }
  if (surface != EGL_NO_SURFACE) eglDestroySurface(egl, surface);
  eglDestroyContext(egl, context);
  return renderer;
}

}  // namespace

std::optional<std::string> display_gl_renderer(GdkDisplay* display) {
  EGLDisplay egl = display == nullptr ? EGL_NO_DISPLAY : egl_display_of(display);
  if (egl == EGL_NO_DISPLAY || !eglInitialize(egl, nullptr, nullptr)) return std::nullopt;
  return renderer_of(egl);
}

}  // namespace vantorix::shell
