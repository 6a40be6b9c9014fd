// The token refresh against the cloud stand-in, whose refresh tokens are
// single-use: what is sent, stored, heard and logged on each road, the
// sign-out check points, and many callers at once causing one refresh.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "auth/auth_events.hpp"
#include "auth/sign_in.hpp"
#include "auth/sign_out.hpp"
#include "auth/token_refresh.hpp"
#include "auth/token_store.hpp"
#include "auth/unix_time.hpp"
#include "cloud/cloud_standin.hpp"
#include "infra/json/codec.hpp"
#include "standins/step_timer.hpp"
#include "support/captured_log.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::auth {
namespace {

using namespace std::chrono_literals;

constexpr std::int64_t ACCESS_LIFETIME_S = 3600;

const std::string REAUTH = R"({"kind":"AuthStatusChanged","data":{"status":"ReauthRequired"}})";
const std::string SESSION_EXPIRED = R"({"kind":"UserSessionExpired"})";

// Cut off before the number, for comparisons where just the start of the event matters. The full
// text is built where the exact expiry is checked.
const std::string REFRESHED = R"({"kind":"TokenRefreshed","data":{"expires_at":)";

// The JSON is left open on purpose, so a caller can give the start of an error alone. A caller
// that knows the whole text closes it itself, as in `Token rejected (401)"}}`.
std::string refresh_failed(std::string_view error) {
    return R"({"kind":"TokenRefreshFailed","data":{"error":")" + std::string(error);
}

// Each event begins with its expected text (the texts of the HTTP client and
// the clock readings vary, the kinds and fixed words do not).
void expect_events(const std::vector<std::string>& heard, const std::vector<std::string>& begins) {
    // Fatal, because the loop indexes `begins` by the length of `heard` and would run past its end
    // if the sizes differed.
    ASSERT_EQ(heard.size(), begins.size()) << ::testing::PrintToString(heard);
    for (std::size_t i = 0; i < heard.size(); ++i) {
        EXPECT_TRUE(heard[i].starts_with(begins[i])) << heard[i] << " vs " << begins[i];
    }
}

// A manual clock whose pauses can run a test's step (a sign-out starting
// while the refresh waits to try again).
class PausingClock final : public Clock {
public:
    WallTime now() const override { return m_clock.now(); }
    Instant monotonic_now() const override { return m_clock.monotonic_now(); }
    // No real time passes. The manual clock is moved first and the step runs afterwards, so the
    // step sees the time at the end of the pause. Calling an empty std::function would throw,
    // hence the test before the call.
    void sleep_for(std::chrono::nanoseconds pause) const override {
        m_clock.sleep_for(pause);
        if (on_pause) on_pause();
    }
    void advance(std::chrono::nanoseconds step) { m_clock.advance(step); }

    // Set by a test before it starts the refresh. It runs on the thread that pauses, which is the
    // one doing the refresh.
    std::function<void()> on_pause;

private:
    ManualClock m_clock;
};

using standins::testing::StepTimer;

class TokenRefresh : public ::testing::Test {
protected:
    void SetUp() override {
        set_auth_event_emitter([this](const AuthEvent& event) -> TextResult<void> {
            const std::lock_guard lock(m_mutex);
            m_events.push_back(json::to_text(event));
            return {};
        });
        // The emitter is installed before this call, so the registration is heard as well. start()
        // throws those events away at its end.
        start("");
    }
    void TearDown() override { set_auth_event_emitter(nullptr); }

