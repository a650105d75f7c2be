/*
 * Turns the path header into a relative path by decoding it first and splitting it at "/" after
 * that, so an encoded "%2F" separates components too and each one is checked in its decoded form.
 */
#include "export/export_path.h"

#include "base/percent_decode.h"
#include "export/path_component.h"

namespace vantorix {

std::expected<std::filesystem::path, std::string> export_relative_path(std::string_view header) {
  auto decoded = decoded_header_text(header);
  if (!decoded) return std::unexpected("the path header holds " + decoded.error());
  if (decoded->find_first_of("\\:") != std::string::npos) return std::unexpected("the path holds \"\\\" or \":\"");
  std::filesystem::path relative;
  std::string_view rest = *decoded;
  while (true) {
    const auto slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    // A name that cleaning would change is refused, not repaired: "a." would become "a", so it
    // fails. A component with nothing usable left, such as "..", gives no value, which also
    // differs from the part.
    if (part.empty() || clean_path_component(part) != part) {
      return std::unexpected("the path component \"" + std::string(part) + "\" is not a clean name");
    }
    relative /= std::string(part);
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return relative;
}

}  // namespace vantorix
