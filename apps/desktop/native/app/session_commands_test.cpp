#include "app/session_commands.h"

#include "app/command_test_support.h"
#include "export/export_commands.h"
#include "identity_stand_in.h"
#include "base/log.h"
#include "base/utf8.h"

#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>
#include <asio/thread_pool.hpp>
#include <asio/use_future.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <thread>

namespace vantorix {
namespace {

using testing::answer_text;
using testing::text_of;

namespace fs = std::filesystem;
using auth::testing::IdentityStandIn;
using nlohmann::json;
using namespace std::chrono_literals;

Config local_config() {
  return Config{.domain = "127.0.0.1",
                .client_id = "local-desktop-client",
                .api_url = "http://127.0.0.1:17102",
                .user_pool_id = "eu-central-2_LocalPool",
                .callback_port = 17110};
}

// The session bodies against the identity stand-in, with a data folder of their own.
class SessionTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    stand_in = new IdentityStandIn();
    // An array and not a pointer to a literal, since mkdtemp writes the chosen name over the X's.
    char pattern[] = "/tmp/session-log-XXXXXX";
    log_folder = mkdtemp(pattern);
    log::configure(log::Level::Trace, log_folder / "vantorix.log");
  }
  static void TearDownTestSuite() {
    delete stand_in;
    fs::remove_all(log_folder);
  }

  void SetUp() override {
    stand_in->reset();
    char pattern[] = "/tmp/session-test-XXXXXX";
    folder = mkdtemp(pattern);
    fresh_state();
  }
  void TearDown() override { fs::remove_all(folder); }

  // A new process: nothing in memory, the same data folder.
  void fresh_state() {
    // The store is made from the plugin, so the plugin comes first. Replacing the state also drops
    // the tokens, the waiting challenge and the time of the last failed refresh, which leaves
    // session.json as the only thing carried over.
    state = std::make_unique<SessionState>(local_config());
    stores = std::make_unique<shell::StorePlugin>(io.get_executor());
    store = std::make_unique<SessionStore>(*stores, folder);
  }

  template <typename T>
  T drive(asio::awaitable<T> task) {
    // co_spawn only queues the coroutine, as nothing runs the context yet. A context whose earlier
    // run ended for lack of work stays stopped, and run would return at once without the restart.
    // When run returns normally the task has ended, so get does not block; it rethrows what the
    // task threw.
    auto future = asio::co_spawn(io, std::move(task), asio::use_future);
    io.restart();
    io.run();
    return future.get();
  }

  SessionServices services() { return {identity, *store}; }
  std::string sign_in(const std::string& email, const std::string& password) {
    // The qualification is needed: inside the class, the member of the same name hides the free
    // function.
    return answer_text(drive(vantorix::sign_in(*state, services(), email, password)));
  }
  std::string new_password(const std::string& password) {
    return answer_text(drive(sign_in_new_password(*state, services(), password)));
  }
  std::string mfa(const std::string& code) { return answer_text(drive(sign_in_mfa(*state, services(), code))); }
  std::string token() { return answer_text(drive(api_token(*state, services()))); }

  std::optional<Tokens> tokens_in_memory() {
    // Reads under the token lock as the program does. The state goes in as an argument, so that
    // the coroutine frame holds the reference itself and does not depend on captures of the
    // temporary lambda.
    return drive([](SessionState& s) -> asio::awaitable<std::optional<Tokens>> {
      auto tokens = co_await s.tokens.lock();
      co_return *tokens;
    }(*state));
  }
  // Changes memory only: the stored refresh token and the time of the last failed refresh stay as
  // they are. This lets a test set an expiry to the second without another sign-in.
  void put_tokens(std::optional<Tokens> tokens) {
    drive([](SessionState& s, std::optional<Tokens> t) -> asio::awaitable<void> {
      auto held = co_await s.tokens.lock();
      *held = std::move(t);
    }(*state, std::move(tokens)));
  }
  bool challenge_waits() {
    return drive([](SessionState& s) -> asio::awaitable<bool> {
      auto challenge = co_await s.challenge.lock();
      co_return challenge->has_value();
    }(*state));
  }

  // An export run 1 under way into the folder, as export_begin opens it.
  void put_folder(ExportState& exports, fs::path path) {
    drive([](ExportState& e, fs::path p) -> asio::awaitable<void> {
      auto runs = co_await e.runs.lock();
      runs->last_id = 1;
      // The number must equal the "run" header of the writes that the tests send, which is "1".
      runs->current = ExportRun{1, std::move(p), {}};
    }(exports, std::move(path)));
  }

  fs::path session_file() const { return folder / "session.json"; }