    // Starts the stand-in, signs a user up on it and lets the access token expire;
    // `scheme_override` then replaces the scheme of the address the refresh uses.
    void start(std::string_view scheme_override) {
        // A test may call start() a second time. The server, state and stored pair are then
        // replaced, while the folder, clock and captured log go on.
        m_timer = std::make_shared<StepTimer>();
        auto cloud =
            standins::cloud::start_cloud_standin({.clock = &m_clock, .delay_timer = m_timer});
        ASSERT_TRUE(cloud.has_value()) << cloud.error().display();
        m_cloud = std::move(*cloud);
        std::string base = m_cloud->url("");
        m_state = std::make_unique<AuthState>(make_auth_config(base));
        auto user = register_account(*m_state, "ann@example.org", SecretText("pw-12345678"), "Ann",
                                     true, places());
        ASSERT_TRUE(user.has_value()) << user.error().message;
        if (!scheme_override.empty()) {
            base.replace(0, base.find(':'), scheme_override);
            // The new state knows nothing of the registration. The refresh can still work, because
            // it takes the pair from the folder.
            m_state = std::make_unique<AuthState>(make_auth_config(base));
        }
        m_clock.advance(std::chrono::seconds(ACCESS_LIFETIME_S));
        // Read back from the folder, so this is exactly the pair that the refresh will find.
        m_signed_up = stored();
        m_cloud->request_log().clear();
        // The registration sent its own events; without this they would stand before those of the
        // refresh in each comparison.
        const std::lock_guard lock(m_mutex);
        m_events.clear();
    }

    // The refresh reads the time from this clock and also pauses on it, so its waits between
    // attempts cost no real time.
    AccountPlaces places() const { return {m_app.path(), m_clock}; }
    std::int64_t now() const { return now_unix_secs(m_clock); }
    TextResult<RefreshOutcome> refresh() { return refresh_tokens(*m_state, places()); }
    // A read error is recorded as a test failure and then returned as nothing stored, so the
    // caller gets a value it can test either way.
    std::optional<AuthTokens> stored() const {
        auto tokens = read_stored_tokens(m_app.path());
        EXPECT_TRUE(tokens.has_value());
        return tokens.value_or(std::nullopt);
    }
    // Returns a copy and keeps the list, so a test may look at it more than once.
    std::vector<std::string> events() {
        const std::lock_guard lock(m_mutex);
        return m_events;
    }
    std::size_t refresh_requests() const {
        auto entries = m_cloud->request_log().entries();
        return std::ranges::count_if(entries, [](const standins::LoggedRequest& entry) {
            return entry.method == "POST" && entry.path == "/v1/auth/refresh";
        });
    }
    // Counts occurrences, so a test can demand that a line was logged exactly once. The text must
    // not be empty, since an empty one matches at each position.
    std::size_t log_count(std::string_view text) const {
        const std::string log = m_log.text();
        std::size_t count = 0;
        for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++count;
        return count;
    }
    void expect_no_token_in_log(const std::vector<AuthTokens>& pairs) const {
        const std::string log = m_log.text();
        for (const AuthTokens& pair : pairs) {
            for (const SecretText* token : {&pair.access_token, &pair.refresh_token}) {
                // An empty token would be found in any log and be reported as a leak that did not
                // happen.
                ASSERT_FALSE(token->reveal().empty());
                EXPECT_EQ(log.find(token->reveal()), std::string::npos)
                    << "a token reached the log";
            }
        }
    }

    PausingClock m_clock;
    std::shared_ptr<StepTimer> m_timer;
    std::unique_ptr<standins::StandinServer> m_cloud;
    std::unique_ptr<AuthState> m_state;
    // The pair from the registration, kept to tell whether the stored tokens were replaced or left
    // alone.
    std::optional<AuthTokens> m_signed_up;
    tolvane::testing::TempDir m_app;
    tolvane::testing::CapturedLog m_log{"off,auth=debug"};
    std::mutex m_mutex;
    std::vector<std::string> m_events;
};

