#pragma once
// The identity provider's client: JSON POSTs to the user pool's Cognito Identity Provider
// endpoint, the SRP password sign-in, the two challenge answers, the password reset and the token
// refresh. It keeps no state between calls; the caller owns what comes back.

#include "platform_auth/transport.h"

#include <asio/awaitable.hpp>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace vantorix::auth {

struct Tokens {
  std::string access_token;
  std::string id_token;  // the bearer token of the accounting API
  std::optional<std::string> refresh_token;
  std::uint64_t expires_at = 0;  // Unix seconds
};

// A challenge waiting for the user's answer: the provider's session text and the user name to answer as.
struct PendingChallenge {
  std::string session;
  std::string username;
};

struct NetworkError {
  std::string text;
};
struct NotLoggedIn {};
struct ServiceError {
  std::string type;
  std::string message;
};
struct UnsupportedChallenge {
  std::string name;
};
struct UnexpectedError {
  std::string text;
};
using AuthError = std::variant<NetworkError, NotLoggedIn, ServiceError, UnsupportedChallenge, UnexpectedError>;

// The text that log lines show for a failure.
std::string display(const AuthError& error);

struct SignedIn {
  Tokens tokens;
};
struct NewPasswordRequired {
  PendingChallenge challenge;
};
struct MfaRequired {
  PendingChallenge challenge;
};
using AuthOutcome = std::variant<SignedIn, NewPasswordRequired, MfaRequired>;

template <typename T>
using AuthResult = std::expected<T, AuthError>;

struct CognitoSettings {
  std::string client_id;
  std::optional<std::string> user_pool_id;
  // Empty: the endpoint of this build's configuration, else the region's published https endpoint.
  std::string endpoint;
};

// Region and pool name of a user pool id "region_name".
struct UserPool {
  std::string region;
  std::string name;
};
AuthResult<UserPool> split_user_pool_id(const std::optional<std::string>& user_pool_id);

// The provider's published https endpoint of a region.
std::string regional_endpoint(std::string_view region);
// This build's endpoint for a region: the one its configuration names, else the regional one.
std::string identity_endpoint(std::string_view region);

std::string json_string_or_empty(const nlohmann::json& value, std::string_view key);
std::uint64_t unix_now();
AuthResult<Tokens> read_tokens(const nlohmann::json& result);
AuthResult<AuthOutcome> read_auth_outcome(const nlohmann::json& answer, std::string_view fallback_username);
// A refusal of the provider: the type after the last "#" of __type, and message or Message.
ServiceError read_service_error(const nlohmann::json& body);

class CognitoClient {
 public:
  CognitoClient(CognitoSettings settings, HttpTransport& transport);

  asio::awaitable<AuthResult<AuthOutcome>> sign_in_with_password(std::string username, std::string password);
  asio::awaitable<AuthResult<AuthOutcome>> answer_new_password(PendingChallenge challenge, std::string password);
  asio::awaitable<AuthResult<AuthOutcome>> answer_mfa_code(PendingChallenge challenge, std::string code);
  // The masked address to which the code went, or the empty text.
  asio::awaitable<AuthResult<std::string>> request_password_reset(std::string username);
  asio::awaitable<AuthResult<void>> confirm_password_reset(std::string username, std::string code,
                                                           std::string password);
  asio::awaitable<AuthResult<Tokens>> refresh_tokens(std::string refresh_token);

  // One POST of an operation with a body whose keys go out sorted, compact.
  asio::awaitable<AuthResult<nlohmann::json>> request(std::string operation, nlohmann::json body);

 private:
  asio::awaitable<AuthResult<AuthOutcome>> respond_to_challenge(PendingChallenge challenge, std::string name,
                                                                nlohmann::json answers);

  CognitoSettings settings_;
  HttpTransport& transport_;
};

}  // namespace vantorix::auth
