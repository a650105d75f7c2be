/*
 * Prepares the managed states and the session refresh at startup, and removes the rendezvous file
 * both then and on exit.
 */
#include "app/setup.h"

#include "app/pending_update.h"
#include "app/session_commands.h"
#include "app/session_state.h"
#include "assistant/assistant_state.h"
#include "base/data_folder.h"
#include "bexio/bexio_state.h"
#include "export/export_state.h"

namespace vantorix {

void setup_app(shell::Application& app, const Config& config) {
  auto& states = app.states();
  states.manage<PendingUpdate>();
  states.manage<AssistantState>();
  states.manage<BexioState>();
  states.manage<ExportState>();
  remove_rendezvous_file();
  states.manage<SessionState>(config);
  // Comes last because the refresh receives only the application, so SessionState has to be
  // registered by then.
  start_session_refresh(app);
}

void on_run_event(shell::Application&, shell::RunEvent event) {
  if (event == shell::RunEvent::Exit) remove_rendezvous_file();
}

}  // namespace vantorix
