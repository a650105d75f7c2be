#pragma once
// Sends named events with a JSON payload to a window of the application by its label.

#include <nlohmann/json.hpp>

#include <string_view>

namespace vantorix::shell {

class EventSink {
 public:
  virtual ~EventSink() = default;
  // Callable from any thread. Answers false when no window has that label (or it is gone).
  virtual bool emit_to(std::string_view label, std::string_view event, const nlohmann::json& payload) = 0;
};

}  // namespace vantorix::shell
