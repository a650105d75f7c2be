#include "platform_auth/cognito.h"

#include "identity_stand_in.h"
#include "platform_auth/srp.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <memory>

namespace vantorix::auth {
namespace {

using nlohmann::json;
using testing::IdentityStandIn;
using testing::run;

// Records every request and answers from a script; what goes out is seen byte for byte.
class FakeTransport final : public HttpTransport {
 public:
  asio::awaitable<std::expected<HttpResponse, std::string>> post(HttpRequest request) override {
    // Recorded before the script is consulted, so a request that then fails still counts in sent.
    sent.push_back(request);
    // An empty script becomes a transport error, not a crash; TransportFailureIsNetwork relies on
    // this exact text.
    if (answers.empty()) co_return std::unexpected(std::string("no answer scripted"));
    // Answers are used up first in, first out, so a test queues them in the order the client will
    // ask.
    auto next = std::move(answers.front());
    answers.pop_front();
    co_return next;
  }
  // Any status, 400 included, is queued as a successful transfer; the client itself has to tell a
  // service error from a good answer.
  void answer(long status, std::string body) { answers.push_back(HttpResponse{status, std::move(body)}); }

  std::vector<HttpRequest> sent;
  std::deque<std::expected<HttpResponse, std::string>> answers;
};

// Passing std::nullopt gives settings with no pool id at all. The endpoint is only compared as
// text here, since FakeTransport opens no connection.
CognitoSettings settings(std::optional<std::string> pool = "eu-central-2_LocalPool") {
  return {.client_id = "the-client", .user_pool_id = std::move(pool), .endpoint = "http://127.0.0.1:1/"};
}

// The body as jq writes it compact with sorted keys.
std::string jq_compact_sorted(const std::string& body) {
  // mkstemp overwrites the six X in place, so this must be a writable array; afterwards it holds
  // the real path for jq and for the removal.
  char name[] = "/tmp/cognito-body-XXXXXX";
  int fd = mkstemp(name);
  EXPECT_GE(fd, 0);
  // jq opens the file by its path, so the whole body must be written before popen starts the
  // command.
  EXPECT_EQ(write(fd, body.data(), body.size()), static_cast<ssize_t>(body.size()));
  close(fd);
  std::string command = std::string("jq -cS . ") + name;
  // The loop below reads to the end of jq's output, so jq is done with the file before it is
  // removed; pclose runs later, when the function returns.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string out;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe.get())) out.append(buffer, n);
  std::remove(name);
  // jq ends its output with a newline that a request body doesn't have; left in, it would make
  // every comparison fail.
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

const char* kChallenge = R"({"ChallengeName":"PASSWORD_VERIFIER","ChallengeParameters":{"SALT":"ab12",
  "SRP_B":"0123456789abcdef","SECRET_BLOCK":"AQID","USER_ID_FOR_SRP":"user-uuid"}})";