TEST_F(TokenRefresh, TradesTheSpentPairForANewOneOnce) {
    auto outcome = refresh();
    ASSERT_TRUE(outcome.has_value()) << outcome.error();
    // Read after the refresh, which is exact because the clock moves only on a pause or by hand,
    // and a refresh that works at once has no pause.
    const std::int64_t expected_expiry = now() + ACCESS_LIFETIME_S;
    ASSERT_TRUE(std::holds_alternative<Refreshed>(*outcome));
    EXPECT_EQ(std::get<Refreshed>(*outcome).expires_at, expected_expiry);
    auto renewed = stored();
    ASSERT_TRUE(renewed.has_value());
    EXPECT_EQ(renewed->id, m_signed_up->id);
    EXPECT_EQ(renewed->access_token_expiry, expected_expiry);
    // 7'776'000 seconds are 90 days of 86'400 seconds, counted from the refresh and not from the
    // registration.
    EXPECT_EQ(renewed->refresh_token_expiry, now() + 7'776'000);
    // The cloud gives out a new refresh token each time. Keeping the old one would make the next
    // refresh fail, as it can be used once.
    EXPECT_NE(renewed->refresh_token.reveal(), m_signed_up->refresh_token.reveal());
    EXPECT_EQ(refresh_requests(), 1U);
    EXPECT_EQ(events(),
              (std::vector<std::string>{R"({"kind":"TokenRefreshed","data":{"expires_at":)" +
                                        std::to_string(expected_expiry) + "}}"}));
    // The token just spent is remembered, so the state can refuse to send it again should it turn
    // up in the store.
    EXPECT_EQ(m_state->last_sent_refresh_token.get(), m_signed_up->refresh_token.reveal());
    EXPECT_EQ(log_count("userId=" + m_signed_up->id + ", expiresIn=3600s event=REFRESH_SUCCESS"),
              1U)
        << m_log.text();

    // The new pair is good for an hour: asking again sends nothing.
    auto again = refresh();
    ASSERT_TRUE(again.has_value());
    // Cancelled is also the answer when there was nothing to do; it does not mean that something
    // went wrong.
    EXPECT_TRUE(std::holds_alternative<Cancelled>(*again));
    EXPECT_EQ(refresh_requests(), 1U);
    expect_no_token_in_log({*m_signed_up, *renewed});
}

// The stored pair as the refresh finds it.
struct StoredCase {
    std::string name;
    std::function<void(std::optional<AuthTokens>&, std::int64_t now)>
        change;  // nullopt: none stored
    // Puts the stored token into the state as if it had been sent before. It needs a stored pair,
    // since its refresh token is read.
    bool guard_holds_stored_token;
    // As the cases show, 0 goes with a new pair, 3 with nothing done, and 1 with a status that
    // demands a new sign-in.
    int outcome;  // index into RefreshOutcome
    std::size_t requests;
    // Says that some pair is stored afterwards, not that it is the same one:
    // access_60s_left_is_refreshed has true here with a new pair.
    bool pair_kept;
    std::vector<std::string> events;
    std::string log_line;
};

class StoredPairs : public TokenRefresh, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredPairs, DecideWhetherToAskTheCloud) {
    const StoredCase& c = GetParam();
    std::optional<AuthTokens> pair = m_signed_up;
    // The change is made on a copy, which is then written over the stored pair. m_signed_up keeps
    // the original.
    c.change(pair, now());
    if (pair) {
        ASSERT_TRUE(write_stored_tokens(*pair, m_app.path()).has_value());
    } else {
        ASSERT_TRUE(remove_stored_tokens(m_app.path()).has_value());
    }
    if (c.guard_holds_stored_token)
        m_state->last_sent_refresh_token.exchange(pair->refresh_token.reveal());

    auto outcome = refresh();
    ASSERT_TRUE(outcome.has_value()) << outcome.error();
    // Comparing the index lets a table row name an outcome as a number, without building a value
    // such as the expiry time.
    EXPECT_EQ(outcome->index(), static_cast<std::size_t>(c.outcome));
    EXPECT_EQ(refresh_requests(), c.requests);
    EXPECT_EQ(stored().has_value(), c.pair_kept);
    expect_events(events(), c.events);
    EXPECT_EQ(log_count(c.log_line), 1U) << m_log.text();
    if (c.outcome == 1) {
        EXPECT_EQ(m_state->status.get(), AuthStatus::ReauthRequired);
    }
    if (c.guard_holds_stored_token) {
        // When the pair is removed for reuse, the remembered token is cleared with it, so no
        // memory of the old session is left in the guard.
        EXPECT_EQ(m_state->last_sent_refresh_token.get(), std::nullopt);
    }
}

