#pragma once
// The setup hook and the run-event handler of the desktop application.

#include "context/config.h"
#include "shell/application.h"

namespace vantorix {

// Registers the five managed states in their order, removes a rendezvous file left behind by an
// earlier run and starts the refresh of a stored session. A state already registered stays as it is.
void setup_app(shell::Application& app, const Config& config);

// On the Exit event the rendezvous file is removed; every other event keeps the default handling.
void on_run_event(shell::Application& app, shell::RunEvent event);

}  // namespace vantorix