  // Another process of the program, killed while it replaces session.json with one holding the
  // token: the limit on its file sizes ends it (SIGXFSZ) after the temporary got all but the last
  // byte. Answers whether it died so.
  bool killed_while_storing(const std::string& refresh_token) const {
    // The child gets a copy of the memory but only the thread that called fork. It therefore
    // builds its own context and store and leaves by _exit, which skips the static destructors and
    // exit handlers that belong to the parent.
    const pid_t child = ::fork();
    if (child == 0) {
      // The default action of SIGXFSZ dumps core, which a limit of zero prevents.
      const rlimit no_core{0, 0};
      ::setrlimit(RLIMIT_CORE, &no_core);
      // If the signal were ignored, the write would fail with an error and the process would live
      // on, cleaning up as usual. The default action kills it in the middle of the write.
      std::signal(SIGXFSZ, SIG_DFL);
      asio::io_context own;
      auto loaded = shell::Store::load(session_file(), own.get_executor(), 100ms);
      if (!loaded) ::_exit(1);
      auto& store = **loaded;
      store.set("refresh_token", refresh_token);
      // Computes the file's length as JSON indented by two, then takes one off. With the token abc
      // the text is 28 bytes long, so the limit is 27 and only the closing brace is missing: the
      // temporary holds the whole token. The sum fits only while refresh_token is the one key in
      // the store.
      const rlim_t all_but_one = json({{"refresh_token", refresh_token}}).dump(2).size() - 1;
      const rlimit limit{all_but_one, all_but_one};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      (void)store.save();
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Tells the wanted death from the ordinary exits: 1 when the store did not load, 0 when save
    // returned.
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ;
  }

  // The files of the data folder that hold the text.
  std::vector<std::string> files_holding(const std::string& text) const {
    // Looks at the folder's own regular files, not into subfolders. The order is that of the
    // directory and not defined, so callers compare the size or a list of at most one name.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.is_regular_file() && text_of(entry.path()).find(text) != std::string::npos)
        names.push_back(entry.path().filename().string());
    return names;
  }
  // Parses what is on disk now, not what the store remembers. json::parse throws on text that is
  // not JSON.
  json stored() const { return json::parse(text_of(session_file())); }
  // Writes past the store, so it counts only if the store has not read the file yet; after a read,
  // call fresh_state too. The temporary stream closes at the end of the statement, which flushes
  // the text.
  void store_file(const std::string& text) { std::ofstream(session_file()) << text; }

  static IdentityStandIn* stand_in;
  static fs::path log_folder;

  // The order of these members matters, as they are built downwards and destroyed upwards. The
  // context comes first because the plugin uses its executor, the transport precedes the client
  // that uses it, and the plugin precedes the store made from it.
  asio::io_context io;
  // Short limits keep the tests of a stalled provider quick: a stall ends after two seconds, well
  // inside the five that those tests allow.
  auth::CurlTransport transport{{.connect = 1s, .whole_request = 2s}};
  auth::CognitoClient identity{
      {.client_id = "local-desktop-client", .user_pool_id = "eu-central-2_LocalPool", .endpoint = stand_in->endpoint()},
      transport};
  fs::path folder;
  BexioState bexio;
  ExportState exports;
  std::unique_ptr<SessionState> state;
  std::unique_ptr<shell::StorePlugin> stores;
  std::unique_ptr<SessionStore> store;
};
IdentityStandIn* SessionTest::stand_in = nullptr;
fs::path SessionTest::log_folder;

// Blanks and a tab around the address must not matter, since sign_in trims it.
TEST_F(SessionTest, SignInEndsInTokensAndStoresTheRefreshTokenPrivately) {
  EXPECT_EQ(sign_in("  anna@example.ch\t", "Correct-horse-1"), R"("done")");
  auto tokens = tokens_in_memory();
  ASSERT_TRUE(tokens.has_value());
  EXPECT_EQ(stored(), json({{"refresh_token", *tokens->refresh_token}}));
  struct stat status {};
  stat(session_file().c_str(), &status);
  // The mask keeps the set-id and sticky bits besides the permissions, so the file must be
  // readable and writable by its owner and carry nothing else.
  EXPECT_EQ(status.st_mode & 07777, 0600u);
  // With -e, jq exits with an error when the result is false or null, so a zero status means that
  // a program other than ours reads the file and finds a string.
  std::string command = "jq -e '.refresh_token | type == \"string\"' " + session_file().string() + " > /dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0);
  // A fresh token is handed out as it is.
  EXPECT_EQ(token(), json(tokens->id_token).dump());
  EXPECT_EQ(stand_in->refresh_count(), 0);
}

// finish_sign_in calls the store only when the answer brings a refresh token. The file is compared
// as text, which would show even a rewrite with the same content. The 3600 seconds lie beyond the
// refresh margin, so the token "i" is answered from memory.
TEST_F(SessionTest, TokensWithoutARefreshTokenLeaveTheStoredSessionAsItWas) {
  store_file(R"({"refresh_token": "earlier"})");
  stand_in->script(
      {{"operation", "RespondToAuthChallenge"},
       {"status", 200},
       {"body", {{"AuthenticationResult", {{"AccessToken", "a"}, {"IdToken", "i"}, {"ExpiresIn", 3600}}}}}});
  EXPECT_EQ(sign_in("anna@example.ch", "Correct-horse-1"), R"("done")");
  EXPECT_EQ(text_of(session_file()), R"({"refresh_token": "earlier"})");
  EXPECT_EQ(token(), R"("i")");
}

// The address is trimmed but the password is not: a leading blank makes it a different password.
TEST_F(SessionTest, APasswordIsSentAsTyped) {
  EXPECT_EQ(sign_in("anna@example.ch", " Correct-horse-1"), R"(rejected: wrongCredentials)");
}

// A refused answer returns from finish_sign_in before the challenge is touched, and
// waiting_challenge handed out a copy, so the user can try another password without starting over.
// Only the step that ends in tokens clears it.
TEST_F(SessionTest, NewPasswordThenDone) {
  EXPECT_EQ(sign_in("new@example.ch", "Temporary-1"), R"("newPassword")");
  EXPECT_EQ(new_password("short"), "rejected: passwordPolicy");
  EXPECT_TRUE(challenge_waits());
  EXPECT_EQ(new_password("Brand-new-pass-1"), R"("done")");
  EXPECT_FALSE(challenge_waits());
  EXPECT_TRUE(tokens_in_memory().has_value());
}

// The second challenge takes the place of the first in the state, so the code is sent with the
// challenge that the new password brought.
TEST_F(SessionTest, NewPasswordThenOneTimeCode) {
  EXPECT_EQ(sign_in("new-mfa@example.ch", "Temporary-2"), R"("newPassword")");
  EXPECT_EQ(new_password("Brand-new-pass-2"), R"("mfa")");
  EXPECT_EQ(mfa("654321"), R"("done")");
}

TEST_F(SessionTest, AWrongOneTimeCodeLeavesTheChallengeForTheRightOne) {
  EXPECT_EQ(sign_in("mfa@example.ch", "Correct-horse-2"), R"("mfa")");
  EXPECT_EQ(mfa("000000"), "rejected: wrongCode");
  EXPECT_TRUE(challenge_waits());
  EXPECT_EQ(mfa(" 123456\n"), R"("done")");
}

// Without a challenge, both bodies return before they reach the provider.
TEST_F(SessionTest, AnAnswerWithoutAWaitingChallengeIsSessionExpiredWithoutARequest) {
  EXPECT_EQ(new_password("Brand-new-pass-1"), "rejected: sessionExpired");
  EXPECT_EQ(mfa("123456"), "rejected: sessionExpired");
  EXPECT_TRUE(stand_in->requests().empty());
}

// Here a challenge is still held, so the key does not come from the check for a missing one. It
// comes from the provider's refusal, by way of the "session" fragment in not_authorized_key.
TEST_F(SessionTest, AChallengeTheProviderNoLongerAcceptsIsSessionExpired) {
  EXPECT_EQ(sign_in("mfa@example.ch", "Correct-horse-2"), R"("mfa")");
  stand_in->expire_sessions();
  EXPECT_EQ(mfa("123456"), "rejected: sessionExpired");
}

TEST_F(SessionTest, TheProvidersOwnRefusalsReachTheirKeys) {
  struct Case {
    const char* email;
    const char* password;
    const char* answer;
  };
  for (auto [email, password, expected] : {
           Case{"off@example.ch", "Correct-horse-3", "rejected: userDisabled"},
           Case{"stale@example.ch", "Temporary-3", "rejected: temporaryPasswordExpired"},
           Case{"reset@example.ch", "Correct-horse-4", "rejected: passwordResetRequired"},
           Case{"nobody@example.ch", "x", "rejected: wrongCredentials"},
           Case{"unconfirmed@example.ch", "Correct-horse-5", "rejected: userNotConfirmed"},
       }) {
    EXPECT_EQ(sign_in(email, password), expected) << email;
  }
  // Locked out after failed attempts, the right password is refused too: not as a wrong password.
  for (int attempt = 0; attempt < 5; ++attempt)
    EXPECT_EQ(sign_in("anna@example.ch", "Wrong-horse-1"), "rejected: wrongCredentials") << attempt;
  EXPECT_EQ(sign_in("anna@example.ch", "Correct-horse-1"), "rejected: tooManyAttempts");
}

// The cases pin how the tables are read. Whatever stands before the last # of a type is dropped,
// so "a#b#CodeMismatchException" gives wrongCode. Matching is case-sensitive: "Disabled" falls
// through to wrongCredentials. The first fragment in the table wins: a message with both
// "disabled" and "session" gives userDisabled.
TEST_F(SessionTest, EachProviderErrorTypeReachesItsKey) {
  struct Case {
    std::string type;
    std::string message;
    const char* key;
  };
  const std::vector<Case> cases = {
      {"com.amazonaws.cognito.identity.idp.model#ExpiredCodeException", "", "codeExpired"},
      {"UserNotFoundException", "", "wrongCredentials"},
      {"a#b#CodeMismatchException", "", "wrongCode"},
      {"NotAuthorizedException", "User is disabled.", "userDisabled"},
      {"NotAuthorizedException", "Temporary password has expired and must be reset", "temporaryPasswordExpired"},
      {"NotAuthorizedException", "Invalid session for the user.", "sessionExpired"},
      {"NotAuthorizedException", "User password cannot be reset in the current state.", "resetNotAllowed"},
      {"NotAuthorizedException", "Incorrect username or password.", "wrongCredentials"},
      {"NotAuthorizedException", "disabled, and the session too", "userDisabled"},
      {"NotAuthorizedException", "Password attempts exceeded", "tooManyAttempts"},
      {"UserNotConfirmedException", "User is not confirmed.", "userNotConfirmed"},
      {"NotAuthorizedException", "Disabled", "wrongCredentials"},
      {"LimitExceededException", "", "tooManyAttempts"},
      {"InvalidPasswordException", "", "passwordPolicy"},
      {"TooManyRequestsException", "", "tooManyAttempts"},
      {"TooManyFailedAttemptsException", "", "tooManyAttempts"},
      {"PasswordResetRequiredException", "", "passwordResetRequired"},
      {"notauthorizedexception", "", "failed"},
      {"InternalErrorException", "", "failed"},
  };
  for (const auto& c : cases) {
    // A script answers one request of the named operation and is then used up, so it is set again
    // for each case.
    stand_in->script({{"operation", "InitiateAuth"}, {"body", {{"__type", c.type}, {"message", c.message}}}});
    EXPECT_EQ(sign_in("anna@example.ch", "Correct-horse-1"), std::string("rejected: ") + c.key)
        << c.type << " " << c.message;
  }
  // A gateway that answers with a page has been reached, so the key is "failed" and not
  // "unreachable".
  stand_in->script({{"operation", "InitiateAuth"}, {"status", 502}, {"rawBody", "<html>bad gateway</html>"}});
  EXPECT_EQ(sign_in("anna@example.ch", "Correct-horse-1"), "rejected: failed");
  // A challenge the client does not handle is refused at either step: here in the answer to the
  // password, below in the very first answer.
  stand_in->script(
      {{"operation", "RespondToAuthChallenge"}, {"status", 200}, {"body", {{"ChallengeName", "SMS_MFA"}}}});
  EXPECT_EQ(sign_in("anna@example.ch", "Correct-horse-1"), "rejected: unsupported");
  stand_in->script({{"operation", "InitiateAuth"}, {"status", 200}, {"body", {{"ChallengeName", "CUSTOM_CHALLENGE"}}}});
  EXPECT_EQ(sign_in("anna@example.ch", "Correct-horse-1"), "rejected: unsupported");
}

TEST_F(SessionTest, AStallAnswersUnreachableWithinTheTimeOut) {
  stand_in->script({{"operation", "InitiateAuth"}, {"stall", true}});
  auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(sign_in("anna@example.ch", "Correct-horse-1"), "rejected: unreachable");
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

// Without a pool the client fails before it sends, and its error matches none of the special cases
// in error_key, so each step ends in the general "failed".
TEST_F(SessionTest, AConfigurationWithoutPoolFailsEveryStepWithoutARequest) {
  auth::CognitoClient no_pool(
      {.client_id = "local-desktop-client", .user_pool_id = std::nullopt, .endpoint = stand_in->endpoint()}, transport);
  SessionServices broken{no_pool, *store};
  EXPECT_EQ(answer_text(drive(vantorix::sign_in(*state, broken, "anna@example.ch", "x"))), "rejected: failed");
  EXPECT_EQ(answer_text(drive(forgot_password(broken, "anna@example.ch"))), "rejected: failed");
  EXPECT_EQ(answer_text(drive(reset_password(broken, "anna@example.ch", "1", "x"))), "rejected: failed");
  EXPECT_TRUE(stand_in->requests().empty());
}

// Neither step takes the SessionState, so a code that another sign-in waits for survives the
// reset. The last sign-in proves that the new password holds, and that the blanks around the code
// were trimmed.
TEST_F(SessionTest, PasswordResetTouchesNoSessionState) {
  EXPECT_EQ(sign_in("mfa@example.ch", "Correct-horse-2"), R"("mfa")");
  EXPECT_EQ(answer_text(drive(forgot_password(services(), " anna@example.ch "))), R"("a***@e***")");
  // The step asks for no password: an unknown address is told as the address, not as a wrong password.
  EXPECT_EQ(answer_text(drive(forgot_password(services(), "nobody@example.ch"))), "rejected: noCodeSent");
  EXPECT_EQ(answer_text(drive(reset_password(services(), "anna@example.ch", "999999", "Other-pass-9"))),
            "rejected: wrongCode");
  EXPECT_EQ(answer_text(drive(reset_password(services(), "anna@example.ch", " 135790 ", "Other-pass-9"))), "null");
  EXPECT_TRUE(challenge_waits());
  EXPECT_FALSE(tokens_in_memory().has_value());
  EXPECT_EQ(sign_in("anna@example.ch", "Other-pass-9"), R"("done")");
}

// A missing destination is an answer and not a failure: the code may have been sent all the same,
// so the page gets an empty text.
TEST_F(SessionTest, AForgotPasswordAnswerWithoutDeliveryDetailsIsTheEmptyText) {
  stand_in->script({{"operation", "ForgotPassword"}, {"status", 200}, {"body", json::object()}});
  EXPECT_EQ(answer_text(drive(forgot_password(services(), "anna@example.ch"))), R"("")");
}

// The first call takes the token lock and keeps it through its refresh. The second waits for the
// lock, then finds the fresh tokens and answers them.
TEST_F(SessionTest, TwoCallsAtExpiryShareOneRefresh) {
  stand_in->set_expires_in(30);  // within the refresh margin from the start
  EXPECT_EQ(sign_in("anna@example.ch", "Correct-horse-1"), R"("done")");
  auto first = asio::co_spawn(io, api_token(*state, services()), asio::use_future);
  auto second = asio::co_spawn(io, api_token(*state, services()), asio::use_future);
  // Set before the context runs, so it applies to the refresh. With 30 seconds again, the second
  // call would find its tokens inside the margin and refresh once more.
  stand_in->set_expires_in(3600);
  io.restart();
  io.run();
  auto a = first.get();
  auto b = second.get();
  ASSERT_TRUE(a && b);
  EXPECT_EQ(answer_text(a), answer_text(b));
  EXPECT_EQ(stand_in->refresh_count(), 1);
}

// Pins the strict comparison in api_token. With 61 seconds left, now + 60 is less than now + 61
// and the token is handed out; with 60 left the two sides are equal and it is refreshed. The count
// adds up over both rounds: 0, then 1.
TEST_F(SessionTest, SixtySecondsLeftRefreshesSixtyOneDoNot) {
  EXPECT_EQ(sign_in("anna@example.ch", "Correct-horse-1"), R"("done")");
  auto tokens = *tokens_in_memory();
  for (auto [left, refreshes] : {std::pair{61u, 0}, std::pair{60u, 1}}) {
    // Start right after a second begins, so that the clock cannot tick before the check.
    std::uint64_t second = auth::unix_now();
    while (auth::unix_now() == second) std::this_thread::sleep_for(1ms);
    tokens.expires_at = auth::unix_now() + left;
    put_tokens(tokens);
    token();
    EXPECT_EQ(stand_in->refresh_count(), refreshes) << left << " s left";
  }
}

// After the restart api_token starts from a placeholder that holds only the stored refresh token
// and expires at 0, so it refreshes at once. One more request in all shows that no password step
// took place.
TEST_F(SessionTest, ARestartSignsInWithOneRefreshAndNoPassword) {
  EXPECT_EQ(sign_in("anna@example.ch", "Correct-horse-1"), R"("done")");
  std::string refresh_token = stored()["refresh_token"];
  fresh_state();
  auto sent_before = stand_in->requests().size();
  auto id_token = token();
  EXPECT_THAT(id_token, ::testing::StartsWith("\"ey"));
  EXPECT_EQ(stand_in->refresh_count(), 1);
  EXPECT_EQ(stand_in->requests().size(), sent_before + 1);
  // The refresh answer carries no refresh token: the one in memory and the stored one stay.
  EXPECT_EQ(tokens_in_memory()->refresh_token, refresh_token);
  EXPECT_EQ(stored()["refresh_token"], refresh_token);
  EXPECT_EQ(token(), id_token);
  // The second call was answered from memory.
  EXPECT_EQ(stand_in->refresh_count(), 1);
}

// Counts add up over the test: one refresh for the first part, and one more for the second, where
// two calls share it. In the last part api_token returns before it sends or forgets anything, so
// no file appears.
TEST_F(SessionTest, TheStartsRefreshIsThePagesFirstTokenWhetherItEndsFirstOrIsWaitedFor) {
  EXPECT_EQ(sign_in("anna@example.ch", "Correct-horse-1"), R"("done")");
  fresh_state();
  drive(refresh_stored_session(*state, services()));
  EXPECT_EQ(stand_in->refresh_count(), 1);
  EXPECT_THAT(token(), ::testing::StartsWith("\"ey"));
  EXPECT_EQ(stand_in->refresh_count(), 1);

  // The page asks while the start's refresh is still on its way: it waits for that refresh.
  fresh_state();
  auto started = asio::co_spawn(io, refresh_stored_session(*state, services()), asio::use_future);
  auto asked = asio::co_spawn(io, api_token(*state, services()), asio::use_future);
  io.restart();
  io.run();
  started.get();
  EXPECT_THAT(answer_text(asked.get()), ::testing::StartsWith("\"ey"));
  EXPECT_EQ(stand_in->refresh_count(), 2);

  // Nothing stored: nothing is sent and nothing is written.
  fs::remove(session_file());
  fresh_state();
  auto sent = stand_in->requests().size();
  drive(refresh_stored_session(*state, services()));
  EXPECT_EQ(stand_in->requests().size(), sent);
  EXPECT_FALSE(fs::exists(session_file()));
}

// The refusal clears both memory and store, and the store saves an empty object instead of
// removing the file. The second call finds nothing stored and stops there, so the count stays at
// one request.
TEST_F(SessionTest, ARefusedRefreshForgetsTheSessionAndTheNextCallSendsNothing) {
  store_file(R"({"refresh_token": "revoked"})");
  EXPECT_EQ(token(), "rejected: notLoggedIn");
  EXPECT_EQ(text_of(session_file()), "{}");
  EXPECT_FALSE(tokens_in_memory().has_value());
  EXPECT_EQ(token(), "rejected: notLoggedIn");
  EXPECT_EQ(stand_in->requests().size(), 1u);
}

// A time-out is a network error, which ends_stored_session does not count as a refusal. The tokens
// in memory go, the stored one stays.
TEST_F(SessionTest, ARefreshWithoutNetworkKeepsTheStoredSession) {
  store_file(R"({"refresh_token": "kept-offline"})");
  stand_in->script({{"operation", "InitiateAuth"}, {"stall", true}});
  auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(token(), "rejected: unreachable");
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
  EXPECT_FALSE(tokens_in_memory().has_value());
  EXPECT_EQ(stored()["refresh_token"], "kept-offline");
}

TEST_F(SessionTest, ARefreshThatJustFailedAnswersTheWaitingAndTheNextCallsWithoutAnotherTry) {
  store_file(R"({"refresh_token": "kept-offline"})");
  stand_in->script({{"operation", "InitiateAuth"}, {"stall", true}});
  // The start's refresh and the page's first reads, asked while it is on its way.
  auto started = asio::co_spawn(io, refresh_stored_session(*state, services()), asio::use_future);
  // Each of these gets the lock only after the failed refresh has let go of it. api_token reads
  // the clock once it has the lock, so the time spent waiting does not use up the hold.
  std::vector<std::future<CommandResult>> waiting;
  for (int read = 0; read < 3; ++read)
    waiting.push_back(asio::co_spawn(io, api_token(*state, services()), asio::use_future));
  io.restart();
  io.run();
  started.get();
  for (auto& answer : waiting) EXPECT_EQ(answer_text(answer.get()), "rejected: unreachable");
  EXPECT_EQ(token(), "rejected: unreachable");
  EXPECT_EQ(stand_in->requests().size(), 1u);
  EXPECT_EQ(stored()["refresh_token"], "kept-offline");

  // Once the failure is older than the hold, the next call tries again.
  state->refresh_failure_hold = 0ms;
  // With a hold of zero no age is below it, so the call goes to the provider, which refuses the
  // token. That ends the session, and the answer changes from "unreachable" to "notLoggedIn".
  EXPECT_EQ(token(), "rejected: notLoggedIn");  // the stand-in never issued this token
  EXPECT_EQ(stand_in->requests().size(), 2u);
}

// Each case signs in, restarts and lets the next refresh fail in its own way. Refusals must empty
// the store; overload, throttling and internal errors must keep it, hold back the next call and
// then recover with the same token.
TEST_F(SessionTest, OnlyARefusalOfTheTokenOrItsUserForgetsTheStoredSession) {
  struct Case {
    json answer;
    bool forgets;
  };
  const auto refusal = [](const char* type) {
    return json{{"status", 400}, {"body", {{"__type", type}, {"message", "refused"}}}};
  };
  const std::vector<Case> cases = {
      {{{"status", 503}, {"rawBody", "Service Unavailable"}}, false},
      {{{"status", 400}, {"body", {{"__type", "TooManyRequestsException"}, {"message", "Rate exceeded"}}}}, false},
      {{{"status", 500}, {"body", {{"__type", "InternalErrorException"}, {"message", "oops"}}}}, false},
      {refusal("NotAuthorizedException"), true},
      {refusal("UserNotFoundException"), true},
      {refusal("UserNotConfirmedException"), true},
      {refusal("PasswordResetRequiredException"), true},
  };
  for (const auto& c : cases) {
    stand_in->reset();
    EXPECT_EQ(sign_in("anna@example.ch", "Correct-horse-1"), R"("done")");
    const std::string refresh_token = stored()["refresh_token"];
    fresh_state();  // a restart: the next call refreshes
    json script = c.answer;
    script["operation"] = "InitiateAuth";
    stand_in->script(script);
    EXPECT_EQ(token(), c.forgets ? "rejected: notLoggedIn" : "rejected: unreachable") << c.answer;
    // The tokens in memory are dropped in both kinds of failure; only the store differs.
    EXPECT_FALSE(tokens_in_memory().has_value());
    if (c.forgets) {
      EXPECT_EQ(stored(), json::object()) << c.answer;
      continue;
    }
    EXPECT_EQ(stored()["refresh_token"], refresh_token) << c.answer;
    // A provider that throttles or fails is not asked again by the reads right after.
    const auto asked = stand_in->requests().size();
    EXPECT_EQ(token(), "rejected: unreachable") << c.answer;
    EXPECT_EQ(stand_in->requests().size(), asked) << c.answer;
    // Once the provider answers again, the kept session signs the user in without the password.
    state->refresh_failure_hold = 0ms;
    EXPECT_THAT(token(), ::testing::StartsWith("\"ey")) << c.answer;
  }
}

// File work runs off the command threads: writes to FIFOs in the export folder, as many as the
// runtime has threads, leave api_token answering, and are refused rather than waited on.
TEST_F(SessionTest, StalledFilesNeverHoldTheCommandThreads) {
  EXPECT_EQ(sign_in("anna@example.ch", "Correct-horse-1"), R"("done")");
  const fs::path exports = folder / "export";
  fs::create_directories(exports);
  ExportState export_state;
  put_folder(export_state, exports);
  // One write for each thread of the pool: if a write held its thread, none would be left to run
  // api_token and the wait below would time out. Opening a FIFO for writing normally blocks until
  // a reader comes, and here none does.
  constexpr int kRuntimeThreads = 4;
  asio::thread_pool runtime(kRuntimeThreads);
  std::vector<std::future<CommandResult>> writes;
  std::vector<shell::Invocation> requests;
  for (int i = 0; i < kRuntimeThreads; ++i) {
    const std::string name = "stalled-" + std::to_string(i) + ".csv";
    ASSERT_EQ(::mkfifo((exports / name).c_str(), 0644), 0);
    shell::Invocation request;
    request.payload = Bytes(64, 'x');
    request.headers.emplace("path", name);
    request.headers.emplace("run", "1");
    requests.push_back(std::move(request));
  }
  // Spawned only once the vector is complete, since a push_back could move the requests while a
  // running write still refers to them.
  for (const auto& request : requests) {
    writes.push_back(asio::co_spawn(runtime, export_write(export_state, request), asio::use_future));
  }
  auto answered = asio::co_spawn(runtime, api_token(*state, services()), asio::use_future);
  ASSERT_EQ(answered.wait_for(5s), std::future_status::ready);
  EXPECT_THAT(answer_text(answered.get()), ::testing::StartsWith("\"ey"));
  for (auto& write : writes) {
    ASSERT_EQ(write.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(answer_text(write.get()), "rejected: export.writeFailed");
  }
}

// The stored text breaks off inside a string, so it is no JSON. The first call must treat it as
// nothing stored and send nothing, and the sign-in must put a whole file in its place.
TEST_F(SessionTest, ADamagedSessionFileIsReadAsEmptyAndReplacedByTheNextSignIn) {
  store_file(R"({"refresh_token": "cut in the mid)");
  EXPECT_EQ(token(), "rejected: notLoggedIn");
  EXPECT_TRUE(stand_in->requests().empty());
  EXPECT_EQ(sign_in("anna@example.ch", "Correct-horse-1"), R"("done")");
  EXPECT_TRUE(stored()["refresh_token"].is_string());
  fresh_state();
  EXPECT_THAT(token(), ::testing::StartsWith("\"ey"));
  const std::string log = text_of(log_folder / "vantorix.log");
  const std::string warning = session_file().string() + " does not hold a JSON object";
  EXPECT_THAT(log, ::testing::HasSubstr("[WARN][vantorix_desktop::shell] store: " + warning));
  // The path holds this test's own folder name, so records of other tests in the shared log cannot
  // match. The check above has made sure that the text is there at all.
  EXPECT_EQ(log.find(warning), log.rfind(warning));  // one record, not one per read
}

// A value that is not a string counts as no token. The file is left as found, because this path of
// api_token neither saves nor forgets.
TEST_F(SessionTest, NothingStoredOrAStoredNumberIsNotLoggedInWithoutARequest) {
  EXPECT_EQ(token(), "rejected: notLoggedIn");
  EXPECT_FALSE(fs::exists(session_file()));
  store_file(R"({"refresh_token": 42})");
  fresh_state();
  EXPECT_EQ(token(), "rejected: notLoggedIn");
  EXPECT_EQ(text_of(session_file()), R"({"refresh_token": 42})");
  EXPECT_TRUE(stand_in->requests().empty());
}

// Two sign-ins fill both places: the first leaves tokens, and the second stops at its code and
// leaves a challenge without touching those tokens.
TEST_F(SessionTest, LogoutForgetsTokensChallengeStoredTokenAndExportFolder) {
  EXPECT_EQ(sign_in("anna@example.ch", "Correct-horse-1"), R"("done")");
  EXPECT_EQ(sign_in("mfa@example.ch", "Correct-horse-2"), R"("mfa")");
  const fs::path export_folder = folder / "Alpenblick export";
  fs::create_directories(export_folder);
  put_folder(exports, export_folder);
  EXPECT_EQ(answer_text(drive(logout(*state, *store, {bexio, exports}))), "null");
  EXPECT_FALSE(tokens_in_memory().has_value());
  EXPECT_FALSE(challenge_waits());
  EXPECT_EQ(text_of(session_file()), "{}");
  EXPECT_EQ(token(), "rejected: notLoggedIn");
  // The next user's files never land in the export folder of the one who left.
  shell::Invocation write;
  write.payload = Bytes(4, 'x');
  write.headers.emplace("path", "contacts.csv");
  write.headers.emplace("run", "1");
  EXPECT_EQ(answer_text(drive(export_write(exports, write))), "rejected: export.writeFailed");
  EXPECT_FALSE(fs::exists(export_folder / "contacts.csv"));
}

// Two ways must clear a leftover temporary: the next start, and a logout in a process that was
// already running when the temporary appeared.
TEST_F(SessionTest, NoTemporaryOfAKilledProcessKeepsARefreshTokenPastTheNextStartOrALogout) {
  EXPECT_EQ(sign_in("anna@example.ch", "Correct-horse-1"), R"("done")");
  const std::string refresh_token = *tokens_in_memory()->refresh_token;
  // A name close to that of the session file, which the clearing of temporaries must not take for
  // one of its own.
  const std::string others_file = "session.json.bak";
  std::ofstream(folder / others_file) << "kept";

  ASSERT_TRUE(killed_while_storing(refresh_token));
  EXPECT_EQ(files_holding(refresh_token).size(), 2u);  // session.json and the temporary
  fresh_state();
  EXPECT_THAT(token(), ::testing::StartsWith("\"ey"));  // the start's refresh
  EXPECT_EQ(files_holding(refresh_token), std::vector<std::string>{"session.json"});

  ASSERT_TRUE(killed_while_storing(refresh_token));
  EXPECT_EQ(answer_text(drive(logout(*state, *store, {bexio, exports}))), "null");
  EXPECT_TRUE(files_holding(refresh_token).empty());
  EXPECT_EQ(text_of(folder / others_file), "kept");
}

// The file appears although there was nothing to forget, so a logout saves the store in any case.
TEST_F(SessionTest, LogoutWhenSignedOutStillSavesAnEmptyStore) {
  EXPECT_EQ(answer_text(drive(logout(*state, *store, {bexio, exports}))), "null");
  EXPECT_EQ(text_of(session_file()), "{}");
}

// A directory in the file's place makes the save fail. finish_sign_in goes on regardless and keeps
// the tokens in memory.
TEST_F(SessionTest, AStoreThatCannotBeWrittenDoesNotFailTheSignIn) {
  fs::create_directory(session_file());
  EXPECT_EQ(sign_in("anna@example.ch", "Correct-horse-1"), R"("done")");
  EXPECT_TRUE(tokens_in_memory().has_value());
}

TEST_F(SessionTest, FailuresAreLoggedWithTheirContextButNoSecret) {
  // Tokens that expire at once force the last call to refresh. The failed sign-in and the waiting
  // code in between leave them in memory, so that refresh uses the token of the first sign-in.
  stand_in->set_expires_in(0);
  EXPECT_EQ(sign_in("anna@example.ch", "Correct-horse-1"), R"("done")");
  auto tokens = *tokens_in_memory();
  EXPECT_EQ(sign_in("anna@example.ch", "Wrong-horse-1"), "rejected: wrongCredentials");
  EXPECT_EQ(sign_in("mfa@example.ch", "Correct-horse-2"), R"("mfa")");
  EXPECT_EQ(mfa("000000"), "rejected: wrongCode");
  stand_in->reset();  // the refresh token is unknown now
  EXPECT_EQ(token(), "rejected: notLoggedIn");
  std::string log = text_of(log_folder / "vantorix.log");
  EXPECT_THAT(
      log,
      ::testing::HasSubstr(
          "[WARN][vantorix_desktop_lib] sign-in: Cognito: NotAuthorizedException: Incorrect username or password."));
  EXPECT_THAT(log,
              ::testing::HasSubstr("[WARN][vantorix_desktop_lib] refresh failed: Cognito: NotAuthorizedException"));
  // The log holds the whole suite's records so far, so this also covers what earlier tests of the
  // same run wrote.
  for (const std::string& secret : {std::string("Correct-horse-1"), std::string("Wrong-horse-1"), std::string("000000"),
                                    tokens.id_token, tokens.access_token, *tokens.refresh_token})
    EXPECT_THAT(log, ::testing::Not(::testing::HasSubstr(secret)));
}

// White space here goes beyond ASCII: the no-break, ideographic and thin spaces and the next-line
// character are trimmed, while the zero-width space is not. Blanks inside the text stay, and a
// text of blanks alone becomes empty.
TEST(TrimWhiteSpace, RemovesUnicodeWhiteSpaceAtBothEndsOnly) {
  EXPECT_EQ(trim_white_space(" \t\n a b \r"), "a b");
  EXPECT_EQ(trim_white_space("\u00a0\u3000anna@example.ch\u2009\u0085"), "anna@example.ch");
  EXPECT_EQ(trim_white_space("\u200bzero-width\u200b"), "\u200bzero-width\u200b");  // not white space
  EXPECT_EQ(trim_white_space("   "), "");
  // The last letter takes two bytes in UTF-8, and neither may be cut off.
  EXPECT_EQ(trim_white_space("zoë"), "zoë");
}

}  // namespace
}  // namespace vantorix