// The first two rows fix the margin: 61 seconds left count as fresh, 60 are refreshed. A refresh
// token expiring this very second is already too old, so no request is sent for it. Removal of the
// pair sends ReauthRequired in three ways: with UserSessionExpired for an expired token, with
// TokenRefreshFailed for one the cloud refuses, and alone for a token already sent.
INSTANTIATE_TEST_SUITE_P(
    Pairs, StoredPairs,
    ::testing::Values(
        StoredCase{"access_61s_left_is_fresh",
                   [](auto& pair, std::int64_t now) { pair->access_token_expiry = now + 61; },
                   false,
                   3,
                   0,
                   true,
                   {},
                   "token still valid after lock event=REFRESH_SKIPPED"},
        StoredCase{"access_60s_left_is_refreshed",
                   [](auto& pair, std::int64_t now) { pair->access_token_expiry = now + 60; },
                   false,
                   0,
                   1,
                   true,
                   {REFRESHED},
                   "event=REFRESH_SUCCESS"},
        StoredCase{"nothing_stored",
                   [](auto& pair, std::int64_t) { pair.reset(); },
                   false,
                   3,
                   0,
                   false,
                   {},
                   "no tokens in storage event=REFRESH_FAILED"},
        StoredCase{"refresh_token_expiring_now",
                   [](auto& pair, std::int64_t now) { pair->refresh_token_expiry = now; },
                   false,
                   1,
                   0,
                   false,
                   {SESSION_EXPIRED, REAUTH},
                   "refresh token expired event=REFRESH_FAILED"},
        StoredCase{"already_sent_token",
                   [](auto&, std::int64_t) {},
                   true,
                   1,
                   0,
                   false,
                   {REAUTH},
                   "attempted to reuse already-sent token event=REFRESH_TOKEN_REUSE"},
        StoredCase{"token_the_cloud_refuses",
                   [](auto& pair, std::int64_t) { pair->refresh_token = SecretText("rt_unknown"); },
                   false,
                   1,
                   1,
                   false,
                   {refresh_failed("Token rejected (401)\"}}"), REAUTH},
                   "auth error status=401 event=REFRESH_FAILED"}),
    [](const auto& param_info) { return param_info.param.name; });

// The cloud's answer, scripted on the refresh route.
struct AnswerCase {
    std::string name;
    standins::Fault fault;
    int outcome;               // index into RefreshOutcome; -1: an error text
    std::string error_begins;  // the error text's start, when outcome is -1
    // Stricter than in the table above: when true, the stored refresh token must be the one from
    // the registration.
    bool pair_kept;
    std::vector<std::string> events;
    std::string log_line;
};

class Answers : public TokenRefresh, public ::testing::WithParamInterface<AnswerCase> {};

// Whatever the cloud answers, one request is the limit. Once it has arrived the token may be
// spent, and sending it twice could look like reuse.
TEST_P(Answers, DecideTheOutcomeWithOneRequest) {
    const AnswerCase& c = GetParam();
    m_cloud->faults().set("POST", "/v1/auth/refresh", c.fault);

    auto outcome = refresh();
    // An error text stands apart from the outcomes: the call itself fails and there is no variant
    // to index.
    if (c.outcome < 0) {
        ASSERT_FALSE(outcome.has_value());
        EXPECT_TRUE(outcome.error().starts_with(c.error_begins)) << outcome.error();
    } else {
        ASSERT_TRUE(outcome.has_value()) << outcome.error();
        EXPECT_EQ(outcome->index(), static_cast<std::size_t>(c.outcome));
    }
    EXPECT_EQ(refresh_requests(), 1U) << "only a request that never left is sent again";
    auto pair = stored();
    EXPECT_EQ(pair.has_value(), c.pair_kept);
    if (c.pair_kept) {
        EXPECT_EQ(pair->refresh_token.reveal(), m_signed_up->refresh_token.reveal());
    } else {
        // A removed pair must go with this status, or the interface would show a signed-in user
        // who has no tokens.
        EXPECT_EQ(m_state->status.get(), AuthStatus::ReauthRequired);
    }
    expect_events(events(), c.events);
    EXPECT_EQ(log_count(c.log_line), 1U) << m_log.text();
    EXPECT_EQ(log_count("REFRESH_RETRY"), 0U);
    expect_no_token_in_log({*m_signed_up});
}

