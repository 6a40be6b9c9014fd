// The background refresh against the cloud stand-in on a virtual clock: when
// it refreshes, how it backs off, what ends it for good, the once-per-process
// guard, and the supervisor's restart after a fault.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "auth/auth_events.hpp"
#include "auth/refresh_loop.hpp"
#include "auth/sign_in.hpp"
#include "auth/sign_out.hpp"
#include "auth/token_store.hpp"
#include "auth/unix_time.hpp"
#include "cloud/cloud_standin.hpp"
#include "infra/json/codec.hpp"
#include "infra/own_thread_executor.hpp"
#include "support/captured_log.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::auth {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view EMAIL = "ann@example.org";
constexpr std::string_view PASSWORD = "pw-12345678";
// Bounds waits in real time for work on other threads. The virtual clock plays no part in it, so a
// healthy run finishes long before this and only a failing one uses it up.
constexpr auto REAL_BOUND = 10s;

// These are pieces of log lines, matched as substrings. The user id and other fields follow them
// in the log, so tests append " user_id=..." when they want a narrower match. SKIPPED also carries
// its level and target, which pins those too.
const std::string SCHEDULED = "next refresh scheduled event=REFRESH_SCHEDULED";
const std::string CANCELLED = "task cancelled event=REFRESH_LOOP_CANCELLED";
const std::string NO_TOKENS = "no tokens — exiting refresh loop event=REFRESH_LOOP_EXIT";
const std::string TRANSIENT = "transient failure, backing off event=REFRESH_TRANSIENT_BACKOFF";
const std::string ERROR_BACKOFF = "refresh error, backing off event=REFRESH_ERR_BACKOFF";
const std::string TERMINAL = "terminal — exiting refresh loop, user must re-auth";
const std::string SKIPPED = "[DEBUG] [auth] refresh loop already running, skipping spawn";
const std::string PANIC = "background refresh task panicked, restarting in 60s";