// Six client calls give seven requests, because a password sign-in answers the challenge with a
// request of its own. That is why two answers are queued before the first call and one before each
// later call. The results of the calls are ignored: only what was sent matters here.
TEST(CognitoRequests, EveryBodyIsCompactSortedWithTheTwoHeadersInOrderAndNoSecretHash) {
  FakeTransport transport;
  CognitoClient client(settings(), transport);
  PendingChallenge challenge{"the-session", "user-uuid"};
  transport.answer(200, kChallenge);
  transport.answer(200, "{}");
  run(client.sign_in_with_password("anna@example.ch", "pw"));
  transport.answer(200, "{}");
  run(client.answer_new_password(challenge, "New-password-1"));
  transport.answer(200, "{}");
  run(client.answer_mfa_code(challenge, "123456"));
  transport.answer(200, "{}");
  run(client.request_password_reset("anna@example.ch"));
  transport.answer(200, "{}");
  run(client.confirm_password_reset("anna@example.ch", "135790", "New-password-1"));
  transport.answer(200, "{}");
  run(client.refresh_tokens("the-refresh-token"));

  std::vector<std::string> targets;
  for (const auto& request : transport.sent) {
    SCOPED_TRACE(request.body);
    EXPECT_EQ(request.url, "http://127.0.0.1:1/");
    // A body that equals its own jq form is both compact and sorted at every depth, so this one
    // comparison covers all request kinds.
    EXPECT_EQ(request.body, jq_compact_sorted(request.body));
    EXPECT_THAT(request.body, ::testing::Not(::testing::HasSubstr("SECRET_HASH")));
    // An ASSERT, because the lines below index both headers and would read past the end of a
    // shorter list.
    ASSERT_EQ(request.headers.size(), 2u);
    EXPECT_EQ(request.headers[1], (std::pair<std::string, std::string>{"Content-Type", "application/x-amz-json-1.1"}));
    EXPECT_EQ(request.headers[0].first, "X-Amz-Target");
    targets.push_back(request.headers[0].second);
  }
  std::string prefix = "AWSCognitoIdentityProviderService.";
  EXPECT_THAT(targets, ::testing::ElementsAre(prefix + "InitiateAuth", prefix + "RespondToAuthChallenge",
                                              prefix + "RespondToAuthChallenge", prefix + "RespondToAuthChallenge",
                                              prefix + "ForgotPassword", prefix + "ConfirmForgotPassword",
                                              prefix + "InitiateAuth"));
  // The sign-in takes indexes 0 and 1, so the new password is 2, the MFA code 3, the reset request
  // 4, its confirmation 5 and the refresh 6.
  EXPECT_EQ(transport.sent[4].body, R"({"ClientId":"the-client","Username":"anna@example.ch"})");
  // USERNAME is the name carried by the challenge, user-uuid, not the address typed at sign-in.
  EXPECT_EQ(transport.sent[3].body,
            R"({"ChallengeName":"SOFTWARE_TOKEN_MFA","ChallengeResponses":{"SOFTWARE_TOKEN_MFA_CODE":"123456",)"
            R"("USERNAME":"user-uuid"},"ClientId":"the-client","Session":"the-session"})");
  EXPECT_EQ(
      transport.sent[6].body,
      R"({"AuthFlow":"REFRESH_TOKEN_AUTH","AuthParameters":{"REFRESH_TOKEN":"the-refresh-token"},"ClientId":"the-client"})");
}

TEST(CognitoRequests, PasswordVerifierSendsAMissingSecretBlockAsNullAndOmitsAMissingSession) {
  FakeTransport transport;
  CognitoClient client(settings(), transport);
  transport.answer(
      200,
      R"({"ChallengeName":"PASSWORD_VERIFIER","ChallengeParameters":{"SALT":"ab12","SRP_B":"0123","USER_ID_FOR_SRP":"uid"}})");
  transport.answer(200, "{}");
  run(client.sign_in_with_password("anna@example.ch", "pw"));
  // The second request must exist before it is indexed; it also shows that the missing pieces
  // don't stop the sign-in.
  ASSERT_EQ(transport.sent.size(), 2u);
  json first = json::parse(transport.sent[0].body);
  EXPECT_EQ(first["AuthParameters"]["USERNAME"], "anna@example.ch");
  // The public value is sent without a leading zero digit, the form lower_hex in srp.cpp produces.
  EXPECT_EQ(first["AuthParameters"]["SRP_A"].get<std::string>().front() != '0', true);
  json second = json::parse(transport.sent[1].body);
  EXPECT_TRUE(second["ChallengeResponses"]["PASSWORD_CLAIM_SECRET_BLOCK"].is_null());
  // USER_ID_FOR_SRP from the challenge replaces the typed address in the second request.
  EXPECT_EQ(second["ChallengeResponses"]["USERNAME"], "uid");
  // The key must be absent altogether, not present with an empty or null value.
  EXPECT_FALSE(second.contains("Session"));
}

