#pragma once
// The origin of the application's own pages, served from the "vantorix" scheme.

#include <string_view>

namespace vantorix::shell {

inline constexpr std::string_view kAppOrigin = "vantorix://localhost";

}  // namespace vantorix::shell
