// The shell's own commands ("plugin:" + plugin + "|" + command): the window's allow-list, then
// the commands that the web application uses: event listen and unlisten, window destroy and the
// opener's open_url within its scope.

#include "base/log.h"
#include "shell/application_impl.h"
#include "shell/permissions.h"

namespace vantorix::shell {
namespace {

std::expected<std::string, std::string> text_argument(const Invocation& invocation, const char* key) {
  const auto* payload = std::get_if<nlohmann::json>(&invocation.payload);
  // The order of the tests matters: reading a missing key from a const JSON object is undefined,
  // so contains comes before the lookup. A payload that is not JSON gives a null pointer and the
  // same error as a wrong type.
  if (payload == nullptr || !payload->is_object() || !payload->contains(key) || !(*payload)[key].is_string()) {
    return std::unexpected("invalid args `" + std::string(key) + "` for command `" + invocation.name +
                           "`: expected a string");
  }
  return (*payload)[key].get<std::string>();
}

// Negative numbers and fractions are refused: -1 and 1.5 both give the error.
std::expected<std::uint64_t, std::string> id_argument(const Invocation& invocation) {
  const auto* payload = std::get_if<nlohmann::json>(&invocation.payload);
  if (payload == nullptr || !payload->is_object() || !payload->contains("id") ||
      !(*payload)["id"].is_number_unsigned()) {
    return std::unexpected("invalid args `id` for command `" + invocation.name + "`: expected an unsigned integer");
  }
  return (*payload)["id"].get<std::uint64_t>();
}

// Both arguments are checked before the window's listeners change, and each path answers the
// responder once. Adding resolves with the id itself; removing resolves with null, even when the
// id was not registered.
void listen(MainWindow& window, const Invocation& invocation, bool add) {
  auto event = text_argument(invocation, "event");
  if (!event) return invocation.responder->reject(event.error());
  auto id = id_argument(invocation);
  if (!id) return invocation.responder->reject(id.error());
  if (add) {
    window.add_listener(*event, *id);
    invocation.responder->resolve(nlohmann::json(*id));
  } else {
    window.remove_listener(*event, *id);
    invocation.responder->resolve(nlohmann::json(nullptr));
  }
}

void open_url(const AppContext& context, const Invocation& invocation) {
  auto url = text_argument(invocation, "url");
  if (!url) return invocation.responder->reject(url.error());
  // The scope is checked before the desktop sees the address, since open_with_default_handler does
  // no filtering of its own.
  if (!in_opener_scope(context.opener_scope, *url)) {
    return invocation.responder->reject("Not allowed to open url " + *url);
  }
  auto opened = open_with_default_handler(*url);
  if (!opened) {
    log::warn(log::kShell, opened.error());
    return invocation.responder->reject(opened.error());
  }
  invocation.responder->resolve(nlohmann::json(nullptr));
}

}  // namespace

// The allow-list comes first, so a command that is not allowed gets the same kind of answer
// whether or not it exists. "Not found" is left for names that are allowed but have no branch
// here, such as "plugin:store|get" for the main window.
void run_plugin_command(Application::Impl& app, MainWindow& window, Invocation&& invocation) {
  const std::string& name = invocation.name;
  if (!is_allowed_command(app.context.allowed_commands, name, window.label())) {
    return invocation.responder->reject("Command " + name + " not allowed by ACL");
  }
  if (name == "plugin:event|listen") return listen(window, invocation, true);
  if (name == "plugin:event|unlisten") return listen(window, invocation, false);
  if (name == "plugin:opener|open_url") return open_url(app.context, invocation);
  if (name == "plugin:window|destroy") {
    invocation.responder->resolve(nlohmann::json(nullptr));
    // The answer reaches the page first; the window goes in the next turn of the loop.
    Application::run_on_main([&app, label = window.label()] {
      // The window is looked up again by its label because it may have been destroyed before this
      // runs; a captured reference could dangle by then. The application object is captured by
      // reference and must outlive the queued call.
      auto it = app.windows.find(label);
      if (it != app.windows.end()) it->second->destroy();
    });
    return;
  }
  invocation.responder->reject("Command " + name + " not found");
}

}  // namespace vantorix::shell