// Covers both a missing pool id and one with no underscore. Sign-in and refresh must each refuse
// them.
TEST(CognitoRequests, APoolIdWithoutUnderscoreFailsBeforeAnyRequest) {
  for (std::optional<std::string> pool : {std::optional<std::string>(), std::optional<std::string>("LocalPool")}) {
    FakeTransport transport;
    CognitoClient client(settings(pool), transport);
    auto signed_in = run(client.sign_in_with_password("a", "b"));
    auto refreshed = run(client.refresh_tokens("r"));
    ASSERT_FALSE(signed_in.has_value());
    EXPECT_EQ(display(signed_in.error()), "user_pool_id missing from vantorix.config.json: make app-config");
    EXPECT_FALSE(refreshed.has_value());
    // Nothing is scripted, so a request that did go out would fail too; the empty record is what
    // proves the refusal came first.
    EXPECT_TRUE(transport.sent.empty());
  }
}

// The type is the text after the last '#', so a#b#UserNotFoundException loses both prefixes.
// Lowercase message wins when both spellings are present. Fields that aren't strings, and bodies
// that aren't JSON, read as empty texts while the call still fails.
TEST(CognitoAnswers, ServiceErrorsReadTypeAndMessage) {
  struct Case {
    const char* body;
    const char* display;
  };
  for (auto [body, shown] : {
           Case{R"({"__type":"com.amazonaws#NotAuthorizedException","message":"Incorrect"})",
                "Cognito: NotAuthorizedException: Incorrect"},
           Case{R"({"__type":"a#b#UserNotFoundException","message":"x"})", "Cognito: UserNotFoundException: x"},
           Case{R"({"__type":"CodeMismatchException","Message":"capital"})", "Cognito: CodeMismatchException: capital"},
           Case{R"({"__type":"T","message":"small","Message":"capital"})", "Cognito: T: small"},
           Case{R"({"__type":7,"message":3})", "Cognito: : "},
           Case{"<html>not json</html>", "Cognito: : "},
       }) {
    FakeTransport transport;
    CognitoClient client(settings(), transport);
    transport.answer(400, body);
    auto result = run(client.request_password_reset("a"));
    ASSERT_FALSE(result.has_value()) << body;
    EXPECT_EQ(display(result.error()), shown) << body;
  }
}

TEST(CognitoAnswers, TransportFailureIsNetwork) {
  FakeTransport transport;
  CognitoClient client(settings(), transport);
  // No answer is queued, so the transport's own error text comes back behind the network prefix.
  auto result = run(client.request_password_reset("a"));
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(display(result.error()), "network: no answer scripted");
}

// Only a whole number of zero or more is taken as given, and zero is kept. Null, a negative, a
// fraction or a quoted number gives 3600 seconds.
TEST(CognitoAnswers, ExpiresInFallsBackToAnHour) {
  struct Case {
    const char* expires_in;
    std::uint64_t seconds;
  };
  for (auto [expires_in, seconds] : {Case{"120", 120}, Case{"0", 0}, Case{"null", 3600}, Case{"-5", 3600},
                                     Case{"12.5", 3600}, Case{"\"120\"", 3600}}) {
    // The value is spliced in as raw JSON, which lets a case carry a wrong type as well as a wrong
    // number.
    auto tokens =
        read_tokens(json::parse(std::string(R"({"AccessToken":"a","IdToken":"i","ExpiresIn":)") + expires_in + "}"));
    ASSERT_TRUE(tokens.has_value());
    // Read after the tokens, so the clock may have moved on by a second. If the tokens were read
    // at 999 and now is 1000, a lifetime of 120 gives 1119, the lower bound.
    std::uint64_t now = unix_now();
    EXPECT_GE(tokens->expires_at, now + seconds - 1) << expires_in;
    EXPECT_LE(tokens->expires_at, now + seconds) << expires_in;
    EXPECT_EQ(tokens->refresh_token, std::nullopt);
  }
  // An access token alone isn't enough, and a null document is reported the same way instead of
  // throwing.
  EXPECT_EQ(display(read_tokens(json::parse(R"({"AccessToken":"a"})")).error()), "no tokens");
  EXPECT_EQ(display(read_tokens(nullptr).error()), "no tokens");
}

// The second argument is the typed name, used only when the challenge brings no USER_ID_FOR_SRP. A
// missing session reads as an empty text.
TEST(CognitoAnswers, OutcomesOfASignInStep) {
  auto outcome = read_auth_outcome(json::parse(R"({"ChallengeName":"SOFTWARE_TOKEN_MFA"})"), "typed");
  ASSERT_TRUE(outcome.has_value());
  auto mfa = std::get<MfaRequired>(*outcome).challenge;
  EXPECT_EQ(mfa.session, "");
  EXPECT_EQ(mfa.username, "typed");

  outcome = read_auth_outcome(
      json::parse(
          R"({"ChallengeName":"NEW_PASSWORD_REQUIRED","Session":"s","ChallengeParameters":{"USER_ID_FOR_SRP":"uid"}})"),
      "typed");
  auto fresh = std::get<NewPasswordRequired>(*outcome).challenge;
  EXPECT_EQ(fresh.session, "s");
  EXPECT_EQ(fresh.username, "uid");

  outcome = read_auth_outcome(
      json::parse(R"({"AuthenticationResult":{"AccessToken":"a","IdToken":"i","RefreshToken":"r"}})"), "");
  EXPECT_EQ(std::get<SignedIn>(*outcome).tokens.refresh_token, "r");

  // An unknown challenge is quoted by name in the error; with a null document the name is empty.
  EXPECT_EQ(display(read_auth_outcome(json::parse(R"({"ChallengeName":"SMS_MFA"})"), "").error()),
            "a sign-in step this app doesn't offer: SMS_MFA");
  EXPECT_EQ(display(read_auth_outcome(nullptr, "").error()), "a sign-in step this app doesn't offer: ");
}

// Even valid tokens are refused as the first answer, since no password proof was asked for. The
// single recorded request shows that the client stops there.
TEST(CognitoAnswers, AFirstAnswerWithoutThePasswordVerifierIsUnsupported) {
  FakeTransport transport;
  CognitoClient client(settings(), transport);
  transport.answer(200, R"({"AuthenticationResult":{"AccessToken":"a","IdToken":"i"}})");
  auto result = run(client.sign_in_with_password("a", "b"));
  ASSERT_FALSE(result.has_value());
  EXPECT_TRUE(std::holds_alternative<UnsupportedChallenge>(result.error()));
  EXPECT_EQ(transport.sent.size(), 1u);
}

// USER_ID_FOR_SRP is missing as well, yet the error names SALT.
TEST(CognitoAnswers, AMalformedChallengeNamesThePiece) {
  FakeTransport transport;
  CognitoClient client(settings(), transport);
  transport.answer(
      200, R"({"ChallengeName":"PASSWORD_VERIFIER","ChallengeParameters":{"SRP_B":"12","SECRET_BLOCK":"AQID"}})");
  auto result = run(client.sign_in_with_password("a", "b"));
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(display(result.error()), "Cognito's challenge is malformed: SALT");
}

// Status 200 decides success; a body that can't be parsed only costs the delivery text.
TEST(CognitoAnswers, AResetAnswerWithoutDeliveryDetailsGivesTheEmptyText) {
  FakeTransport transport;
  CognitoClient client(settings(), transport);
  transport.answer(200, "not json");
  EXPECT_EQ(run(client.request_password_reset("a")), "");
}

// Against the stand-in over real HTTP: the stand-in checks the SRP proof with its own verifier.
class CognitoOverHttp : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { stand_in = new IdentityStandIn(); }
  static void TearDownTestSuite() { delete stand_in; }
  // The server outlives the single tests, so its state is cleared each time; the header test
  // counts on seeing just its own request.
  void SetUp() override { stand_in->reset(); }

  // The client works through the caller's transport, which each test keeps in a local that
  // outlives the awaited call.
  CognitoClient client(HttpTransport& transport) {
    return CognitoClient({.client_id = "local-desktop-client",
                          .user_pool_id = "eu-central-2_LocalPool",
                          .endpoint = stand_in->endpoint()},
                         transport);
  }

  static IdentityStandIn* stand_in;
};
IdentityStandIn* CognitoOverHttp::stand_in = nullptr;