// The question in each row is whether the old token can still be good. With 400, 429 and 500 the
// pair is kept for a later attempt, while 403 refuses the token and removes it. After a 200 that
// cannot be read the old token is spent and the new one is lost, so the pair is removed. An expiry
// of 0 also removes it, but gives outcome 2 and not an error text.
INSTANTIATE_TEST_SUITE_P(
    Faults, Answers,
    ::testing::Values(
        AnswerCase{"forbidden",
                   {.status = 403, .body = "{}"},
                   1,
                   "",
                   false,
                   {refresh_failed("Token rejected (403)\"}}"), REAUTH},
                   "auth error status=403 event=REFRESH_FAILED"},
        AnswerCase{"server_error",
                   {.status = 500, .body = "{}"},
                   2,
                   "",
                   true,
                   {},
                   "server error status=500 event=REFRESH_FAILED"},
        AnswerCase{"too_many_requests",
                   {.status = 429, .body = "{}"},
                   2,
                   "",
                   true,
                   {},
                   "server error status=429 event=REFRESH_FAILED"},
        AnswerCase{"bad_request",
                   {.status = 400, .body = "{}"},
                   2,
                   "",
                   true,
                   {},
                   "server error status=400 event=REFRESH_FAILED"},
        // The request arrived; the token may be spent, so it is not sent again.
        AnswerCase{"dropped_connection",
                   {.break_answer = standins::BreakAnswer::DropConnection},
                   2,
                   "",
                   true,
                   {refresh_failed("Network error: ")},
                   "after 1 attempts: Network error: "},
        AnswerCase{"success_without_pair",
                   {.status = 200, .body = R"({"ok":true})"},
                   -1,
                   "Failed to parse refresh response: ",
                   false,
                   {REAUTH},
                   "unreadable refresh answer, stored pair removed event=REFRESH_FAILED"},
        // The cloud answered 2xx, so it retired the token, but the body was cut short.
        AnswerCase{
            "success_cut_short",
            {.status = 200,
             .body = R"({"accessToken":"at_x","refreshToken":"rt_x","expiresIn":3600,)"
                     R"("expiresAt":4102444800,"user":{"id":"u1","email":null,"name":null}})",
             .break_answer = standins::BreakAnswer::TruncateBody},
            -1,
            "Failed to parse refresh response: ",
            false,
            {REAUTH},
            "unreadable refresh answer, stored pair removed event=REFRESH_FAILED"},
        AnswerCase{"success_with_expiry_zero",
                   {.status = 200,
                    .body = R"({"accessToken":"at_x","refreshToken":"rt_x","expiresIn":1,)"
                            R"("expiresAt":0,"user":{"id":"u1","email":null,"name":null}})"},
                   2,
                   "",
                   false,
                   {REAUTH},
                   "access token expiry failed validation event=REFRESH_FAILED"}),
    [](const auto& param_info) { return param_info.param.name; });

// Requests that never reached the cloud: tried four times, two seconds apart.
class NeverSent : public TokenRefresh, public ::testing::WithParamInterface<std::string> {};

