/*
 * Signs users in against a Cognito user pool and turns the provider's JSON into typed results or
 * an AuthError. The public operations build a body with a helper, send it through request and
 * interpret what comes back. A password sign-in takes two requests with the SRP proof computed in
 * between. Its outcome may be a challenge, whose session and user name the caller hands back with
 * the user's answer. Fields are looked up through member, so an absent one reads as null instead
 * of throwing.
 */
#include "platform_auth/cognito.h"

#include "platform_auth/srp.h"

#include <chrono>
#include <limits>

namespace vantorix::auth {
namespace {

using nlohmann::json;

constexpr std::string_view kTargetPrefix = "AWSCognitoIdentityProviderService.";
// Lifetime in seconds assumed when the answer gives no usable ExpiresIn.
constexpr std::uint64_t kDefaultExpiresIn = 3600;

// Merges several lambdas into one visitor for std::visit, which picks the overload by the type the
// variant holds.
template <typename... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};

// Yields a shared null for a missing key or a value that is no object, so lookups can be chained
// without checks in between. The result is a reference into value, which must outlive it.
const json& member(const json& value, std::string_view key) {
  static const json kMissing;
  if (!value.is_object()) return kMissing;
  auto it = value.find(key);
  return it == value.end() ? kMissing : *it;
}

// None covers both an absent key and a value of another type; an empty string counts as present.
std::optional<std::string> string_member(const json& value, std::string_view key) {
  const json& found = member(value, key);
  if (!found.is_string()) return std::nullopt;
  return found.get<std::string>();
}

std::uint64_t expires_in(const json& result) {
  const json& value = member(result, "ExpiresIn");
  // A negative, fractional or quoted number is not unsigned to the JSON library and falls back to
  // the default.
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  return kDefaultExpiresIn;
}

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  // The comparison subtracts, so it cannot overflow itself: with a at 10 below the maximum and b
  // at 20, 20 > 10 holds and the maximum is returned instead of a wrapped, tiny sum.
  return b > std::numeric_limits<std::uint64_t>::max() - a ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// The request bodies; built outside the coroutines (g++ 12 mishandles braced lists inside them).
json srp_start_body(const std::string& client_id, const std::string& srp_a, const std::string& username) {
  return {{"AuthFlow", "USER_SRP_AUTH"},
          {"AuthParameters", {{"SRP_A", srp_a}, {"USERNAME", username}}},
          {"ClientId", client_id}};
}

// The timestamp and user_id must be the very texts that went into the signature. The secret block
// is copied from the first answer unchanged.
json password_verifier_body(const std::string& client_id, const json& first, const std::string& signature,
                            const std::string& timestamp, const std::string& user_id) {
  const json& parameters = member(first, "ChallengeParameters");
  json body = {{"ChallengeName", "PASSWORD_VERIFIER"},
               {"ChallengeResponses",
                {{"PASSWORD_CLAIM_SECRET_BLOCK", member(parameters, "SECRET_BLOCK")},
                 {"PASSWORD_CLAIM_SIGNATURE", signature},
                 {"TIMESTAMP", timestamp},
                 {"USERNAME", user_id}}},
               {"ClientId", client_id}};
  // Session is left out, not sent as null, when the first answer had none.
  if (auto session = string_member(first, "Session")) body["Session"] = *session;
  return body;
}

json challenge_answer_body(const std::string& client_id, const PendingChallenge& challenge, const std::string& name,
                           json answers) {
  // answers has to be a JSON object here, as one_answer makes it; indexing an array or a string by
  // key would throw.
  answers["USERNAME"] = challenge.username;
  return {{"ChallengeName", name},
          {"ChallengeResponses", std::move(answers)},
          {"ClientId", client_id},
          {"Session", challenge.session}};
}

// The doubled braces make an object with one key; a single pair of braces would make the array
// [key, value].
json one_answer(const char* key, const std::string& value) { return {{key, value}}; }

json forgot_password_body(const std::string& client_id, const std::string& username) {
  return {{"ClientId", client_id}, {"Username", username}};
}

json confirm_forgot_password_body(const std::string& client_id, const std::string& username, const std::string& code,
                                  const std::string& password) {
  return {{"ClientId", client_id}, {"ConfirmationCode", code}, {"Password", password}, {"Username", username}};
}

json refresh_body(const std::string& client_id, const std::string& refresh_token) {
  return {{"AuthFlow", "REFRESH_TOKEN_AUTH"},
          {"AuthParameters", {{"REFRESH_TOKEN", refresh_token}}},
          {"ClientId", client_id}};
}

}  // namespace

std::string display(const AuthError& error) {
  // The visitor needs a lambda for each alternative of AuthError, all returning std::string; that
  // is why the fixed text below is wrapped. A new alternative without a lambda does not compile.
  return std::visit(
      Overloaded{
          [](const NetworkError& e) { return "network: " + e.text; },
          [](const NotLoggedIn&) { return std::string("not logged in"); },
          [](const ServiceError& e) { return "Cognito: " + e.type + ": " + e.message; },
          [](const UnsupportedChallenge& e) { return "a sign-in step this app doesn't offer: " + e.name; },
          [](const UnexpectedError& e) { return e.text; },
      },
      error);
}