TEST_F(CognitoOverHttp, PasswordSignInEndsInTokens) {
  CurlTransport transport;
  auto outcome = run(client(transport).sign_in_with_password("anna@example.ch", "Correct-horse-1"));
  ASSERT_TRUE(outcome.has_value()) << display(outcome.error());
  const auto& tokens = std::get<SignedIn>(*outcome).tokens;
  EXPECT_FALSE(tokens.id_token.empty());
  EXPECT_TRUE(tokens.refresh_token.has_value());
  // Five seconds of slack cover the time the exchange itself takes.
  EXPECT_NEAR(static_cast<double>(tokens.expires_at), static_cast<double>(unix_now() + 3600), 5);
}

TEST_F(CognitoOverHttp, AWrongPasswordIsRefusedByTheProvider) {
  CurlTransport transport;
  // Differs from the right password by one trailing blank, so trimming the input anywhere on the
  // way would make this sign-in succeed.
  auto outcome = run(client(transport).sign_in_with_password("anna@example.ch", "Correct-horse-1 "));
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(display(outcome.error()), "Cognito: NotAuthorizedException: Incorrect username or password.");
}

TEST_F(CognitoOverHttp, OnTheWireTheTargetHeaderPrecedesTheContentType) {
  CurlTransport transport;
  run(client(transport).request_password_reset("anna@example.ch"));
  auto requests = stand_in->requests();
  ASSERT_EQ(requests.size(), 1u);
  std::vector<std::string> ours;
  for (const auto& header : requests[0]["headers"]) {
    std::string name = header[0];
    // curl adds headers of its own, so only the two under test are kept, in the order they
    // arrived.
    if (name == "X-Amz-Target" || name == "Content-Type") ours.push_back(name);
    // Holds because the transport passes curl a bare Expect header, which removes it.
    EXPECT_NE(name, "Expect");
  }
  EXPECT_THAT(ours, ::testing::ElementsAre("X-Amz-Target", "Content-Type"));
  EXPECT_EQ(requests[0]["body"], R"({"ClientId":"local-desktop-client","Username":"anna@example.ch"})");
}