// Sending again is right here because no token left the machine: a refused connection and a failed
// handshake both end before the request is written.
TEST_P(NeverSent, IsTriedFourTimesTwoSecondsApart) {
    if (GetParam() == "refused_connection") {
        m_cloud->stop();
    } else {
        start("https");  // the stand-in speaks plain HTTP: the handshake fails
    }
    // Taken after start(), which advances the clock by an hour and would spoil the measured time.
    const auto before = m_clock.monotonic_now();
    auto outcome = refresh();
    ASSERT_TRUE(outcome.has_value()) << outcome.error();
    EXPECT_TRUE(std::holds_alternative<Transient>(*outcome));
    // After giving up, the outcome tells the caller how long to wait. These 5 seconds are not part
    // of the time measured next.
    EXPECT_EQ(std::get<Transient>(*outcome).retry_after, 5s);
    // Four attempts have three pauses between them: 3 times 2 seconds make 6. There is no pause
    // after the last one.
    EXPECT_EQ(m_clock.monotonic_now() - before, 6s);
    for (std::string_view attempt :
         {"attempt=1/4, error=Network error: ", "attempt=2/4, error=Network error: ",
          "attempt=3/4, error=Network error: "}) {
        EXPECT_EQ(log_count(attempt), 1U) << m_log.text();
    }
    // Three retry lines for four attempts, since the fourth has no successor and is reported by
    // the closing line.
    EXPECT_EQ(log_count("event=REFRESH_RETRY"), 3U);
    EXPECT_EQ(log_count("after 4 attempts: Network error: "), 1U);
    // One event for the whole series. The interface does not hear of the single attempts.
    expect_events(events(), {refresh_failed("Network error: ")});
    auto pair = stored();
    ASSERT_TRUE(pair.has_value());
    // The token was not used up, so it stays stored and can be sent by a later refresh.
    EXPECT_EQ(pair->refresh_token.reveal(), m_signed_up->refresh_token.reveal());
}

INSTANTIATE_TEST_SUITE_P(Failures, NeverSent,
                         ::testing::Values("refused_connection", "failed_handshake"));

// Where a sign-out meets the refresh.
enum class Checkpoint { BeforeTheLock, BeforeARetry, WhileTheAnswerComes };

class SignOutDuringRefresh : public TokenRefresh,
                             public ::testing::WithParamInterface<Checkpoint> {};

TEST_P(SignOutDuringRefresh, StoresNothing) {
    std::string expected_line;  // none for a sign-out seen after the answer: it is silent
    std::size_t expected_requests = 0;
    // Declared out here because the timer step starts it during the refresh and the end of the
    // test joins it. It stays empty in the other two cases.
    std::thread signing_out;
    switch (GetParam()) {
        case Checkpoint::BeforeTheLock:
            // The flag alone is enough to turn the refresh away before it sends anything.
            m_state->logout_in_progress.exchange(true);
            expected_line = "logout in progress event=REFRESH_BLOCKED";
            break;
        case Checkpoint::BeforeARetry:
            // With the server gone the first attempt fails and the refresh pauses. The hook raises
            // the flag in that pause, so no second attempt follows. No request is counted, as none
            // arrived.
            m_cloud->stop();
            m_clock.on_pause = [this] { m_state->logout_in_progress.exchange(true); };
            expected_line = "logout during refresh event=REFRESH_BLOCKED";
            break;
        case Checkpoint::WhileTheAnswerComes:
            // A real sign-out: it raises its flag, then waits for the refresh lock.
            m_cloud->faults().set("POST", "/v1/auth/refresh", {.delay = 1ms, .count = 1});
            // The step holds the answer back until the sign-out has raised its flag. Without that
            // wait the refresh could finish first and store its pair, and the result would depend
            // on the speed of the threads.
            m_timer->step = [this, &signing_out] {
                signing_out = std::thread(
                    [this] { EXPECT_TRUE(sign_out(*m_state, m_app.path()).has_value()); });
                while (!m_state->logout_in_progress.get()) std::this_thread::yield();
            };
            expected_requests = 1;
            break;
    }
    auto outcome = refresh();
    ASSERT_TRUE(outcome.has_value()) << outcome.error();
    // In the last case the cloud did give a new pair. It is thrown away, for storing it would
    // bring back a session the user has just ended.
    EXPECT_TRUE(std::holds_alternative<Cancelled>(*outcome));
    EXPECT_EQ(refresh_requests(), expected_requests);
    EXPECT_EQ(log_count("event=REFRESH_SUCCESS"), 0U);
    // Only the third case started a thread, so this tells it from the other two, whose checks
    // below expect the old pair to be still there.
    if (signing_out.joinable()) {
        // The sign-out went on once the refresh let go of the lock, and removed the old pair.
        signing_out.join();
        EXPECT_FALSE(stored().has_value());
        // The sign-out sends events of its own, so the list is not compared as a whole. What must
        // not appear is a successful refresh.
        for (const std::string& event : events()) {
            EXPECT_FALSE(event.starts_with(REFRESHED)) << event;
        }
        return;
    }
    // Here just the flag was raised and no sign-out ran, so the old pair must be untouched:
    // removing it is the sign-out's work.
    auto pair = stored();
    ASSERT_TRUE(pair.has_value());
    EXPECT_EQ(pair->refresh_token.reveal(), m_signed_up->refresh_token.reveal());
    EXPECT_EQ(events(), std::vector<std::string>{});
    EXPECT_EQ(log_count(expected_line), 1U) << m_log.text();
}

