#pragma once
// Whether the web view composites its page with the display's GL. A software renderer (a virtual
// machine, a remote desktop, a virtual frame buffer) makes composited drawing slower than the
// view's own non-composited drawing, so there the view never composites.

#include <webkit2/webkit2.h>

#include <optional>
#include <string>

namespace vantorix::shell {

// The policy to set for the display's GL renderer (none: the display has no GL), or none to keep
// the web view's own.
std::optional<WebKitHardwareAccelerationPolicy> acceleration_policy_for(const std::optional<std::string>& renderer);

}  // namespace vantorix::shell
