// Sign-in, registration and sign-out against the cloud stand-in: what is
// stored, what the interface hears, what the log shows and never shows.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "auth/auth_events.hpp"
#include "auth/crash_report_user.hpp"
#include "auth/sign_in.hpp"
#include "auth/sign_out.hpp"
#include "auth/token_store.hpp"
#include "auth/unix_time.hpp"
#include "cloud/cloud_standin.hpp"
#include "infra/json/codec.hpp"
#include "support/captured_log.hpp"
#include "support/lacking.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::auth {
namespace {

// These two constants are what signup() registers and login() sends by default, so a test can sign
// in again on the account it made. The log checks search for the same values.
constexpr std::string_view EMAIL = "ann@example.org";
constexpr std::string_view PASSWORD = "correct-horse-7";

// Events are compared as whole JSON texts, so the order of keys and the absence of spaces count as
// part of what the interface is promised.
const std::string START = R"({"kind":"AuthLoadingStart"})";
const std::string END = R"({"kind":"AuthLoadingEnd"})";
const std::string SIGNED_IN = R"({"kind":"AuthStatusChanged","data":{"status":"SignedIn"}})";
const std::string SIGNED_OUT = R"({"kind":"AuthStatusChanged","data":{"status":"SignedOut"}})";
const std::string LOGGED_OUT = R"({"kind":"UserLoggedOut"})";

// The id is a parameter because it is known only once the registration has answered. Email and
// name are fixed to what signup() sends. The id goes in without JSON escaping, so one with a quote
// or backslash would not match the real event.
std::string logged_in(std::string_view id) {
    return R"({"kind":"UserLoggedIn","data":{"user":{"id":")" + std::string(id) +
           R"(","email":"ann@example.org","name":"Ann"}}})";
}
// The text is pasted in unescaped, which suits the plain messages used here. A message holding
// quotes would need escaping before it could match.
std::string auth_error(std::string_view text) {
    return R"({"kind":"AuthError","data":{"error":")" + std::string(text) + R"("}})";
}

class AccountFlows : public ::testing::Test {
protected:
    void SetUp() override {
        auto cloud = standins::cloud::start_cloud_standin({});
        // A fatal failure in SetUp makes the test framework skip the test body, so the bodies can
        // use m_cloud and m_state without checking them.
        ASSERT_TRUE(cloud.has_value()) << cloud.error().display();
        m_cloud = std::move(*cloud);
        m_state = std::make_unique<AuthState>(make_auth_config(m_cloud->url("")));
        // The lambda keeps a pointer to this fixture and appends under the mutex, so an event may
        // arrive from another thread while a test reads the list.
        set_auth_event_emitter([this](const AuthEvent& event) -> TextResult<void> {
            const std::lock_guard lock(m_mutex);
            m_events.push_back(json::to_text(event));
            return {};
        });
    }
    // The emitter must go before the fixture does: an event sent afterwards would write through a
    // dangling pointer.
    void TearDown() override { set_auth_event_emitter(nullptr); }