INSTANTIATE_TEST_SUITE_P(Checkpoints, SignOutDuringRefresh,
                         ::testing::Values(Checkpoint::BeforeTheLock, Checkpoint::BeforeARetry,
                                           Checkpoint::WhileTheAnswerComes));

// Refresh tokens can be used once, so two requests with the same one would end the session. The
// callers queue at the refresh lock, and whoever comes after the first finds a fresh token in the
// store.
TEST_F(TokenRefresh, HundredCallersWithAnExpiredTokenCauseOneRequest) {
    constexpr int CALLERS = 100;
    std::atomic<int> refreshed{0};
    std::atomic<int> cancelled{0};
    // Sized before the threads start, and each thread writes only its own element, so no lock is
    // needed.
    std::vector<std::string> seen(CALLERS);
    // Holds the threads back until the last one exists, so that they call together and not one
    // after the other as they are created.
    std::atomic<bool> go{false};
    std::vector<std::thread> callers;
    for (int i = 0; i < CALLERS; ++i) {
        callers.emplace_back([&, i] {
            while (!go) std::this_thread::yield();
            auto outcome = refresh();
            // A failed caller adds to neither counter, so the two sums checked at the end would
            // come out too low.
            if (!outcome) return;
            if (std::holds_alternative<Refreshed>(*outcome)) ++refreshed;
            if (std::holds_alternative<Cancelled>(*outcome)) ++cancelled;
            // Every caller reads the store again after either outcome.
            if (auto pair = read_stored_tokens(m_app.path()); pair && *pair)
                seen[i] = (*pair)->refresh_token.reveal();
        });
    }
    go = true;
    for (std::thread& caller : callers) caller.join();

    EXPECT_EQ(refreshed, 1);
    // The other 99 get Cancelled, which here means that the work was already done by someone else.
    EXPECT_EQ(cancelled, CALLERS - 1);
    EXPECT_EQ(refresh_requests(), 1U);
    auto renewed = stored();
    ASSERT_TRUE(renewed.has_value());
    EXPECT_NE(renewed->refresh_token.reveal(), m_signed_up->refresh_token.reveal());
    // Everyone read the new token, so the pair is stored before a waiting caller is let through.
    // Had it been stored later, some would have read the spent one.
    EXPECT_EQ(std::ranges::count(seen, renewed->refresh_token.reveal()), CALLERS);
    // The skip line is written after the lock is taken, so 99 of them show that the waiting
    // callers looked at the store again before deciding.
    EXPECT_EQ(log_count("event=REFRESH_SKIPPED"), static_cast<std::size_t>(CALLERS - 1));
    expect_no_token_in_log({*m_signed_up, *renewed});
}

// Cancelled counts as true because it calls for nothing from the user, while Unauthorized is false
// and means a new sign-in. Transient becomes an error, so a passing failure is not mistaken for a
// lost session.
TEST(RefreshOutcomeToBool, AnswersTheInterface) {
    EXPECT_EQ(refresh_outcome_to_bool(Refreshed{1}), true);
    EXPECT_EQ(refresh_outcome_to_bool(Cancelled{}), true);
    EXPECT_EQ(refresh_outcome_to_bool(Unauthorized{}), false);
    EXPECT_EQ(refresh_outcome_to_bool(Transient{}),
              TextResult<bool>(std::unexpected<std::string>("transient: retry")));
}

}  // namespace
}  // namespace tolvane::auth
