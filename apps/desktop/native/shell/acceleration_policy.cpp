/*
 * Turns compositing off for a display whose renderer is missing, empty or draws in software, and
 * leaves other renderers to the web view's own choice.
 */
#include "shell/acceleration_policy.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <string>

namespace vantorix::shell {
namespace {

// The names that Mesa's software rasterisers give as GL_RENDERER.
constexpr std::array<std::string_view, 4> kSoftwareRenderers = {"llvmpipe", "softpipe", "swrast",
                                                                "software rasterizer"};

bool is_software(std::string_view renderer) {
  std::string lower(renderer);
  // The names in the table are lower-case, so "Software Rasterizer" matches only after folding;
  // ASCII folding does not depend on the locale.
  for (char& c : lower) c = g_ascii_tolower(c);
  return std::ranges::any_of(kSoftwareRenderers,
                             [&](std::string_view name) { return lower.find(name) != std::string::npos; });
}

}  // namespace

std::optional<WebKitHardwareAccelerationPolicy> acceleration_policy_for(const std::optional<std::string>& renderer) {
  if (!renderer || renderer->empty() || is_software(*renderer)) return WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER;
  return std::nullopt;
}

}  // namespace vantorix::shell
