#pragma once
// One call of a command from the page: name, payload, headers and the responder that completes it.

#include "shell/command.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>

namespace vantorix::shell {

// Completes one invocation exactly once, from any thread; the answer reaches the page from the
// main thread. Later completions are ignored.
class Responder {
 public:
  using Deliver = std::function<void(CommandResult)>;
  explicit Responder(Deliver deliver) : deliver_(std::move(deliver)) {}
  Responder(const Responder&) = delete;
  Responder& operator=(const Responder&) = delete;

  void complete(CommandResult result) {
    if (done_.exchange(true)) return;
    deliver_(std::move(result));
  }
  void resolve(Answer answer) { complete(CommandResult(std::move(answer))); }
  void reject(std::string text) { complete(std::unexpected(std::move(text))); }

 private:
  Deliver deliver_;
  std::atomic<bool> done_{false};
};

// A request body that was not taken: larger than its cap, or unreadable. The command answers
// with its own rejection; the reason says why.
struct RefusedBody {
  std::string reason;
  // The body was larger than its cap (not unreadable): the command answers its own key for that.
  bool above_cap = false;
};

struct Invocation {
  std::string name;
  // A JSON value (as a rule an object of named arguments), the raw request body, or a body refused.
  std::variant<nlohmann::json, Bytes, RefusedBody> payload = nlohmann::json::object();
  // Request headers by lower-case name.
  std::map<std::string, std::string> headers;
  std::shared_ptr<Responder> responder;
};

}  // namespace vantorix::shell
