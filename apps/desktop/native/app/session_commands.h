#pragma once
// The sign-in commands and the session commands of the web application: sign_in,
// sign_in_new_password, sign_in_mfa, forgot_password, reset_password, logout, api_token.
// Each rejects with an error key; the sign-in keys are shown under "login.errors.".
//
// Locks of SessionState: a finishing sign-in step takes the challenge lock and, inside it, the
// token lock; api_token holds the token lock across a whole refresh; logout takes the token lock,
// then the challenge lock, then the bexio lock, one after the other.

#include "app/session_state.h"
#include "app/session_store.h"
#include "bexio/bexio_state.h"
#include "export/export_state.h"
#include "shell/application.h"
#include "shell/command.h"

#include <platform_auth/cognito.h>

#include <asio/awaitable.hpp>

#include <string>
#include <string_view>

namespace vantorix {

// What the session operations reach beyond the state: the identity provider and the stored session.
struct SessionServices {
  auth::CognitoClient& identity;
  SessionStore& store;
};

// The bodies, without the shell, so that they can be driven directly.
asio::awaitable<CommandResult> sign_in(SessionState& state, SessionServices services, std::string email,
                                       std::string password);
asio::awaitable<CommandResult> sign_in_new_password(SessionState& state, SessionServices services,
                                                    std::string password);
asio::awaitable<CommandResult> sign_in_mfa(SessionState& state, SessionServices services, std::string code);
asio::awaitable<CommandResult> forgot_password(SessionServices services, std::string email);
asio::awaitable<CommandResult> reset_password(SessionServices services, std::string email, std::string code,
                                              std::string password);
// What the native side holds for the signed-in user's company, dropped when the user signs out.
struct CompanyStates {
  BexioState& bexio;
  ExportState& exports;
};

// Forgets the session, drops the bexio connection as bexio_disconnect does, and forgets the export
// folder.
asio::awaitable<CommandResult> logout(SessionState& state, SessionStore& store, CompanyStates company);
// The identity token, refreshed first when needed. Rejects with "unreachable" when a refresh failed
// but the stored session is kept (the provider could not be reached or failed), else "notLoggedIn".
asio::awaitable<CommandResult> api_token(SessionState& state, SessionServices services);

// The stored session refreshed at start, as the page's first token request would refresh it: the
// identity provider's round trip then overlaps the web view's start instead of following it. The
// page's first api_token waits for it under the token lock and finds the fresh tokens.
asio::awaitable<void> refresh_stored_session(SessionState& state, SessionServices services);

// Logs the failure at warn level with its context and gives its sign-in error key.
std::string auth_error_key(const auth::AuthError& error, std::string_view context);

// The commands as the dispatcher runs them: arguments read in the order of their rows.
asio::awaitable<CommandResult> sign_in_command(shell::Application& app, shell::Invocation invocation);
asio::awaitable<CommandResult> sign_in_new_password_command(shell::Application& app, shell::Invocation invocation);
asio::awaitable<CommandResult> sign_in_mfa_command(shell::Application& app, shell::Invocation invocation);
asio::awaitable<CommandResult> forgot_password_command(shell::Application& app, shell::Invocation invocation);
asio::awaitable<CommandResult> reset_password_command(shell::Application& app, shell::Invocation invocation);
asio::awaitable<CommandResult> logout_command(shell::Application& app, shell::Invocation invocation);
asio::awaitable<CommandResult> api_token_command(shell::Application& app, shell::Invocation invocation);

// Starts refresh_stored_session on the runtime; called by the setup hook once the session state exists.
void start_session_refresh(shell::Application& app);

}  // namespace vantorix
