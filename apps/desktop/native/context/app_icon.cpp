// The product icon: the mark of the web application (a blue rounded square with a white V),
// drawn at 32 by 32 pixels.

#include "context/app_context.h"

#include <cairo.h>

#include <memory>
#include <numbers>

namespace vantorix {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kHalfPi = kPi / 2;

// Adds a closed path of four quarter circles; cairo_arc joins each one to the previous end with a
// straight line, which gives the sides. With y pointing down, angles grow clockwise, so -kHalfPi
// is the top and the path starts at the upper right corner. The new sub-path keeps an earlier
// current point from being joined to the first arc.
void rounded_square(cairo_t* cr, double size, double radius) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, size - radius, radius, radius, -kHalfPi, 0);
  cairo_arc(cr, size - radius, size - radius, radius, 0, kHalfPi);
  cairo_arc(cr, radius, size - radius, radius, kHalfPi, kPi);
  cairo_arc(cr, radius, radius, radius, kPi, 3 * kHalfPi);
  cairo_close_path(cr);
}

}  // namespace

WindowIcon product_icon() {
  constexpr int kSize = 32;
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize), &cairo_surface_destroy);
  // Declared after the surface, so the context is destroyed before the surface it draws on.
  std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(surface.get()), &cairo_destroy);
  rounded_square(cr.get(), kSize, 7);
  cairo_set_source_rgb(cr.get(), 0x1d / 255.0, 0x4e / 255.0, 0xd8 / 255.0);
  // Filling also clears the path, so the V below starts from an empty one.
  cairo_fill(cr.get());
  // The V: from (8,9) and (24,9) down to the point at (16,24).
  cairo_move_to(cr.get(), 8, 9);
  cairo_line_to(cr.get(), 12, 9);
  cairo_line_to(cr.get(), 16, 19);
  cairo_line_to(cr.get(), 20, 9);
  cairo_line_to(cr.get(), 24, 9);
  // The foot is a flat edge three pixels wide, centred on x = 16.
  cairo_line_to(cr.get(), 17.5, 24);
  cairo_line_to(cr.get(), 14.5, 24);
  cairo_close_path(cr.get());
  cairo_set_source_rgb(cr.get(), 1, 1, 1);
  cairo_fill(cr.get());
  // Pending drawing must reach the pixel memory before it is read directly.
  cairo_surface_flush(surface.get());

  WindowIcon icon{kSize, kSize, {}};
  icon.rgba.reserve(kSize * kSize * 4);
  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  for (int y = 0; y < kSize; ++y) {
    // The stride counts bytes, so it is applied to the byte pointer before the cast to 32-bit
    // pixels.
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
    for (int x = 0; x < kSize; ++x) {
      // Cairo keeps premultiplied ARGB in native byte order.
      const std::uint32_t pixel = row[x];
      const unsigned alpha = pixel >> 24;
      // Undoes the premultiplication: a stored 64 at alpha 128 becomes 64 * 255 / 128 = 127. Alpha
      // 0 is handled apart to avoid dividing by zero.
      auto channel = [&](int shift) -> std::uint8_t {
        const unsigned value = (pixel >> shift) & 0xFF;
        return alpha == 0 ? 0 : static_cast<std::uint8_t>(value * 255 / alpha);
      };
      icon.rgba.push_back(channel(16));
      icon.rgba.push_back(channel(8));
      icon.rgba.push_back(channel(0));
      icon.rgba.push_back(static_cast<std::uint8_t>(alpha));
    }
  }
  return icon;
}

}  // namespace vantorix