// Splits at the first underscore: "eu-west-1_AbC" gives the region "eu-west-1" and the name "AbC".
// An absent id and one without an underscore end in the same error, so the dereference below is
// reached only with a value.
AuthResult<UserPool> split_user_pool_id(const std::optional<std::string>& user_pool_id) {
  auto underscore = user_pool_id ? user_pool_id->find('_') : std::string::npos;
  if (underscore == std::string::npos)
    return std::unexpected(UnexpectedError{"user_pool_id missing from vantorix.config.json: make app-config"});
  return UserPool{user_pool_id->substr(0, underscore), user_pool_id->substr(underscore + 1)};
}

std::string regional_endpoint(std::string_view region) {
  return "https://cognito-idp." + std::string(region) + ".amazonaws.com/";
}

std::string identity_endpoint(std::string_view region) {
  // The macro is fixed at compile time; when it names an endpoint, the region plays no part.
  std::string_view configured = PLATFORM_AUTH_ENDPOINT;
  if (!configured.empty()) return std::string(configured);
  return regional_endpoint(region);
}

std::string json_string_or_empty(const json& value, std::string_view key) {
  return string_member(value, key).value_or("");
}

std::uint64_t unix_now() {
  auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();
  // A clock set before 1970 gives 0; a plain cast would turn the negative count into a huge time.
  return seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds);
}

AuthResult<Tokens> read_tokens(const json& result) {
  auto access = string_member(result, "AccessToken");
  auto id = string_member(result, "IdToken");
  // Both tokens are required, whereas a missing refresh token is passed on as none.
  if (!access || !id) return std::unexpected(UnexpectedError{"no tokens"});
  return Tokens{.access_token = std::move(*access),
                .id_token = std::move(*id),
                .refresh_token = string_member(result, "RefreshToken"),
                .expires_at = saturating_add(unix_now(), expires_in(result))};
}

// Tokens take precedence: the challenge fields are looked at only when AuthenticationResult is no
// object. An answer with neither ends as UnsupportedChallenge with an empty name.
AuthResult<AuthOutcome> read_auth_outcome(const json& answer, std::string_view fallback_username) {
  const json& result = member(answer, "AuthenticationResult");
  if (result.is_object()) {
    auto tokens = read_tokens(result);
    if (!tokens) return std::unexpected(tokens.error());
    return SignedIn{std::move(*tokens)};
  }
  // The provider's own id for the user is preferred to the fallback, because the answer to the
  // challenge is sent under this name.
  PendingChallenge challenge{
      .session = json_string_or_empty(answer, "Session"),
      .username = string_member(member(answer, "ChallengeParameters"), "USER_ID_FOR_SRP")
                      .value_or(std::string(fallback_username)),
  };
  std::string name = json_string_or_empty(answer, "ChallengeName");
  if (name == "NEW_PASSWORD_REQUIRED") return NewPasswordRequired{std::move(challenge)};
  if (name == "SOFTWARE_TOKEN_MFA") return MfaRequired{std::move(challenge)};
  return std::unexpected(UnsupportedChallenge{std::move(name)});
}

ServiceError read_service_error(const json& body) {
  std::string type = json_string_or_empty(body, "__type");
  if (auto hash = type.rfind('#'); hash != std::string::npos) type.erase(0, hash + 1);
  // "Message" is used only when "message" is absent or no string; an empty "message" is kept. A
  // null body gives two empty texts.
  std::string message = string_member(body, "message").value_or(json_string_or_empty(body, "Message"));
  return ServiceError{std::move(type), std::move(message)};
}

// The transport is held by reference, so it must outlive the client and any operation still
// running on it.
CognitoClient::CognitoClient(CognitoSettings settings, HttpTransport& transport)
    : settings_(std::move(settings)), transport_(transport) {}

asio::awaitable<AuthResult<json>> CognitoClient::request(std::string operation, json body) {
  // Checked even when the settings name an endpoint, so nothing is sent without a well-formed pool
  // id.
  auto pool = split_user_pool_id(settings_.user_pool_id);
  if (!pool) co_return std::unexpected(pool.error());
  HttpRequest request{
      .url = settings_.endpoint.empty() ? identity_endpoint(pool->region) : settings_.endpoint,
      .headers = {{"X-Amz-Target", std::string(kTargetPrefix) + operation},
                  {"Content-Type", "application/x-amz-json-1.1"}},
      .body = body.dump(-1, ' ', false, json::error_handler_t::replace),
  };
  auto response = co_await transport_.post(std::move(request));
  if (!response) co_return std::unexpected(NetworkError{std::move(response.error())});
  // With exceptions off, a body that is not JSON comes back as a discarded value. It is turned
  // into null, which the readers treat as an answer without fields. Parsing comes before the
  // status check because a refusal carries its reason in the body.
  json answer = json::parse(response->body, nullptr, false);
  if (answer.is_discarded()) answer = nullptr;
  if (response->status < 200 || response->status > 299) co_return std::unexpected(read_service_error(answer));
  co_return answer;
}