TEST_F(CognitoOverHttp, AStalledAnswerEndsAtTheTimeOutAsANetworkFailure) {
  stand_in->script({{"operation", "InitiateAuth"}, {"stall", true}});
  // The connection itself succeeds, so it is the limit of 800 ms on the whole request that ends
  // the wait.
  CurlTransport transport({.connect = std::chrono::milliseconds(500), .whole_request = std::chrono::milliseconds(800)});
  auto refreshed = run(client(transport).refresh_tokens("r"));
  ASSERT_FALSE(refreshed.has_value());
  EXPECT_TRUE(std::holds_alternative<NetworkError>(refreshed.error())) << display(refreshed.error());
}

TEST(CognitoNetwork, NoListenerIsANetworkFailure) {
  CurlTransport transport;
  // Nothing is expected to listen on this loopback port, so the connection is refused and curl's
  // error must surface as a NetworkError.
  CognitoClient client({.client_id = "c", .user_pool_id = "eu_P", .endpoint = "http://127.0.0.1:9/"}, transport);
  auto result = run(client.request_password_reset("a"));
  ASSERT_FALSE(result.has_value());
  EXPECT_TRUE(std::holds_alternative<NetworkError>(result.error()));
}

TEST(CognitoEndpoint, TheRegionalEndpointIsHttpsOnTheRegionsHost) {
  EXPECT_EQ(regional_endpoint("eu-central-2"), "https://cognito-idp.eu-central-2.amazonaws.com/");
}

}  // namespace
}  // namespace vantorix::auth
