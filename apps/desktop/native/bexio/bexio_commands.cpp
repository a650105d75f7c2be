/*
 * Answers the web application's four bexio commands. A function ending in _command reads its
 * argument from the invocation, if it has one, and passes the shared BexioState on to its
 * namesake, which locks the connection, calls the bexio client and turns the outcome into a
 * CommandResult. Because the lock is held across the co_await, a second command waits until the
 * first has its answer. The inner functions take the base address as a parameter, so they can run
 * against another server.
 */
#include "bexio/bexio_commands.h"

#include "base/utf8.h"
#include "bexio/bexio_client.h"
#include "shell/command_args.h"

namespace vantorix {
namespace {

constexpr std::string_view kCompanyProfilePath = "/2.0/company_profile";

// bexio may give the profile as a list of one; a missing or non-text name answers "".
std::string company_name_of(const nlohmann::json& profile) {
  // An empty list is kept as it is, since front() needs an element; it then fails the object check
  // and answers "".
  const nlohmann::json& company = profile.is_array() && !profile.empty() ? profile.front() : profile;
  if (!company.is_object()) return "";
  auto name = company.find("name");
  return name != company.end() && name->is_string() ? name->get<std::string>() : "";
}

}  // namespace

asio::awaitable<CommandResult> bexio_connect(BexioState& state, std::string base, std::string token) {
  auto connection = co_await state.connection.lock();
  // Kept before the request, which carries it.
  connection->token = trim_white_space(token);
  std::string path(kCompanyProfilePath);
  // A 404 arrives as JSON null and not as an error, so it keeps the token and answers the empty
  // name.
  auto profile = co_await bexio_get_json(*connection, std::move(base), std::move(path));
  if (!profile) {
    // The lock is still held, so no other command sees the failed token. An earlier token was
    // overwritten above: a failed reconnect leaves no connection.
    connection->token.reset();
    co_return reject(std::move(profile.error()));
  }
  co_return nlohmann::json(company_name_of(*profile));
}

asio::awaitable<CommandResult> bexio_disconnect(BexioState& state) {
  auto connection = co_await state.connection.lock();
  // The spacing and a 429's pause stay: they are bexio's, not the token's.
  connection->token.reset();
  co_return nlohmann::json(nullptr);
}

asio::awaitable<CommandResult> bexio_get(BexioState& state, std::string base, std::string path) {
  auto connection = co_await state.connection.lock();
  auto value = co_await bexio_get_json(*connection, std::move(base), std::move(path));
  if (!value) co_return reject(std::move(value.error()));
  co_return std::move(*value);
}

asio::awaitable<CommandResult> bexio_download(BexioState& state, std::string base, std::string path) {
  auto connection = co_await state.connection.lock();
  std::string accept(kAcceptAnything);
  auto answer = co_await bexio_request(*connection, std::move(base), std::move(path), std::move(accept));
  // Checked from the outside in: a failed request brings its own key, an empty answer stands for a
  // 404, and body_read tells a body that broke off. Without that last check a partial file would
  // pass for a whole one.
  if (!answer) co_return reject(std::move(answer.error()));
  if (!*answer) co_return reject(std::string(kBexioFailed));
  if (!(*answer)->body_read) co_return reject(std::string(kBexioNetwork));
  co_return std::move((*answer)->body);
}

asio::awaitable<CommandResult> bexio_connect_command(shell::Application& app, shell::Invocation invocation) {
  auto token = CommandArgs("bexio_connect", invocation).text("token");
  // Rejects before the lock is asked for, so a call without a usable token neither waits behind a
  // running request nor disturbs the kept connection.
  if (!token) co_return reject(std::move(token.error()));
  // Named, not temporaries inside co_await: g++ 12 may destroy such temporaries twice.
  std::string base = bexio_api_base();
  co_return co_await bexio_connect(app.state<BexioState>(), std::move(base), std::move(*token));
}

asio::awaitable<CommandResult> bexio_disconnect_command(shell::Application& app, shell::Invocation) {
  co_return co_await bexio_disconnect(app.state<BexioState>());
}

asio::awaitable<CommandResult> bexio_get_command(shell::Application& app, shell::Invocation invocation) {
  auto path = CommandArgs("bexio_get", invocation).text("path");
  if (!path) co_return reject(std::move(path.error()));
  std::string base = bexio_api_base();
  co_return co_await bexio_get(app.state<BexioState>(), std::move(base), std::move(*path));
}

asio::awaitable<CommandResult> bexio_download_command(shell::Application& app, shell::Invocation invocation) {
  auto path = CommandArgs("bexio_download", invocation).text("path");
  if (!path) co_return reject(std::move(path.error()));
  std::string base = bexio_api_base();
  co_return co_await bexio_download(app.state<BexioState>(), std::move(base), std::move(*path));
}

}  // namespace vantorix
