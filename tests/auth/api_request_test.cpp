// The authenticated API call against the cloud stand-in, whose current-user
// route answers 401 unless the bearer token is live: the one retry after a
// refresh on each refresh outcome, the endpoints that are refused before
// anything is read or sent, and many callers sharing one refresh.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "auth/api_endpoint.hpp"
#include "auth/api_request.hpp"
#include "auth/auth_events.hpp"
#include "auth/cloud_account_fixture.hpp"
#include "auth/sign_in.hpp"
#include "auth/token_store.hpp"
#include "cloud/cloud_standin.hpp"
#include "infra/json/codec.hpp"
#include "support/captured_log.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::auth {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view ME = "/v1/auth/me";
constexpr std::string_view REFRESH = "/v1/auth/refresh";
const std::string EXPIRED_BEARER = R"({"error":{"message":"Invalid or expired access token"}})";

class ApiRequest : public testing::CloudAccountTest {
public:
    KindedResult<ApiResponse> call(std::string_view endpoint, std::string_view method = "GET",
                                   const std::optional<std::string>& body = std::nullopt) {
        // Uses whatever m_state holds at the time of the call, so a test can swap in another
        // configuration and call again.
        return request_cloud_api(*m_state, endpoint, method, body, places());
    }
    std::vector<standins::LoggedRequest> requests_to(std::string_view path) const {
        // The list is collected anew on each call, which lets the concurrent test poll it while
        // requests are still arriving. The path has to match exactly.
        std::vector<standins::LoggedRequest> found;
        for (auto& entry : m_cloud->request_log().entries()) {
            if (entry.path == path) found.push_back(entry);
        }
        return found;
    }
    std::size_t retry_lines() const {
        const std::string log = m_log.text();
        std::size_t count = 0;
        // Each search starts one character past the last hit. Starting at the hit itself would
        // find the same line for ever.
        for (auto at = log.find("event=API_401_DETECTED"); at != std::string::npos;
             at = log.find("event=API_401_DETECTED", at + 1))
            ++count;
        return count;
    }
    std::string log_text() const { return m_log.text(); }

    // The filter has to let auth's debug lines through: retry_lines counts from this text and
    // would read 0 if the retry line were filtered out.
    tolvane::testing::CapturedLog m_log{"off,auth=debug"};
};

bool carries_token(const standins::LoggedRequest& request) {
    return std::ranges::any_of(request.headers,
                               [](const auto& header) { return header.first == "Authorization"; });
}

struct RetryCase {
    std::string name;
    std::function<void(ApiRequest&)> arrange;
    int status;             // the result's status; 0: an error text
    std::string outcome;    // the result's body, or the error text's beginning
    std::size_t attempts;   // requests to the current-user route
    std::size_t refreshes;  // requests to the refresh route
};

// The parameter comes in through WithParamInterface because ApiRequest is already a test fixture.
// TestWithParam would bring in a second ::testing::Test base.
class ApiRetries : public ApiRequest, public ::testing::WithParamInterface<RetryCase> {};

