#include "app/session_commands.h"

#include "app/dispatcher.h"
#include "base/data_folder.h"
#include "base/log.h"
#include "base/utf8.h"
#include "bexio/bexio_commands.h"
#include "export/export_commands.h"
#include "shell/command_args.h"
#include "shell/store.h"

#include <asio/co_spawn.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <utility>

namespace vantorix {
namespace {

using nlohmann::json;

// A token with no more than this many seconds left is refreshed before it is handed out.
constexpr std::uint64_t kRefreshMargin = 60;

std::string_view sign_in_step(const auth::AuthOutcome& outcome) {
  if (std::holds_alternative<auth::NewPasswordRequired>(outcome)) return "newPassword";
  if (std::holds_alternative<auth::MfaRequired>(outcome)) return "mfa";
  return "done";
}

std::string_view not_authorized_key(std::string_view message) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kFragments = {{
      {"disabled", "userDisabled"},
      {"Temporary password has expired", "temporaryPasswordExpired"},
      {"session", "sessionExpired"},
      {"cannot be reset", "resetNotAllowed"},
      // The provider's lockout after failed attempts, answered to the right password too.
      {"Password attempts exceeded", "tooManyAttempts"},
  }};
  for (auto [fragment, key] : kFragments)
    if (message.find(fragment) != std::string_view::npos) return key;
  return "wrongCredentials";
}

std::string_view service_key(const auth::ServiceError& error) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 9> kTypes = {{
      {"ExpiredCodeException", "codeExpired"},
      {"UserNotFoundException", "wrongCredentials"},
      {"UserNotConfirmedException", "userNotConfirmed"},
      {"CodeMismatchException", "wrongCode"},
      {"LimitExceededException", "tooManyAttempts"},
      {"InvalidPasswordException", "passwordPolicy"},
      {"TooManyRequestsException", "tooManyAttempts"},
      {"TooManyFailedAttemptsException", "tooManyAttempts"},
      {"PasswordResetRequiredException", "passwordResetRequired"},
  }};
  if (error.type == "NotAuthorizedException") return not_authorized_key(error.message);
  for (auto [type, key] : kTypes)
    if (error.type == type) return key;
  return "failed";
}

std::string_view error_key(const auth::AuthError& error) {
  if (std::holds_alternative<auth::UnsupportedChallenge>(error)) return "unsupported";
  if (const auto* service = std::get_if<auth::ServiceError>(&error)) return service_key(*service);
  if (std::holds_alternative<auth::NetworkError>(error)) return "unreachable";
  return "failed";
}

// Takes the challenge lock, and inside it the token lock when the step ends in tokens.
asio::awaitable<CommandResult> finish_sign_in(SessionState& state, SessionStore& store,
                                              auth::AuthResult<auth::AuthOutcome> result) {
  auto challenge = co_await state.challenge.lock();
  if (!result) co_return reject(auth_error_key(result.error(), "sign-in"));
  std::string_view step = sign_in_step(*result);
  if (auto* fresh = std::get_if<auth::NewPasswordRequired>(&*result)) {
    *challenge = std::move(fresh->challenge);
  } else if (auto* mfa = std::get_if<auth::MfaRequired>(&*result)) {
    *challenge = std::move(mfa->challenge);
  } else {
    auto& tokens = std::get<auth::SignedIn>(*result).tokens;
    *challenge = std::nullopt;
    // A refresh token that cannot be stored signs the user in for this run only.
    if (tokens.refresh_token) co_await store.remember_refresh_token(*tokens.refresh_token);
    auto held = co_await state.tokens.lock();
    *held = std::move(tokens);
    state.refresh_failed_at = std::nullopt;
  }
  co_return json(step);
}

// A copy of the waiting challenge; the lock is not held across the network call that follows.
asio::awaitable<std::optional<PendingChallenge>> waiting_challenge(SessionState& state) {
  auto challenge = co_await state.challenge.lock();
  co_return *challenge;
}

// The tokens in memory, or a placeholder from the stored refresh token that refreshes at once.
asio::awaitable<std::optional<Tokens>> tokens_or_stored(std::optional<Tokens> tokens, SessionStore& store) {
  if (tokens) co_return tokens;
  auto stored = co_await store.stored_refresh_token();
  if (!stored) co_return std::nullopt;
  co_return Tokens{.access_token = "", .id_token = "", .refresh_token = std::move(stored), .expires_at = 0};
}