    // Without an argument this succeeds only if the account was registered first or the login
    // route is scripted. Passing another password gives the refused case.
    KindedResult<User> login(std::string_view password = PASSWORD) {
        return sign_in(*m_state, EMAIL, SecretText(std::string(password)), places());
    }
    KindedResult<User> signup() {
        return register_account(*m_state, EMAIL, SecretText(std::string(PASSWORD)), "Ann", true,
                                places());
    }
    // The system clock is used here, so expiry times scripted in an answer must be built from the
    // real time, as the pending deletion test does.
    AccountPlaces places() const { return {m_app.path(), system_clock()}; }
    // Hands over the list and leaves an empty one, so the next comparison sees just the events of
    // the steps in between.
    std::vector<std::string> take_events() {
        const std::lock_guard lock(m_mutex);
        return std::exchange(m_events, {});
    }
    // Reads the raw bytes, past the store's own decoding, so a test can look for tokens in the
    // clear. A missing file gives an empty string, in which no token would be found, so check
    // first that a pair is stored.
    std::string token_file_bytes() const {
        std::ifstream in(m_app.path() / TOKEN_FILE_NAME, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    std::unique_ptr<standins::StandinServer> m_cloud;
    std::unique_ptr<AuthState> m_state;
    tolvane::testing::TempDir m_app;
    // The HTTP client's lines are captured next to those of auth, so the search for secrets also
    // covers what is logged about requests.
    tolvane::testing::CapturedLog m_log{"off,auth=debug,http_client=debug"};
    std::mutex m_mutex;
    std::vector<std::string> m_events;
};

TEST_F(AccountFlows, RegisterSignOutSignInKeepsTheSessionAndNoSecretInTheLog) {
    auto registered = signup();
    ASSERT_TRUE(registered.has_value()) << registered.error().message;
    EXPECT_EQ(registered->name, "Ann");
    EXPECT_EQ(take_events(), (std::vector{START, logged_in(registered->id), SIGNED_IN, END}));
    EXPECT_EQ(crash_report_user(), registered->id);
    // The first pair is read now because the sign-out deletes the file. Its tokens are searched
    // for at the end together with those of the second session.
    auto first = read_stored_tokens(m_app.path());
    ASSERT_TRUE(first.has_value() && first->has_value());

    ASSERT_TRUE(sign_out(*m_state, m_app.path()).has_value());
    EXPECT_EQ(take_events(), (std::vector{LOGGED_OUT, SIGNED_OUT}));
    EXPECT_FALSE(std::filesystem::exists(m_app.path() / TOKEN_FILE_NAME));
    EXPECT_EQ(m_state->current_user.get(), std::nullopt);
    EXPECT_EQ(crash_report_user(), std::nullopt);

    auto signed_in = login();
    ASSERT_TRUE(signed_in.has_value()) << signed_in.error().message;
    // The same id shows that the sign-in reached the registered account and did not create a
    // second one.
    EXPECT_EQ(signed_in->id, registered->id);
    EXPECT_EQ(take_events(), (std::vector{START, logged_in(registered->id), SIGNED_IN, END}));
    EXPECT_EQ(m_state->current_user.get()->id, registered->id);
    EXPECT_EQ(m_state->status.get(), AuthStatus::SignedIn);

    auto stored = read_stored_tokens(m_app.path());
    ASSERT_TRUE(stored.has_value() && stored->has_value());
    const AuthTokens& tokens = **stored;
    EXPECT_EQ(tokens.id, registered->id);
    const std::string file = token_file_bytes();
    const std::string log = m_log.text();
    // The pointers refer to strings owned by `stored` and `first`, which both outlive the loop, so
    // no secret is copied.
    for (const std::string* secret :
         {&tokens.access_token.reveal(), &tokens.refresh_token.reveal(),
          &(*first)->access_token.reveal(), &(*first)->refresh_token.reveal()}) {
        // An empty string is found at position 0 of every text, so an empty token would be
        // reported below as a leak. This stops with the real cause instead.
        ASSERT_FALSE(secret->empty());
        EXPECT_EQ(file.find(*secret), std::string::npos) << "a token is stored in the clear";
        EXPECT_EQ(log.find(*secret), std::string::npos) << "a token reached the log";
    }
    EXPECT_EQ(log.find(PASSWORD), std::string::npos) << log;
    EXPECT_EQ(log.find(EMAIL), std::string::npos) << log;
    // These lines must be present, which also proves that the capture worked. Against an empty log
    // the searches for secrets would pass without showing anything.
    EXPECT_NE(log.find("event=LOGIN_SUCCESS"), std::string::npos) << log;
    EXPECT_NE(log.find("pending_deletion=none"), std::string::npos) << log;
    EXPECT_NE(log.find("event=LOGOUT_SERVER_SUCCESS"), std::string::npos) << log;
}

struct RefusalCase {
    std::string name;
    std::string path;  // the route whose fault is scripted; empty: none
    int status;
    std::string body;
    // Makes an account exist beforehand, so that a wrong password or a second registration has
    // something to clash with.
    bool register_first;
    bool registers;  // the refused call: registration, else sign-in with a wrong password
    std::string error;
    std::string log_line;
};

// AccountFlows is already a test fixture, so only the parameter interface is added. TestWithParam
// would bring in a second Test base.
class Refusals : public AccountFlows, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusals, ReturnTheCloudsTextAndStoreNothing) {
    const RefusalCase& c = GetParam();
    if (c.register_first) {
        ASSERT_TRUE(signup().has_value());
        // The file is removed directly and not by a sign-out, which would add log lines and a call
        // to the cloud. With the file gone, finding none at the end proves that the refused call
        // stored nothing.
        ASSERT_TRUE(remove_stored_tokens(m_app.path()).has_value());
        // Drops the events of the preparing registration, which would otherwise stand before the
        // refusal's own.
        take_events();
    }
    if (!c.path.empty()) {
        m_cloud->faults().set("POST", c.path, standins::Fault{.status = c.status, .body = c.body});
    }
    auto user = c.registers ? signup() : login("wrong-password");
    ASSERT_FALSE(user.has_value());
    EXPECT_EQ(user.error().message, c.error);
    // The cloud's own words: its refusal is no transport failure.
    EXPECT_EQ(user.error().kind, std::nullopt);
    // The error comes between start and end, so the loading state is closed on failure too, and no
    // status event is sent.
    EXPECT_EQ(take_events(), (std::vector{START, auth_error(c.error), END}));
    EXPECT_FALSE(std::filesystem::exists(m_app.path() / TOKEN_FILE_NAME));
    EXPECT_NE(m_log.text().find(c.log_line), std::string::npos) << m_log.text();
}

// The rows show where the text comes from. A body of {"error":{"message":"Maintenance"}} with
// status 503 gives "Maintenance", while an HTML page with 502 has no such field and gives the
// fixed "Login failed". An empty body on the sign-up route gives "Registration failed". The first
// row also fixes how the log masks the address: the part before the @ becomes ***.
INSTANTIATE_TEST_SUITE_P(
    Answers, Refusals,
    ::testing::Values(
        RefusalCase{"wrong_password", "", 0, "", true, false, "Invalid login credentials",
                    "[ERROR] [auth] email=***@example.org, status=401, error=Invalid login "
                    "credentials event=LOGIN_FAILED"},
        RefusalCase{"duplicate_registration", "", 0, "", true, true,
                    "An account with this email already exists",
                    "status=409, error=An account with this email already exists "
                    "event=REGISTER_FAILED"},
        RefusalCase{"server_error_with_message", "/v1/auth/login", 503,
                    R"({"error":{"message":"Maintenance"}})", false, false, "Maintenance",
                    "status=503, error=Maintenance event=LOGIN_FAILED"},
        RefusalCase{"server_error_page", "/v1/auth/login", 502, "<html>bad gateway</html>", false,
                    false, "Login failed", "status=502, error=Login failed event=LOGIN_FAILED"},
        RefusalCase{"signup_server_error", "/v1/auth/signup", 500, "", false, true,
                    "Registration failed",
                    "status=500, error=Registration failed event=REGISTER_FAILED"}),
    [](const auto& param_info) { return param_info.param.name; });

TEST_F(AccountFlows, AnUnreachableCloudIsANetworkError) {
    m_cloud->stop();
    // No account is needed, as the call fails before a password could be checked.
    auto user = login();
    ASSERT_FALSE(user.has_value());
    EXPECT_TRUE(user.error().message.starts_with("Network error: ")) << user.error().message;
    EXPECT_TRUE(testing::lacks(user.error(), "cloud_service"));
    // Unlike a refusal, a transport failure sends no AuthError event; the caller learns of it from
    // the returned error alone.
    EXPECT_EQ(take_events(), (std::vector{START, END}));
}

TEST_F(AccountFlows, ASessionlessRegistrationSignsNobodyIn) {
    // Status 200 without tokens is a success for the cloud but gives no session to store. The flow
    // turns it into an error whose text tells the user to log in.
    m_cloud->faults().set("POST", "/v1/auth/signup",
                          standins::Fault{.status = 200, .body = R"({"success":true})"});
    auto user = signup();
    ASSERT_FALSE(user.has_value());
    EXPECT_EQ(user.error().message, "Registration successful. Please log in.");
    EXPECT_EQ(take_events(),
              (std::vector{START, auth_error("Registration successful. Please log in."), END}));
    EXPECT_EQ(m_state->current_user.get(), std::nullopt);
}

TEST_F(AccountFlows, AnAccountPendingDeletionSignsInWithoutTheEvent) {
    m_cloud->faults().set(
        "POST", "/v1/auth/login",
        standins::Fault{
            .status = 200,
            .body = R"({"accessToken":"at","refreshToken":"rt","expiresIn":3600,"expiresAt":)" +
                    std::to_string(now_unix_secs() + 3600) +
                    R"(,"user":{"id":"u9","email":null,"name":null},)"
                    R"("deletion":{"pending":true,"purgeAfter":"2030-01-01T00:00:00Z"}})"});
    auto user = login();
    ASSERT_TRUE(user.has_value()) << user.error().message;
    EXPECT_EQ(user->name, "ann");
    EXPECT_EQ(user->pending_deletion, "2030-01-01T00:00:00Z");
    // The status still becomes SignedIn, but UserLoggedIn is left out. The pending deletion is
    // reported through the returned user and the log.
    EXPECT_EQ(take_events(), (std::vector{START, SIGNED_IN, END}));
    EXPECT_NE(m_log.text().find("userId=u9, pending_deletion=2030-01-01T00:00:00Z"),
              std::string::npos);
}

TEST_F(AccountFlows, EntryGuardsRefuseWithoutAWord) {
    {
        // This thread holds the lock itself, so a sign-in that waited for it would never return.
        // The inner scope frees it before the next guard is tried.
        const std::lock_guard busy(m_state->operation_lock);
        auto user = login();
        ASSERT_FALSE(user.has_value());
        EXPECT_EQ(user.error().message, "Authentication operation already in progress");
    }
    m_state->initializing.exchange(true);
    auto waiting = signup();
    ASSERT_FALSE(waiting.has_value());
    EXPECT_EQ(waiting.error().message, "Please wait for initialization to complete");
    // Neither refused call sent even the loading start, so the interface shows no loading state
    // for an attempt that did not begin.
    EXPECT_TRUE(take_events().empty());
    m_state->initializing.exchange(false);
    // The lock was given back: the next attempt runs.
    EXPECT_TRUE(signup().has_value());
}

TEST_F(AccountFlows, SignOutCompletesWhateverTheCloudSays) {
    ASSERT_TRUE(signup().has_value());
    take_events();
    // The local part of the sign-out must not depend on the cloud: with it gone the file is still
    // removed and both events are sent.
    m_cloud->stop();
    ASSERT_TRUE(sign_out(*m_state, m_app.path()).has_value());
    EXPECT_EQ(take_events(), (std::vector{LOGGED_OUT, SIGNED_OUT}));
    EXPECT_FALSE(std::filesystem::exists(m_app.path() / TOKEN_FILE_NAME));
    EXPECT_NE(m_log.text().find("event=LOGOUT_SERVER_FAILED"), std::string::npos);
    // A flag left raised would make later sign-outs return at once without doing their work.
    EXPECT_FALSE(m_state->logout_in_progress.get());
    // Nothing stored: no call to the cloud, and the status is already signed out.
    ASSERT_TRUE(sign_out(*m_state, m_app.path()).has_value());
    // The status event is sent on a change only, so the second sign-out sends UserLoggedOut alone.
    EXPECT_EQ(take_events(), (std::vector{LOGGED_OUT}));
}

TEST_F(AccountFlows, ARefusedSignOutIsOnlyLogged) {
    ASSERT_TRUE(signup().has_value());
    // The cloud can be reached but says no. The caller still gets success, and the refusal shows
    // up as a warning with its status.
    m_cloud->faults().set("POST", "/v1/auth/logout", standins::Fault{.status = 401, .body = "{}"});
    ASSERT_TRUE(sign_out(*m_state, m_app.path()).has_value());
    EXPECT_NE(m_log.text().find("[WARN] [auth] status=401 Unauthorized event=LOGOUT_SERVER_FAILED"),
              std::string::npos)
        << m_log.text();
}

TEST_F(AccountFlows, ASecondSignOutMeanwhileReturnsAtOnce) {
    // Raising the flag by hand stands for a sign-out running elsewhere. The second call reports
    // success but sends no events, so the interface does not hear of one sign-out twice.
    m_state->logout_in_progress.exchange(true);
    ASSERT_TRUE(sign_out(*m_state, m_app.path()).has_value());
    EXPECT_TRUE(take_events().empty());
    EXPECT_NE(m_log.text().find("[WARN] [auth] already in progress event=LOGOUT"),
              std::string::npos);
}

}  // namespace
}  // namespace tolvane::auth