// Polls on the calling thread, testing the condition before the deadline, so a condition that
// already holds returns at once. The condition may run many times and so must be repeatable;
// TearDown relies on this to cancel again on each round.
bool eventually(const std::function<bool()>& condition) {
    const auto until = std::chrono::steady_clock::now() + REAL_BOUND;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// What a fault escaping a run looks like: the event sink throws once.
enum class Fault { None, Text, NoText };

// The loop runs on a thread of its own while the test moves the clock, so tests first wait for a
// log line, a request or a parked waiter and only then advance time. Tests that need a prepared
// pair register quietly, change what is stored or scripted, and call spawn themselves.
struct RefreshLoopTest : ::testing::Test {
    void SetUp() override {
        set_auth_event_emitter([this](const AuthEvent& event) -> TextResult<void> {
            if (std::holds_alternative<TokenRefreshed>(event)) {
                // The exchange disarms the fault as it is read, so one refresh throws and the run
                // started after it gets through.
                const Fault fault = throw_at_refresh.exchange(Fault::None);
                if (fault == Fault::Text) throw std::runtime_error("event sink broke");
                // An int is not a std::exception, so there is no what() to report and only a
                // catch-all handler can stop it.
                if (fault == Fault::NoText) throw 7;
            }
            // Events arrive from the loop's thread as well as from the test's own calls, so the
            // list needs the lock.
            const std::lock_guard lock(mutex);
            events.push_back(json::to_text(event));
            return {};
        });
        auto started = standins::cloud::start_cloud_standin({.clock = &clock});
        ASSERT_TRUE(started.has_value()) << started.error().display();
        cloud = std::move(*started);
        state = std::make_unique<AuthState>(make_auth_config(cloud->url("")));
    }
    void TearDown() override {
        // The loop uses the state, the clock and the stand-in: it ends before they go.
        EXPECT_TRUE(eventually([this] {
            // The flag is read first, so a test that never started a loop, or whose loop has
            // ended, passes at once. Otherwise the cancel token is fetched anew on each poll: the
            // slot can be empty on one round and filled on the next.
            if (!state->refresh_loop_running.load()) return true;
            if (auto token = state->refresh_loop_cancel.get()) token->cancel();
            return false;
        })) << "the loop did not end";
        // The emitter captures this fixture, so it is removed before the members go, and only
        // after the loop, which emits through it, has ended.
        set_auth_event_emitter(nullptr);
    }

    // With a thread for the loop, as the application gives sign-in.
    AccountPlaces places() const {
        // The executor and clock given here are what let a flow start the loop. The clock is the
        // virtual one, so the loop's waits end when a test advances it.
        return {app.path(), clock, BackgroundRefresh{own_thread_executor(), clock}};
    }
    // Without one: the flow starts no loop.
    AccountPlaces quiet_places() const { return {app.path(), clock}; }

    KindedResult<User> signup(const AccountPlaces& where) {
        return register_account(*state, EMAIL, SecretText(std::string(PASSWORD)), "Ann", true,
                                where);
    }
    KindedResult<User> login() {
        return sign_in(*state, EMAIL, SecretText(std::string(PASSWORD)), places());
    }
    // Registers without a loop and returns the stored pair.
    AuthTokens signed_up_quietly() {
        // Registering through the quiet places leaves a valid pair on disk with no loop reading
        // it, so the caller can edit the file, move the clock or script faults before the first
        // run.
        auto user = signup(quiet_places());
        EXPECT_TRUE(user.has_value()) << user.error().message;
        auto stored = read_stored_tokens(app.path());
        EXPECT_TRUE(stored.has_value() && stored->has_value());
        // The first value_or covers a failed read, the second an empty store. Either way the
        // caller gets an empty pair and the failed expectation above, not an access to a missing
        // value.
        return stored.value_or(std::nullopt).value_or(AuthTokens{});
    }
    void spawn() { spawn_refresh_loop(*state, places()); }
    // The ASSERT returns from this helper alone; the calling test carries on after a failure.
    void sign_out_now() { ASSERT_TRUE(sign_out(*state, app.path()).has_value()); }

    std::size_t log_count(std::string_view text) const {
        const std::string log = log_stream.text();
        std::size_t count = 0;
        // Each search starts one character past the last match, so overlapping matches would count
        // separately. The fixed log texts used here do not overlap themselves.
        for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++count;
        return count;
    }
    bool logged_times(std::string_view text, std::size_t times) const {
        // Waits until the text has appeared often enough, then requires the exact number, so a
        // surplus line already written fails the check. One written later goes unseen, which is
        // why some tests count again after further steps.
        return eventually([&] { return log_count(text) >= times; }) && log_count(text) == times;
    }
    // The values of `key=` on the lines holding `line`, in order.
    std::vector<std::string> field_values(std::string_view line, std::string_view key) const {
        std::vector<std::string> values;
        const std::string log = log_stream.text();
        // Looks only between the matched text and the end of its line, so a field standing before
        // the match is not found. From "... sleep_seconds=3540\n" with the key "sleep_seconds" it
        // takes "3540". A value ends at the first space, so this suits numbers and ids but not
        // error texts. Lines without the key are passed over, which can make the result shorter
        // than the count of lines.
        for (auto at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) {
            const std::size_t end = log.find('\n', at);
            const std::string_view text = std::string_view(log).substr(at, end - at);
            const std::size_t value = text.find(std::string(key) + "=");
            if (value == std::string_view::npos) continue;
            const std::string_view rest = text.substr(value + key.size() + 1);
            values.emplace_back(rest.substr(0, rest.find(' ')));
        }
        return values;
    }
    std::size_t refresh_requests() const {
        auto entries = cloud->request_log().entries();
        return std::ranges::count_if(entries, [](const standins::LoggedRequest& entry) {
            return entry.path == "/v1/auth/refresh";
        });
    }
    bool loop_ended() const {
        return eventually([this] {
            // Both must hold: the running flag is down and the cancel slot is empty. A token left
            // behind would belong to a run that no longer exists.
            return !state->refresh_loop_running.load() && !state->refresh_loop_cancel.get();
        });
    }
    // Scripts the refresh endpoint alone, so registration and sign-in still work while refreshes
    // fail. A count of 5 fails five refreshes and lets the sixth through.
    void fail_refreshes(int status, std::optional<int> count) {
        cloud->faults().set(
            "POST", "/v1/auth/refresh",
            standins::Fault{
                .status = status, .body = R"({"error":{"message":"no"}})", .count = count});
    }

    VirtualClock clock;
    // Atomic because the test arms it on its own thread while the loop reads and clears it on
    // another.
    std::atomic<Fault> throw_at_refresh{Fault::None};
    tolvane::testing::TempDir app;
    // The filter silences everything except the auth target and lets that through from debug
    // upwards. The line about a skipped start is a DEBUG line and would be lost at a higher level.
    tolvane::testing::CapturedLog log_stream{"off,auth=debug"};
    std::unique_ptr<standins::StandinServer> cloud;
    std::unique_ptr<AuthState> state;
    std::mutex mutex;
    std::vector<std::string> events;
};

TEST_F(RefreshLoopTest, SleepsUntilTheLeadBeforeExpiryThenRefreshes) {
    auto user = signup(places());
    ASSERT_TRUE(user.has_value()) << user.error().message;
    // The access token lives 3600 s and the loop refreshes 60 s before expiry, hence a sleep of
    // 3540 s.
    const std::string scheduled = SCHEDULED + " user_id=" + user->id + " sleep_seconds=3540";
    ASSERT_TRUE(logged_times(scheduled, 1)) << log_stream.text();

    // Parked on its wait, the loop cannot act until the clock reaches the deadline.
    clock.wait_for_waiters(1);
    // One second short of the deadline. The waiter still being parked shows that the loop did not
    // wake at all, which is stronger than seeing no request so far.
    clock.advance(3539s);
    EXPECT_EQ(clock.waiters(), 1U) << "woke before the lead";
    EXPECT_EQ(refresh_requests(), 0U) << "refreshed before the lead";
    clock.advance(1s);
    ASSERT_TRUE(eventually([&] { return refresh_requests() == 1; }));
    // The next wait is counted from the new pair's expiry.
    ASSERT_TRUE(logged_times(scheduled, 2)) << log_stream.text();
    // The clock has moved 3540 s since registration, so an expiry of now + 3600 can come only from
    // the new pair; the old one has 60 s left.
    EXPECT_EQ(read_stored_tokens(app.path()).value()->access_token_expiry,
              now_unix_secs(clock) + 3600);
}

// The expiry is given as a function of the current time because the fixture's clock does not exist
// yet when the table is built.
struct DueCase {
    std::string name;
    std::int64_t (*access_expiry)(std::int64_t now);
};

class RefreshesAtOnce : public RefreshLoopTest, public ::testing::WithParamInterface<DueCase> {};

TEST_P(RefreshesAtOnce, WhenNoMoreThanTheLeadIsLeft) {
    AuthTokens tokens = signed_up_quietly();
    tokens.access_token_expiry = GetParam().access_expiry(now_unix_secs(clock));
    ASSERT_TRUE(write_stored_tokens(tokens, app.path()).has_value());
    spawn();
    ASSERT_TRUE(eventually([&] { return refresh_requests() == 1; }));
    // The only schedule is the one for the new pair, written after the refresh.
    ASSERT_TRUE(logged_times(SCHEDULED, 1));
    const std::string log = log_stream.text();
    // The position in the log proves the order: success first, then the schedule. A missing
    // success line gives npos, the largest value, and fails the comparison too.
    EXPECT_LT(log.find("event=REFRESH_SUCCESS"), log.find(SCHEDULED)) << log;
}

// With 60 s left the wait works out at zero, so the boundary itself counts as due. The smallest
// int64 guards the arithmetic: taking the 60 s lead from it directly would overflow, and an
// overflow could turn a long-past expiry into a far-future one.
INSTANTIATE_TEST_SUITE_P(
    Expiries, RefreshesAtOnce,
    ::testing::Values(DueCase{"ExactlyTheLeadLeft", [](std::int64_t now) { return now + 60; }},
                      DueCase{"ASecondLeft", [](std::int64_t now) { return now + 1; }},
                      DueCase{"AlreadyExpired", [](std::int64_t now) { return now - 600; }},
                      DueCase{
                          "TooEarlyToCount",
                          [](std::int64_t) { return std::numeric_limits<std::int64_t>::min(); }}),
    [](const auto& param_info) { return param_info.param.name; });

TEST_F(RefreshLoopTest, TransientFailuresBackOffFurtherUntilARefreshSucceeds) {
    const AuthTokens tokens = signed_up_quietly();
    // Puts the access token at its expiry, so the run refreshes at once and its first log line is
    // the first failure.
    clock.advance(3600s);
    fail_refreshes(503, 5);
    spawn();
    const std::vector<std::string> delays = {"5", "10", "30", "60", "300"};
    for (std::size_t i = 0; i < delays.size(); ++i) {
        ASSERT_TRUE(logged_times(TRANSIENT + " user_id=" + tokens.id, i + 1)) << log_stream.text();
        // The clock moves by exactly the delay expected for this step. A longer delay in the loop
        // would leave it asleep, and the next round would find no new line.
        clock.advance(std::chrono::seconds(std::stoi(delays[i])));
    }
    ASSERT_TRUE(eventually([&] { return log_count("event=REFRESH_SUCCESS") == 1; }));
    // The advances alone would not notice a delay that was too short, so the logged values are
    // compared as well.
    EXPECT_EQ(field_values(TRANSIENT, "backoff_seconds"), delays);

    // The success reset the count: the next failure waits 5 s again.
    ASSERT_TRUE(logged_times(SCHEDULED, 1));
    fail_refreshes(503, 1);
    clock.advance(3540s);
    ASSERT_TRUE(logged_times(TRANSIENT, 6)) << log_stream.text();
    EXPECT_EQ(field_values(TRANSIENT, "backoff_seconds").back(), "5");
}

TEST_F(RefreshLoopTest, ErrorTextsBackOffUpToFiveMinutesAndStayThere) {
    // Without a cloud address every refresh of a due pair is an error text.
    state = std::make_unique<AuthState>(make_auth_config(std::nullopt));
    const std::int64_t now = now_unix_secs(clock);
    // The access token ran out a second ago, so a refresh is due at once. The refresh token has
    // 86400 s left, far more than the 1005 s this test advances, so the run never ends for want of
    // a valid one.
    ASSERT_TRUE(write_stored_tokens(
                    {"u7", SecretText("at"), now - 1, SecretText("rt"), now + 86400}, app.path())
                    .has_value());
    spawn();
    const std::vector<std::string> delays = {"5", "10", "30", "60", "300", "300", "300"};
    for (std::size_t i = 0; i < delays.size(); ++i) {
        ASSERT_TRUE(logged_times(ERROR_BACKOFF, i + 1)) << log_stream.text();
        clock.advance(std::chrono::seconds(std::stoi(delays[i])));
    }
    // Seven delays separate eight failures, so one more line than the list holds is expected, and
    // it too must name 300 s.
    ASSERT_TRUE(logged_times(ERROR_BACKOFF, delays.size() + 1));
    std::vector<std::string> expected = delays;
    expected.push_back("300");
    EXPECT_EQ(field_values(ERROR_BACKOFF, "backoff_seconds"), expected);
    // Matches the whole first line, with its level and the order of its fields. The closing
    // newline pins the backoff as the last field and its value as exactly 5.
    EXPECT_EQ(log_count("[WARN] [auth] " + ERROR_BACKOFF +
                        " user_id=u7 error=Cloud service address is not configured "
                        "backoff_seconds=5\n"),
              1U)
        << log_stream.text();
}

// How a run ends for good, and the one line of the loop's own that says so
// (none for a cancel during a backoff).
struct EndCase {
    std::string name;
    // Brings the loop to its end, from preparing the pair to the step that stops it. An ASSERT
    // that fails inside leaves only this function, and the test body still runs its own checks.
    std::function<void(RefreshLoopTest&)> end;
    std::string ending_line;
};

// googletest finds this by argument-dependent lookup and uses it in failure messages; otherwise it
// would dump the bytes of a struct holding a std::function.
void PrintTo(const EndCase& end_case, std::ostream* out) {
    *out << end_case.name;
}

class EndsForGood : public RefreshLoopTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(EndsForGood, ClearsTheGuardSoThatTheNextSignInStartsANewLoop) {
    GetParam().end(*this);
    ASSERT_TRUE(loop_ended()) << log_stream.text();
    for (const std::string& line : {CANCELLED, NO_TOKENS, TERMINAL}) {
        // The expected line must appear once and the other two not at all, so a run cannot report
        // two endings. With an empty ending line none of the three may appear.
        EXPECT_EQ(log_count(line), line == GetParam().ending_line ? 1U : 0U) << line;
    }

    // Some cases leave a refresh fault in place, which must not reach the loop started by the next
    // sign-in.
    cloud->faults().clear();
    // The case that signs out during the scheduled wait has already logged one schedule, so the
    // new loop is recognised by one more than before, not by a fixed number.
    const std::size_t schedules = log_count(SCHEDULED);
    ASSERT_TRUE(login().has_value());
    EXPECT_TRUE(logged_times(SCHEDULED, schedules + 1)) << log_stream.text();
    // If the guard had stayed set, the sign-in would still succeed but its loop would be skipped,
    // and this line would say so.
    EXPECT_EQ(log_count(SKIPPED), 0U);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, EndsForGood,
    ::testing::Values(EndCase{"NoPairStored",
                              [](RefreshLoopTest& fixture) {
                                  fixture.signed_up_quietly();
                                  ASSERT_TRUE(remove_stored_tokens(fixture.app.path()).has_value());
                                  fixture.spawn();
                              },
                              NO_TOKENS},
                      EndCase{"UnreadableTokenFile",
                              [](RefreshLoopTest& fixture) {
                                  fixture.signed_up_quietly();
                                  // A file that cannot be read ends the run in the same way as no
                                  // file: there is nothing to refresh with, so backing off and
                                  // trying again would not help.
                                  tolvane::testing::write_file(fixture.app / TOKEN_FILE_NAME,
                                                               "garbage bytes");
                                  fixture.spawn();
                              },
                              NO_TOKENS},
                      EndCase{"RefreshTokenRefused",
                              [](RefreshLoopTest& fixture) {
                                  const AuthTokens tokens = fixture.signed_up_quietly();
                                  fixture.clock.advance(3600s);
                                  // A 401 on the refresh is final, unlike the 503 used elsewhere:
                                  // the loop gives up without a backoff.
                                  fixture.fail_refreshes(401, std::nullopt);
                                  fixture.spawn();
                                  ASSERT_TRUE(fixture.logged_times(
                                      "[ERROR] [auth] " + TERMINAL +
                                          " event=REFRESH_INVALID_GRANT user_id=" + tokens.id,
                                      1));
                              },
                              TERMINAL},
                      EndCase{"SignOutDuringTheScheduledWait",
                              [](RefreshLoopTest& fixture) {
                                  ASSERT_TRUE(fixture.signup(fixture.places()).has_value());
                                  // The schedule line shows that the run has read its pair and
                                  // settled on a wait. Signing out earlier could end it by another
                                  // road, with another line.
                                  ASSERT_TRUE(fixture.logged_times(SCHEDULED, 1));
                                  fixture.sign_out_now();
                              },
                              CANCELLED},
                      // Cancelled in a backoff, the run ends without a word of its own.
                      EndCase{"SignOutDuringABackoff",
                              [](RefreshLoopTest& fixture) {
                                  fixture.signed_up_quietly();
                                  fixture.clock.advance(3600s);
                                  fixture.fail_refreshes(503, std::nullopt);
                                  fixture.spawn();
                                  // Signing out only once the backoff is logged makes the cancel
                                  // fall after the failed attempt, not before it.
                                  ASSERT_TRUE(fixture.logged_times(TRANSIENT, 1));
                                  fixture.sign_out_now();
                              },
                              ""}),
    [](const auto& param_info) { return param_info.param.name; });

TEST_F(RefreshLoopTest, ASecondStartWhileRunningStartsNothing) {
    ASSERT_TRUE(signup(places()).has_value());
    ASSERT_TRUE(logged_times(SCHEDULED, 1));
    // Signing in again while signed in keeps the one loop.
    ASSERT_TRUE(login().has_value());
    // A direct start on top of the repeated sign-in, so two skipped starts are expected in the
    // log.
    spawn();
    ASSERT_TRUE(logged_times(SKIPPED, 2));
    // A skipped start posts nothing: the one loop is all that waits.
    clock.wait_for_waiters(1);
    EXPECT_EQ(clock.waiters(), 1U);
    EXPECT_EQ(log_count(SCHEDULED), 1U) << log_stream.text();
}

class AFault : public RefreshLoopTest, public ::testing::WithParamInterface<Fault> {};

TEST_P(AFault, IsLoggedAndAFreshRunStartsAMinuteLater) {
    signed_up_quietly();
    clock.advance(3600s);
    // Armed before the start, so the first TokenRefreshed event of the new run is the one that
    // throws.
    throw_at_refresh = GetParam();
    spawn();
    // The supervisor reports what() for an exception that has one, and a fixed placeholder for
    // anything else.
    const std::string text = GetParam() == Fault::Text ? "event sink broke" : "<non-string panic>";
    ASSERT_TRUE(logged_times(
        "[ERROR] [auth] " + PANIC + " event=REFRESH_LOOP_PANIC error=" + text + "\n", 1))
        << log_stream.text();
    // The guard stays set while the supervisor waits to restart. Were it down, another sign-in in
    // that minute could start a second loop beside the one about to return.
    EXPECT_TRUE(state->refresh_loop_running.load());

    // The supervisor must be parked on its wait before the clock moves, or the 59 s could pass
    // before that wait was counted.
    clock.wait_for_waiters(1);
    clock.advance(59s);
    EXPECT_EQ(clock.waiters(), 1U) << "restarted early";
    EXPECT_EQ(log_count(SCHEDULED), 0U) << "restarted early";
    clock.advance(1s);
    // The new run reads the pair the aborted one stored, a minute older now.
    EXPECT_TRUE(logged_times(SCHEDULED + " user_id=", 1));
    // The pair was stored before the event threw. A minute later it has 3540 s left, and less the
    // 60 s lead that makes 3480. A result of 3540 would mean that the new run had refreshed again.
    EXPECT_EQ(field_values(SCHEDULED, "sleep_seconds"), std::vector<std::string>{"3480"});
}

INSTANTIATE_TEST_SUITE_P(Faults, AFault, ::testing::Values(Fault::Text, Fault::NoText),
                         [](const auto& param_info) {
                             // A Fault carries no name of its own, so the two test names are
                             // spelled out here.
                             return param_info.param == Fault::Text ? std::string("WithText")
                                                                    : std::string("WithoutText");
                         });

TEST_F(RefreshLoopTest, ASignOutDuringTheRestartWaitEndsTheSupervisor) {
    signed_up_quietly();
    clock.advance(3600s);
    throw_at_refresh = Fault::Text;
    spawn();
    // The fault must have been logged before the sign-out, so that the cancel meets the
    // supervisor's wait and not the run itself.
    ASSERT_TRUE(logged_times(PANIC, 1));
    sign_out_now();
    ASSERT_TRUE(loop_ended());
    // The supervisor has returned, so nothing is left to wake.
    EXPECT_EQ(clock.waiters(), 0U);
    // Passes the moment at which the restart was due. A fresh run would leave a trace either way:
    // a schedule if it found a pair, the no-tokens line if it did not.
    clock.advance(60s);
    EXPECT_EQ(log_count(SCHEDULED), 0U);
    EXPECT_EQ(log_count(NO_TOKENS), 0U);
}

}  // namespace
}  // namespace tolvane::auth