// Only a refusal of the refresh token or of its user ends the stored session. A provider that is
// unreachable, overloaded, throttling or failing inside keeps it, so that the next try (or start)
// signs the user in again instead of showing the sign-in screen for good.
bool ends_stored_session(const auth::AuthError& error) {
  static constexpr std::array<std::string_view, 4> kRefusals = {
      "NotAuthorizedException", "UserNotFoundException", "UserNotConfirmedException", "PasswordResetRequiredException"};
  if (std::holds_alternative<auth::NotLoggedIn>(error)) return true;
  const auto* service = std::get_if<auth::ServiceError>(&error);
  return service != nullptr && std::find(kRefusals.begin(), kRefusals.end(), service->type) != kRefusals.end();
}

// The identity-provider transport of the process; never destroyed, so that no exit waits on it.
auth::HttpTransport& identity_transport() {
  static auto* transport = new auth::CurlTransport();
  return *transport;
}

// What a command needs besides the state, for the length of one command.
struct SessionWiring {
  SessionWiring(shell::Application& app, const SessionState& state)
      : identity({.client_id = state.client_id, .user_pool_id = state.user_pool_id, .endpoint = ""},
                 identity_transport()),
        store(stores(app), data_folder()) {}

  static shell::StorePlugin& stores(shell::Application& app) { return app.state<shell::StorePlugin>(); }

  SessionServices services() { return {identity, store}; }

  auth::CognitoClient identity;
  SessionStore store;
};

}  // namespace

std::string auth_error_key(const auth::AuthError& error, std::string_view context) {
  log::warn(log::kLib, std::string(context) + ": " + auth::display(error));
  return std::string(error_key(error));
}

asio::awaitable<CommandResult> sign_in(SessionState& state, SessionServices services, std::string email,
                                       std::string password) {
  auto result =
      co_await services.identity.sign_in_with_password(std::string(trim_white_space(email)), std::move(password));
  co_return co_await finish_sign_in(state, services.store, std::move(result));
}

asio::awaitable<CommandResult> sign_in_new_password(SessionState& state, SessionServices services,
                                                    std::string password) {
  auto challenge = co_await waiting_challenge(state);
  if (!challenge) co_return reject("sessionExpired");
  auto result = co_await services.identity.answer_new_password(std::move(*challenge), std::move(password));
  co_return co_await finish_sign_in(state, services.store, std::move(result));
}

asio::awaitable<CommandResult> sign_in_mfa(SessionState& state, SessionServices services, std::string code) {
  auto challenge = co_await waiting_challenge(state);
  if (!challenge) co_return reject("sessionExpired");
  auto result = co_await services.identity.answer_mfa_code(std::move(*challenge), std::string(trim_white_space(code)));
  co_return co_await finish_sign_in(state, services.store, std::move(result));
}

asio::awaitable<CommandResult> forgot_password(SessionServices services, std::string email) {
  auto destination = co_await services.identity.request_password_reset(std::string(trim_white_space(email)));
  if (!destination) {
    std::string key = auth_error_key(destination.error(), "forgot password");
    // This step asks for no password: an address the provider refuses is told as the address
    // alone, without saying whether it has an account.
    if (key == "wrongCredentials") key = "noCodeSent";
    co_return reject(key);
  }
  co_return json(std::move(*destination));
}

asio::awaitable<CommandResult> reset_password(SessionServices services, std::string email, std::string code,
                                              std::string password) {
  auto done = co_await services.identity.confirm_password_reset(
      std::string(trim_white_space(email)), std::string(trim_white_space(code)), std::move(password));
  if (!done) co_return reject(auth_error_key(done.error(), "reset password"));
  co_return json(nullptr);
}

asio::awaitable<CommandResult> logout(SessionState& state, SessionStore& store, CompanyStates company) {
  {
    auto tokens = co_await state.tokens.lock();
    *tokens = std::nullopt;
    state.refresh_failed_at = std::nullopt;
  }
  {
    auto challenge = co_await state.challenge.lock();
    *challenge = std::nullopt;
  }
  // The bexio connection was made for the company of the user who leaves: the next user must
  // connect with a token of their own.
  co_await bexio_disconnect(company.bexio);
  // The folder was chosen for and named after the company of the user who leaves.
  co_await forget_export_folder(company.exports);
  co_await store.forget_refresh_token();
  co_return json(nullptr);
}