asio::awaitable<AuthResult<AuthOutcome>> CognitoClient::sign_in_with_password(std::string username,
                                                                              std::string password) {
  // Guarantees that the pool id can be dereferenced below and stops before an SRP secret is made.
  auto pool = split_user_pool_id(settings_.user_pool_id);
  if (!pool) co_return std::unexpected(pool.error());
  // The same object must serve until the signature: the proof depends on the secret behind the
  // public value sent in the first request.
  SrpClient srp;
  auto first = co_await request("InitiateAuth", srp_start_body(settings_.client_id, srp.public_value_hex(), username));
  if (!first) co_return std::unexpected(first.error());
  std::string challenge_name = json_string_or_empty(*first, "ChallengeName");
  if (challenge_name != "PASSWORD_VERIFIER") co_return std::unexpected(UnsupportedChallenge{challenge_name});

  const json& parameters = member(*first, "ChallengeParameters");
  std::string user_id = json_string_or_empty(parameters, "USER_ID_FOR_SRP");
  // Taken once, since the signed text and the one sent in the second request must agree.
  std::string timestamp = cognito_timestamp(unix_now());
  std::string secret_block = json_string_or_empty(parameters, "SECRET_BLOCK");
  // ClaimInput holds only views. The temporary SALT and SRP_B strings live until the end of this
  // statement, so building the input in a separate variable first would leave those views
  // dangling.
  auto signature = srp.password_claim_signature({
      .user_pool_id = *settings_.user_pool_id,
      .user_id = user_id,
      .password = password,
      .salt = json_string_or_empty(parameters, "SALT"),
      .b = json_string_or_empty(parameters, "SRP_B"),
      .secret_block = secret_block,
      .timestamp = timestamp,
  });
  if (!signature)
    co_return std::unexpected(UnexpectedError{"Cognito's challenge is malformed: " + std::string(signature.error())});

  auto second = co_await request("RespondToAuthChallenge",
                                 password_verifier_body(settings_.client_id, *first, *signature, timestamp, user_id));
  if (!second) co_return std::unexpected(second.error());
  // Success here can still mean a further challenge; user_id is the name to answer it under if the
  // second answer gives none.
  co_return read_auth_outcome(*second, user_id);
}

asio::awaitable<AuthResult<AuthOutcome>> CognitoClient::respond_to_challenge(PendingChallenge challenge,
                                                                             std::string name, json answers) {
  // The challenge is lent to the body builder, not moved, because its user name is needed again as
  // the fallback after the answer arrives.
  auto answer = co_await request("RespondToAuthChallenge",
                                 challenge_answer_body(settings_.client_id, challenge, name, std::move(answers)));
  if (!answer) co_return std::unexpected(answer.error());
  co_return read_auth_outcome(*answer, challenge.username);
}

// The USERNAME entry is not set here; challenge_answer_body adds it from the challenge.
asio::awaitable<AuthResult<AuthOutcome>> CognitoClient::answer_new_password(PendingChallenge challenge,
                                                                            std::string password) {
  co_return co_await respond_to_challenge(std::move(challenge), "NEW_PASSWORD_REQUIRED",
                                          one_answer("NEW_PASSWORD", password));
}

asio::awaitable<AuthResult<AuthOutcome>> CognitoClient::answer_mfa_code(PendingChallenge challenge, std::string code) {
  co_return co_await respond_to_challenge(std::move(challenge), "SOFTWARE_TOKEN_MFA",
                                          one_answer("SOFTWARE_TOKEN_MFA_CODE", code));
}

asio::awaitable<AuthResult<std::string>> CognitoClient::request_password_reset(std::string username) {
  auto answer = co_await request("ForgotPassword", forgot_password_body(settings_.client_id, username));
  if (!answer) co_return std::unexpected(answer.error());
  // An answer without delivery details still counts as success and gives the empty text.
  co_return json_string_or_empty(member(*answer, "CodeDeliveryDetails"), "Destination");
}

asio::awaitable<AuthResult<void>> CognitoClient::confirm_password_reset(std::string username, std::string code,
                                                                        std::string password) {
  auto answer = co_await request("ConfirmForgotPassword",
                                 confirm_forgot_password_body(settings_.client_id, username, code, password));
  // Only the status decides: the body of a 2xx answer is not looked at, so it may be empty or no
  // JSON.
  if (!answer) co_return std::unexpected(answer.error());
  co_return AuthResult<void>{};
}

asio::awaitable<AuthResult<Tokens>> CognitoClient::refresh_tokens(std::string refresh_token) {
  auto answer = co_await request("InitiateAuth", refresh_body(settings_.client_id, refresh_token));
  if (!answer) co_return std::unexpected(answer.error());
  // An answer without AuthenticationResult, such as a challenge, reaches read_tokens as null and
  // fails with "no tokens". If no new refresh token is included, the field is none, so a caller
  // replacing its stored tokens has to carry the old one over.
  co_return read_tokens(member(*answer, "AuthenticationResult"));
}

}  // namespace vantorix::auth