TEST_P(ApiRetries, RetryOnceAfterARefreshThatLeftAToken) {
    const RetryCase& c = GetParam();
    // Has to run before the call, since it puts the tokens, sessions and faults in the state that
    // the call then meets.
    c.arrange(*this);

    auto response = call(ME);
    if (c.status == 0) {
        ASSERT_FALSE(response.has_value());
        EXPECT_TRUE(response.error().message.starts_with(c.outcome)) << response.error().message;
    } else {
        ASSERT_TRUE(response.has_value()) << response.error().message;
        EXPECT_EQ(response->status, c.status);
        // A 401's body is compared whole; a 200 holds the user, whose id varies.
        EXPECT_TRUE(c.status == 401 ? response->body == c.outcome
                                    : response->body.starts_with(c.outcome))
            << response->body;
    }
    EXPECT_EQ(requests_to(ME).size(), c.attempts);
    EXPECT_EQ(requests_to(REFRESH).size(), c.refreshes);
    // The log line marks the decision to refresh, not a second attempt. With refresh_token_refused
    // there is one attempt and one refresh, and the line is still due; with no_tokens there is a
    // 401 but neither retry nor refresh, and so no line.
    const bool refreshed = c.attempts > 1 || c.refreshes > 0;
    EXPECT_EQ(retry_lines(), refreshed ? 1U : 0U) << log_text();
    if (refreshed) {
        EXPECT_NE(log_text().find("retrying after refresh event=API_401_DETECTED endpoint=" +
                                  std::string(ME)),
                  std::string::npos)
            << log_text();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, ApiRetries,
    ::testing::Values(
        RetryCase{"live_token", [](auto&) {}, 200, R"({"user":{"id":")", 1, 0},
        RetryCase{"expired_token_is_refreshed", [](auto& test) { test.let_access_expire(); }, 200,
                  R"({"user":{"id":")", 2, 1},
        // Without a token there is nothing to refresh.
        RetryCase{"no_tokens", [](auto& test) { test.forget_tokens(); }, 401, EXPIRED_BEARER, 1, 0},
        // The cloud ended the session early: the stored expiry is still ahead,
        // and the refused token is refreshed all the same.
        RetryCase{"refused_though_fresh",
                  [](auto& test) {
                      // A count of 1 uses the fault up on the first attempt, so the retry reaches
                      // the real route and gets the user. The stored token was not expired, so it
                      // is the 401 itself that brings on the refresh.
                      test.faults().set("GET", std::string(ME),
                                        {.status = 401, .body = R"({"first":1})", .count = 1});
                  },
                  200, R"({"user":{"id":")", 2, 1},
        // The cloud forgot the session, refresh token and all: one refresh, refused.
        RetryCase{"session_forgotten", [](auto& test) { test.forget_sessions(); }, 401,
                  EXPIRED_BEARER, 1, 1},
        // The second 401 is the one returned, and there is no third attempt.
        RetryCase{"refused_again_after_refresh",
                  [](auto& test) {
                      // The first 401 comes from the expired token. The fault is set only while
                      // the refresh is running, so it can hit nothing but the retry, and the body
                      // {"second":1} proves which of the two 401s was returned.
                      test.let_access_expire();
                      test.during_refresh([&test] {
                          test.faults().set("GET", std::string(ME),
                                            {.status = 401, .body = R"({"second":1})"});
                      });
                  },
                  401, R"({"second":1})", 2, 1},
        // Unauthorized: the first 401 comes back, not an error.
        RetryCase{"refresh_token_refused",
                  [](auto& test) {
                      test.let_access_expire();
                      test.store_unknown_refresh_token();
                  },
                  401, EXPIRED_BEARER, 1, 1},
        // Transient: the first 401 too.
        RetryCase{"refresh_fails_for_now",
                  [](auto& test) {
                      test.let_access_expire();
                      test.faults().set("POST", std::string(REFRESH),
                                        {.status = 503, .body = "{}"});
                  },
                  401, EXPIRED_BEARER, 1, 1},
        RetryCase{"refresh_answer_unreadable",
                  [](auto& test) {
                      // The refresh answers 200 but holds no tokens. Unlike a refused or failed
                      // refresh, this does not fall back to the first 401: the caller gets an
                      // error, and no second attempt is made.
                      test.let_access_expire();
                      test.faults().set("POST", std::string(REFRESH),
                                        {.status = 200, .body = "{}"});
                  },
                  0, "Failed to parse refresh response: ", 1, 1}),
    [](const auto& param_info) { return param_info.param.name; });

TEST_F(ApiRequest, TheTokenGoesOnlyWhenOneIsStored) {
    ASSERT_TRUE(call(ME));
    // The pair is removed from storage behind the back of the running state. The second call must
    // notice, which it can only do by looking at the stored tokens again. It gets a 401, and that
    // still counts as an answer for ASSERT_TRUE.
    ASSERT_TRUE(remove_stored_tokens(m_app.path()).has_value());
    ASSERT_TRUE(call(ME));
    auto seen = requests_to(ME);
    ASSERT_EQ(seen.size(), 2U);
    EXPECT_TRUE(carries_token(seen[0]));
    EXPECT_FALSE(carries_token(seen[1]));
}

TEST_F(ApiRequest, TheBodyGoesWithItsMethodAndAnyStatusComesBack) {
    auto response = call("/v1/notes/7", "PATCH", R"({"title":"Act I"})");
    ASSERT_TRUE(response.has_value()) << response.error().message;
    EXPECT_EQ(response->status, 404);
    EXPECT_EQ(response->headers.at("content-type"), "application/json");
    auto seen = m_cloud->request_log().entries();
    ASSERT_EQ(seen.size(), 1U);
    EXPECT_EQ(seen[0].method, "PATCH");
    EXPECT_EQ(seen[0].path, "/v1/notes/7");
    // The check on the body goes by its length.
    EXPECT_EQ(seen[0].body_size, std::string(R"({"title":"Act I"})").size());
    // A 404 is passed straight on; the refresh and the retry belong to 401 alone.
    EXPECT_EQ(retry_lines(), 0U);
}

TEST_F(ApiRequest, TheEmptyEndpointIsTheBaseAddress) {
    auto response = call("");
    ASSERT_TRUE(response.has_value()) << response.error().message;
    EXPECT_EQ(response->status, 200);
    auto seen = m_cloud->request_log().entries();
    ASSERT_EQ(seen.size(), 1U);
    EXPECT_EQ(seen[0].path, "/");
}

TEST_F(ApiRequest, ARefusedEndpointOrBaseSendsNothing) {
    // Joined to the base address without a slash, this text would lengthen the host name, and the
    // token would go to a different host.
    auto endpoint = call(".evil.example/steal");
    ASSERT_FALSE(endpoint.has_value());
    EXPECT_EQ(endpoint.error().message, "Invalid endpoint: .evil.example/steal");
    // Replaces the state so that the base address is now the fault. ME is a valid endpoint, so the
    // second error can only come from the check of the base. The log is read once at the end and
    // covers both calls.
    m_state = std::make_unique<AuthState>(make_auth_config("http://api.example.com"));
    auto base = call(ME);
    ASSERT_FALSE(base.has_value());
    EXPECT_EQ(base.error().message, "Cloud service address must use https: http://api.example.com");
    EXPECT_TRUE(m_cloud->request_log().entries().empty());
}

TEST_F(ApiRequest, AForgottenSessionSignsOutWithTheRefusalEvents) {
    std::vector<std::string> events;
    set_auth_event_emitter([&events](const AuthEvent& event) -> TextResult<void> {
        events.push_back(json::to_text(event));
        return {};
    });
    forget_sessions();

    auto response = call(ME);
    ASSERT_TRUE(response.has_value()) << response.error().message;
    EXPECT_EQ(response->status, 401);
    // The order matters: the failed refresh is announced before the status change. The first
    // literal uses the delimiter j because its text contains a parenthesis followed by a quote,
    // which would end a plain raw string.
    EXPECT_EQ(events,
              (std::vector<std::string>{
                  R"j({"kind":"TokenRefreshFailed","data":{"error":"Token rejected (401)"}})j",
                  R"({"kind":"AuthStatusChanged","data":{"status":"ReauthRequired"}})"}));
    auto stored = read_stored_tokens(m_app.path());
    ASSERT_TRUE(stored.has_value());
    // Two levels: the outer value says that reading succeeded, the inner one whether a pair was
    // found. Here the read must work and find nothing.
    EXPECT_FALSE(stored->has_value());

    // Signed out now: the next call goes without a token and asks for no refresh.
    ASSERT_TRUE(call(ME));
    // The count covers both calls, so the 1 is the refresh from the first call and the second one
    // added none.
    EXPECT_EQ(requests_to(REFRESH).size(), 1U);
}

// Callers that all meet a 401 at once: `arrange` stages why, and the refresh is
// held at the stand-in until every caller's first request arrived.
struct TogetherCase {
    std::string name;
    std::function<void(ApiRequest&)> arrange;
    int status;               // what every caller gets
    std::size_t me_requests;  // requests to the current-user route
};

class ApiCallersTogether : public ApiRequest, public ::testing::WithParamInterface<TogetherCase> {};

// Also used as the fault count and in the expected request totals below, so these follow when it
// is changed.
constexpr int CALLERS = 100;

TEST_P(ApiCallersTogether, ShareOneRefresh) {
    const TogetherCase& c = GetParam();
    c.arrange(*this);
    // Holding the refresh makes every caller send its first request with the old token. A caller
    // that started after the new pair was stored would succeed at once and send one request
    // instead of two, and the totals would vary from run to run. The 30-second limit lets the test
    // fail on its counts instead of hanging when a caller never arrives.
    during_refresh([this] {
        const auto give_up = std::chrono::steady_clock::now() + 30s;
        while (requests_to(ME).size() < CALLERS && std::chrono::steady_clock::now() < give_up)
            std::this_thread::yield();
    });
    // Sized in advance so that each thread writes only its own element and needs no lock. An entry
    // stays 0 when its call returns an error, so such a caller is missing from the count below.
    std::vector<int> statuses(CALLERS, 0);
    std::atomic<bool> go{false};
    std::vector<std::thread> callers;
    for (int i = 0; i < CALLERS; ++i) {
        // The index is captured by value because the loop changes i while the threads are already
        // running; the rest is shared by reference and outlives them thanks to the joins below.
        callers.emplace_back([&, i] {
            while (!go) std::this_thread::yield();
            if (auto response = call(ME)) statuses[i] = response->status;
        });
    }
    go = true;
    // The checks below read statuses without a lock, so all threads have to be finished first.
    for (std::thread& caller : callers) caller.join();

    EXPECT_EQ(requests_to(REFRESH).size(), 1U);
    EXPECT_EQ(std::ranges::count(statuses, c.status), CALLERS);
    EXPECT_EQ(requests_to(ME).size(), c.me_requests);
    // Each caller that met a 401 logs its own line, even though only one of them sent the refresh.
    EXPECT_EQ(retry_lines(), static_cast<std::size_t>(CALLERS));
}

// A successful refresh gives 100 first requests and 100 retries, 200 in all. When the session is
// forgotten, the caller that refreshed returns its own 401, so 99 retries make 199.
INSTANTIATE_TEST_SUITE_P(
    Hundred, ApiCallersTogether,
    ::testing::Values(TogetherCase{"expired_token", [](auto& test) { test.let_access_expire(); },
                                   200, 2 * CALLERS},
                      TogetherCase{"fresh_token_refused",
                                   [](auto& test) {
                                       // The fault lasts for exactly one request per caller. The
                                       // first round uses it up, and the retries reach the real
                                       // route with the new token.
                                       test.faults().set(
                                           "GET", std::string(ME),
                                           {.status = 401, .body = "{}", .count = CALLERS});
                                   },
                                   200, 2 * CALLERS},
                      // The refusal removed the pair: the callers that waited try once more
                      // without a token, the one that refreshed does not.
                      TogetherCase{"session_forgotten", [](auto& test) { test.forget_sessions(); },
                                   401, 2 * CALLERS - 1}),
    [](const auto& param_info) { return param_info.param.name; });

struct EndpointCase {
    std::string endpoint;
    bool allowed;
};

class ApiEndpoints : public ::testing::TestWithParam<EndpointCase> {};

TEST_P(ApiEndpoints, AreKeptToPathsOfTheConfiguredHost) {
    const EndpointCase& c = GetParam();
    auto checked = check_api_endpoint(c.endpoint);
    if (c.allowed) {
        EXPECT_TRUE(checked.has_value()) << checked.error();
    } else {
        // The endpoint is quoted unchanged in the message, including line breaks or a NUL byte,
        // and the whole result is compared.
        EXPECT_EQ(checked, TextResult<void>(std::unexpected("Invalid endpoint: " + c.endpoint)));
    }
}

// A dot segment counts only when it fills the whole space between slashes: "a..b", "..." and "x."
// pass, and so does "../.." after the question mark, where it is no longer part of the path.
// Percent-encoded dots are treated as dots in either case and when mixed with plain ones. Control
// characters are refused, among them tab, DEL and the line break that could start a header of its
// own. The NUL row needs its explicit length of 8, or the string would end at "/v1/me", a valid
// endpoint.
INSTANTIATE_TEST_SUITE_P(
    Table, ApiEndpoints,
    ::testing::Values(EndpointCase{"", true}, EndpointCase{"/", true},
                      EndpointCase{"/v1/projects/p1/notes?limit=10", true},
                      EndpointCase{"/v1/a..b/.../x.", true},
                      EndpointCase{"/v1/search?q=../..", true},
                      // Would run on into the host name or its user part.
                      EndpointCase{"v1/me", false}, EndpointCase{".evil.example/x", false},
                      EndpointCase{"@evil.example/x", false}, EndpointCase{":8080/x", false},
                      EndpointCase{"?q=1", false},
                      // A second slash reads as an authority to some resolvers.
                      EndpointCase{"//evil.example/x", false},
                      EndpointCase{"/\\evil.example/x", false}, EndpointCase{"/v1\\..\\x", false},
                      EndpointCase{"/v1/../admin", false}, EndpointCase{"/..", false},
                      EndpointCase{"/v1/%2e%2e/admin", false},
                      EndpointCase{"/v1/%2E./admin", false}, EndpointCase{"/v1/.%2E", false},
                      EndpointCase{"/v1/me\r\nX-Injected: 1", false},
                      EndpointCase{std::string("/v1/me\0x", 8), false},
                      EndpointCase{"/v1/\x7F", false}, EndpointCase{"/v1/\tme", false}));

}  // namespace
}  // namespace tolvane::auth