// Holds the token lock to the end, so that concurrent callers wait for one refresh and share it;
// those that waited for a refresh that failed, and those of the next moments, share its failure.
asio::awaitable<CommandResult> api_token(SessionState& state, SessionServices services) {
  auto tokens = co_await state.tokens.lock();
  const auto now = std::chrono::steady_clock::now();
  if (!*tokens && state.refresh_failed_at && now - *state.refresh_failed_at < state.refresh_failure_hold)
    co_return reject("unreachable");
  *tokens = co_await tokens_or_stored(std::move(*tokens), services.store);
  if (!*tokens) co_return reject("notLoggedIn");
  Tokens& current = **tokens;
  if (auth::unix_now() + kRefreshMargin < current.expires_at) co_return json(current.id_token);

  auth::AuthResult<Tokens> refreshed = std::unexpected(auth::NotLoggedIn{});
  if (current.refresh_token) refreshed = co_await services.identity.refresh_tokens(*current.refresh_token);
  if (!refreshed) {
    log::warn(log::kLib, "refresh failed: " + auth::display(refreshed.error()));
    *tokens = std::nullopt;
    if (ends_stored_session(refreshed.error())) {
      co_await services.store.forget_refresh_token();
      co_return reject("notLoggedIn");
    }
    // The session is kept for the next try; the page tells the user why it cannot go on now.
    state.refresh_failed_at = std::chrono::steady_clock::now();
    co_return reject("unreachable");
  }
  if (!refreshed->refresh_token) refreshed->refresh_token = std::move(current.refresh_token);
  current = std::move(*refreshed);
  co_return json(current.id_token);
}

asio::awaitable<void> refresh_stored_session(SessionState& state, SessionServices services) {
  // The outcome is the page's to see: its own api_token answers the same tokens, or "notLoggedIn".
  co_await api_token(state, services);
}

asio::awaitable<CommandResult> sign_in_command(shell::Application& app, shell::Invocation invocation) {
  CommandArgs args("sign_in", invocation);
  auto email = args.text("email");
  if (!email) co_return reject(email.error());
  auto password = args.text("password");
  if (!password) co_return reject(password.error());
  auto& state = app.state<SessionState>();
  SessionWiring wiring(app, state);
  co_return co_await sign_in(state, wiring.services(), std::move(*email), std::move(*password));
}

asio::awaitable<CommandResult> sign_in_new_password_command(shell::Application& app, shell::Invocation invocation) {
  CommandArgs args("sign_in_new_password", invocation);
  auto password = args.text("password");
  if (!password) co_return reject(password.error());
  auto& state = app.state<SessionState>();
  SessionWiring wiring(app, state);
  co_return co_await sign_in_new_password(state, wiring.services(), std::move(*password));
}

asio::awaitable<CommandResult> sign_in_mfa_command(shell::Application& app, shell::Invocation invocation) {
  CommandArgs args("sign_in_mfa", invocation);
  auto code = args.text("code");
  if (!code) co_return reject(code.error());
  auto& state = app.state<SessionState>();
  SessionWiring wiring(app, state);
  co_return co_await sign_in_mfa(state, wiring.services(), std::move(*code));
}

asio::awaitable<CommandResult> forgot_password_command(shell::Application& app, shell::Invocation invocation) {
  CommandArgs args("forgot_password", invocation);
  auto email = args.text("email");
  if (!email) co_return reject(email.error());
  SessionWiring wiring(app, app.state<SessionState>());
  co_return co_await forgot_password(wiring.services(), std::move(*email));
}

asio::awaitable<CommandResult> reset_password_command(shell::Application& app, shell::Invocation invocation) {
  CommandArgs args("reset_password", invocation);
  auto email = args.text("email");
  if (!email) co_return reject(email.error());
  auto code = args.text("code");
  if (!code) co_return reject(code.error());
  auto password = args.text("password");
  if (!password) co_return reject(password.error());
  SessionWiring wiring(app, app.state<SessionState>());
  co_return co_await reset_password(wiring.services(), std::move(*email), std::move(*code), std::move(*password));
}

asio::awaitable<CommandResult> logout_command(shell::Application& app, shell::Invocation) {
  auto& state = app.state<SessionState>();
  SessionWiring wiring(app, state);
  co_return co_await logout(state, wiring.store, {app.state<BexioState>(), app.state<ExportState>()});
}

asio::awaitable<CommandResult> api_token_command(shell::Application& app, shell::Invocation) {
  auto& state = app.state<SessionState>();
  SessionWiring wiring(app, state);
  co_return co_await api_token(state, wiring.services());
}

void start_session_refresh(shell::Application& app) {
  auto refresh = [](shell::Application& app) -> asio::awaitable<void> {
    auto& state = app.state<SessionState>();
    SessionWiring wiring(app, state);
    co_await refresh_stored_session(state, wiring.services());
  };
  asio::co_spawn(app.runtime(), refresh(app), end_on_fault);
}

}  // namespace vantorix
