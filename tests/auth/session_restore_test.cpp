// Session restore against the cloud stand-in, as after a restart: a fresh
// AuthState over the pair an earlier run stored. What is restored, kept,
// removed, heard and logged on each road, the offline roads that keep the
// session, and the guards while a restore runs.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "auth/auth_events.hpp"
#include "auth/crash_report_user.hpp"
#include "auth/known_user.hpp"
#include "auth/session_restore.hpp"
#include "auth/sign_in.hpp"
#include "auth/sign_out.hpp"
#include "auth/token_store.hpp"
#include "cloud/cloud_standin.hpp"
#include "infra/json/codec.hpp"
#include "standins/step_timer.hpp"
#include "support/captured_log.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::auth {
namespace {

using namespace std::chrono_literals;

// The exact texts in which the events reach the interface, so a renamed kind or field fails these
// tests.
const std::string START = R"({"kind":"AuthLoadingStart"})";
const std::string END = R"({"kind":"AuthLoadingEnd"})";
const std::string SIGNED_IN = R"({"kind":"AuthStatusChanged","data":{"status":"SignedIn"}})";
const std::string EXPIRED = R"({"kind":"UserSessionExpired"})";
// Left open on purpose: the expiry that follows depends on the clock, and events are compared by
// how they begin.
const std::string REFRESHED = R"({"kind":"TokenRefreshed","data":{"expires_at":)";
// Stands for UserSessionRestored with the case's expected user.
const std::string RESTORED = "{restored}";

using standins::testing::StepTimer;

// Each test starts with a pair on disk, a remembered user and an AuthState that knows of neither.
// The files in the temporary directory are the only link between the earlier run and the restore.
struct SessionRestoreTest : ::testing::Test {
    void SetUp() override {
        // The crash report user and the event emitter are set through free functions and are not
        // part of the state under test, so what one test sets would be seen by the next unless it
        // is cleared.
        set_crash_report_user(std::nullopt);
        set_auth_event_emitter([this](const AuthEvent& event) -> TextResult<void> {
            const std::lock_guard lock(mutex);
            events.push_back(json::to_text(event));
            return {};
        });
        timer = std::make_shared<StepTimer>();
        auto started =
            standins::cloud::start_cloud_standin({.clock = &clock, .delay_timer = timer});
        ASSERT_TRUE(started.has_value()) << started.error().display();
        cloud = std::move(*started);
        // The earlier run: a registration that stored its pair.
        AuthState earlier(make_auth_config(cloud->url("")));
        // The earlier state is local to SetUp and gone when it returns. What it learned survives
        // only in the files, as it would over a restart.
        auto user = register_account(earlier, "ann@example.org", SecretText("pw-12345678"), "Ann",
                                     true, places());
        ASSERT_TRUE(user.has_value()) << user.error().message;
        // Kept as the reference for later: the user a restore should give back, and the id the log
        // lines should name.
        registered = *user;
        // Clears what the registration may have left, so that a value found after a restore was
        // put there by the restore.
        set_crash_report_user(std::nullopt);
        state = std::make_unique<AuthState>(make_auth_config(cloud->url("")));
        // The registration's own request and events are dropped here, so the tests count only what
        // the restore causes.
        cloud->request_log().clear();
        take_events();
    }
    void TearDown() override {
        set_auth_event_emitter(nullptr);
        set_crash_report_user(std::nullopt);
    }

    // No background refresh is handed over, so no refresh loop starts beside the restore to add
    // events or requests of its own.
    AccountPlaces places() const { return {app.path(), clock}; }
    TextResult<std::optional<User>> restore() { return restore_session(*state, places()); }
    std::vector<std::string> take_events() {
        const std::lock_guard lock(mutex);
        // Hands over the events so far and leaves the list empty, so each call returns only what
        // was heard since the last one. The lock is needed because an event can be added while
        // another thread takes the list.
        return std::exchange(events, {});
    }
    bool token_file_exists() const { return std::filesystem::exists(app / TOKEN_FILE_NAME); }
    std::size_t log_count(std::string_view text) const {
        const std::string log = log_stream.text();
        std::size_t count = 0;
        for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++count;
        return count;
    }
    void script_me(standins::Fault fault) {
        // Scripts only the current-user request, the one with which a restore asks the cloud who
        // is signed in. The refresh endpoint keeps working.
        cloud->faults().set("GET", "/v1/auth/me", std::move(fault));
    }

    ManualClock clock;
    std::shared_ptr<StepTimer> timer;
    tolvane::testing::TempDir app;
    tolvane::testing::CapturedLog log_stream{"off,auth=debug"};
    std::unique_ptr<standins::StandinServer> cloud;
    std::unique_ptr<AuthState> state;
    User registered;
    std::mutex mutex;
    std::vector<std::string> events;
};

// LastKnown: the user as the cloud named them when the pair was stored (the
// registration); IdOnly: the pair's id alone, when nobody is remembered.
enum class Restores { Nobody, FullUser, LastKnown, IdOnly };

// Describes one road by its outcome: who is restored, whether the pair survives, and what is heard
// and logged. The last member can be left out, and the test then expects the registered user.
struct RestoreCase {
    std::string name;
    std::function<void(SessionRestoreTest&)> prepare;
    Restores restores;
    bool pair_kept;
    // Each event begins with its text; RESTORED stands for the restored user's event.
    std::vector<std::string> events;
    // "{id}" stands for the registered user's id; empty: nothing of this road is logged.
    std::string log_line;
    // The cloud's own user when the case scripts one.
    std::optional<User> cloud_user;
};

// Prints a case by its name in failure messages; the struct holds a std::function that has no
// readable form.
void PrintTo(const RestoreCase& restore_case, std::ostream* out) {
    *out << restore_case.name;
}

// Users compared as the interface receives them.
std::string text_of(const std::optional<User>& user) {
    // Nobody also has a text, so an empty result is compared in the same way as a user, and a
    // failure shows both sides readably.
    return json::to_text(user);
}

std::string with_id(std::string text, const std::string& id) {
    // The 4 is the length of "{id}". Only the first occurrence is replaced, and a text without one
    // comes back unchanged.
    if (auto at = text.find("{id}"); at != std::string::npos) text.replace(at, 4, id);
    return text;
}

class Restore : public SessionRestoreTest, public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(Restore, RestoresKeepsOrSignsOutAsTheCloudAnswers) {
    const RestoreCase& c = GetParam();
    // A case may leave the preparation null, as ValidPair does, and calling an empty std::function
    // would throw.
    if (c.prepare) c.prepare(*this);
    auto result = restore();
    ASSERT_TRUE(result.has_value()) << result.error();

    // Stays empty for Nobody, so the same comparisons below then demand no result, no current user
    // and no crash report user.
    std::optional<User> expected;
    if (c.restores == Restores::FullUser) expected = c.cloud_user.value_or(registered);
    if (c.restores == Restores::LastKnown) expected = registered;
    if (c.restores == Restores::IdOnly) expected = User{.id = registered.id};
    EXPECT_EQ(text_of(*result), text_of(expected));
    EXPECT_EQ(token_file_exists(), c.pair_kept);
    // The result, the state and the crash report user must all name the same person; a restore
    // that updated only some of them would leave the application divided about who is signed in.
    EXPECT_EQ(text_of(state->current_user.get()), text_of(expected));
    EXPECT_EQ(crash_report_user(), expected ? std::optional(expected->id) : std::nullopt);
    if (expected) {
        EXPECT_EQ(state->status.get(), AuthStatus::SignedIn);
    }

    const std::vector<std::string> heard = take_events();
    // The counts must agree before the lists are walked in step, or the loop would index past the
    // end of the shorter one.
    ASSERT_EQ(heard.size(), c.events.size()) << ::testing::PrintToString(heard);
    for (std::size_t i = 0; i < heard.size(); ++i) {
        // The event of a restored user contains an id made at registration, so its text is built
        // here from the expected user. The other entries are used as they stand.
        const std::string begins = c.events[i] == RESTORED && expected
                                       ? json::to_text(AuthEvent(UserSessionRestored{*expected}))
                                       : c.events[i];
        EXPECT_TRUE(heard[i].starts_with(begins)) << heard[i] << " vs " << begins;
    }
    if (!c.log_line.empty()) {
        EXPECT_EQ(log_count(with_id(c.log_line, registered.id)), 1U) << log_stream.text();
    }
    // Guards against stray lines as well: a case whose own line is not an INITIALIZE one, or that
    // names no line, must log none. ServerError500 therefore expects 0, Refused401 exactly 1.
    EXPECT_EQ(log_count("event=INITIALIZE"),
              c.log_line.find("INITIALIZE") == std::string::npos ? 0U : 1U)
        << log_stream.text();

    // Done once: a later call answers from memory without a request or an event.
    cloud->request_log().clear();
    // Holds for the roads without a user too: once a restore has ended in nobody, asking again
    // does not bring the cloud into it, even if the pair was kept.
    auto again = restore();
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(text_of(*again), text_of(expected));
    EXPECT_TRUE(take_events().empty());
    EXPECT_TRUE(cloud->request_log().entries().empty());
}

standins::Fault answer(int status, std::string body = "{}") {
    return {.status = status, .body = std::move(body)};
}

// An advance of 3600 s expires the access token alone; 7,776,000 s, which is 90 days, expires the
// refresh token too. The pair is removed when it has run out or when the cloud answers 401 or 403.
// It is kept when the cloud fails in another way: a 5xx, a dropped connection, no connection, or
// an answer that is not JSON.
INSTANTIATE_TEST_SUITE_P(
    Roads, Restore,
    ::testing::Values(
        RestoreCase{"NoPairStored",
                    [](SessionRestoreTest& fixture) {
                        // Removes the pair but not the remembered user, so the case also shows
                        // that a remembered user alone restores nobody.
                        ASSERT_TRUE(remove_stored_tokens(fixture.app.path()));
                    },
                    Restores::Nobody,
                    false,
                    {START, END},
                    "[INFO] [auth] no tokens found event=INITIALIZE"},
        RestoreCase{"ValidPair",
                    nullptr,
                    Restores::FullUser,
                    true,
                    {START, RESTORED, SIGNED_IN, END},
                    "[INFO] [auth] userId={id} event=SESSION_RESTORED"},
        // The stand-in refuses the expired access token: the user proves the new one was sent.
        RestoreCase{"AccessExpiredIsRefreshedFirst",
                    [](SessionRestoreTest& fixture) { fixture.clock.advance(3600s); },
                    Restores::FullUser,
                    true,
                    {START, REFRESHED, SIGNED_IN, RESTORED, END},
                    "[INFO] [auth] access expired, refreshing, userId={id} event=INITIALIZE"},
        RestoreCase{"AccessExpiredAndTheRefreshUnanswered",
                    [](SessionRestoreTest& fixture) {
                        // The pair is kept because a 503 says nothing about the refresh token, so
                        // a later start can still use it. Nobody is restored, though: unlike a
                        // failed current-user request, this road does not fall back on the
                        // remembered user.
                        fixture.clock.advance(3600s);
                        fixture.cloud->faults().set("POST", "/v1/auth/refresh", answer(503));
                    },
                    Restores::Nobody,
                    true,
                    {START, END},
                    "[INFO] [auth] access expired, refreshing, userId={id} event=INITIALIZE"},
        RestoreCase{"RefreshTokenRunOut",
                    [](SessionRestoreTest& fixture) { fixture.clock.advance(7'776'000s); },
                    Restores::Nobody,
                    false,
                    {START, EXPIRED, END},
                    "[WARN] [auth] refresh token expired, userId={id} event=INITIALIZE"},
        RestoreCase{"Refused401",
                    [](SessionRestoreTest& fixture) { fixture.script_me(answer(401)); },
                    Restores::Nobody,
                    false,
                    {START, END},
                    "[ERROR] [auth] /v1/auth/me failed, userId={id} event=INITIALIZE"},
        RestoreCase{"Refused403",
                    [](SessionRestoreTest& fixture) { fixture.script_me(answer(403)); },
                    Restores::Nobody,
                    false,
                    {START, END},
                    "[ERROR] [auth] /v1/auth/me failed, userId={id} event=INITIALIZE"},
        // A cloud that is down is not a refusal: the session stays, offline.
        RestoreCase{"ServerError500",
                    [](SessionRestoreTest& fixture) { fixture.script_me(answer(500)); },
                    Restores::LastKnown,
                    true,
                    {START, RESTORED, SIGNED_IN, END},
                    ""},
        RestoreCase{"ServiceUnavailable503",
                    [](SessionRestoreTest& fixture) { fixture.script_me(answer(503)); },
                    Restores::LastKnown,
                    true,
                    {START, RESTORED, SIGNED_IN, END},
                    ""},
        RestoreCase{"ConnectionDropped",
                    [](SessionRestoreTest& fixture) {
                        // The connection breaks without a status to judge by, and the restore
                        // treats that like a server error and not like a refusal.
                        fixture.script_me({.break_answer = standins::BreakAnswer::DropConnection});
                    },
                    Restores::LastKnown,
                    true,
                    {START, RESTORED, SIGNED_IN, END},
                    ""},
        RestoreCase{"CloudUnreachable",
                    [](SessionRestoreTest& fixture) { fixture.cloud->stop(); },
                    Restores::LastKnown,
                    true,
                    {START, RESTORED, SIGNED_IN, END},
                    ""},
        // A pair stored before any user was remembered.
        RestoreCase{"CloudUnreachableNobodyRemembered",
                    [](SessionRestoreTest& fixture) {
                        // With the remembered user gone, the pair's id is all that is left to name
                        // the session, so the restored user has an id and no other details.
                        std::filesystem::remove(fixture.app / KNOWN_USER_FILE_NAME);
                        fixture.cloud->stop();
                    },
                    Restores::IdOnly,
                    true,
                    {START, RESTORED, SIGNED_IN, END},
                    ""},
        RestoreCase{"AnswerNotJson",
                    [](SessionRestoreTest& fixture) { fixture.script_me(answer(200, "<html>")); },
                    Restores::LastKnown,
                    true,
                    {START, RESTORED, SIGNED_IN, END},
                    ""},
        RestoreCase{
            "PendingDeletion",
            [](SessionRestoreTest& fixture) {
                // The scripted user differs from the registered one in every field, so the result
                // can only have come from this answer. The null name becomes "bo", the part of the
                // address before the "@", and purge_after is carried over into the user.
                fixture.script_me(answer(
                    200, R"({"user":{"id":"u9","email":"bo@example.org","name":null},)"
                         R"("deletion":{"pending":true,"purge_after":"2030-01-01T00:00:00Z"}})"));
            },
            Restores::FullUser,
            true,
            {START, RESTORED, SIGNED_IN, END},
            "[INFO] [auth] userId=u9 event=SESSION_RESTORED",
            User{"u9", "bo@example.org", "bo", "2030-01-01T00:00:00Z"}}),
    [](const auto& param_info) { return param_info.param.name; });

TEST_F(SessionRestoreTest, AnUnreadablePairIsAnErrorAndTheNextCallTriesAgain) {
    // Overwrites the stored pair with text that does not have the file's format, so reading fails
    // outright. That is an error for the caller, unlike a missing file, which simply means nobody.
    tolvane::testing::write_file(app / TOKEN_FILE_NAME, "short");
    auto result = restore();
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), "Invalid token file format");
    EXPECT_EQ(take_events(), (std::vector{START, END}));
    // The flag must come down on the error road too; left up, it would turn away later restores
    // and sign-ins for as long as the process runs.
    EXPECT_FALSE(state->initializing.get());
    // The file is left in place: a failed read is no proof that the session is over.
    EXPECT_TRUE(token_file_exists());

    ASSERT_TRUE(remove_stored_tokens(app.path()).has_value());
    auto again = restore();
    ASSERT_TRUE(again.has_value());
    EXPECT_FALSE(again->has_value());
    // The start and end events show that this call really ran again. An answer from memory, as
    // after a completed restore, would have been silent.
    EXPECT_EQ(take_events(), (std::vector{START, END}));
}

TEST_F(SessionRestoreTest, WhileARestoreRunsOthersAndSignInsAreTurnedAway) {
    TextResult<std::optional<User>> second;
    KindedResult<User> sign_in_meanwhile;
    std::vector<std::string> heard_meanwhile;
    // The current-user answer is held back while the test tries the others.
    script_me({.delay = 1ms, .count = 1});
    timer->step = [&] {
        heard_meanwhile = take_events();
        second = restore();
        // The credentials are the right ones, so the refusal can only be due to the restore in
        // progress.
        sign_in_meanwhile = sign_in(*state, "ann@example.org", SecretText("pw-12345678"), places());
    };
    auto first = restore();
    ASSERT_TRUE(first.has_value()) << first.error();
    EXPECT_EQ(text_of(*first), text_of(registered));

    ASSERT_TRUE(second.has_value());
    // The second restore is turned away without an error: it succeeds with nobody, and the reason
    // is found only in the log. The sign-in, by contrast, gets an error with a message to show.
    EXPECT_FALSE(second->has_value());
    EXPECT_EQ(log_count("[WARN] [auth] already in progress event=INITIALIZE"), 1U);
    ASSERT_FALSE(sign_in_meanwhile.has_value());
    EXPECT_EQ(sign_in_meanwhile.error().message, "Please wait for initialization to complete");
    EXPECT_EQ(heard_meanwhile, (std::vector{START}));
    // Neither the second call nor the refused sign-in said anything.
    EXPECT_EQ(take_events().size(), 3U);
}

TEST_F(SessionRestoreTest, AfterARestoreWithoutASessionTheSignedInUserIsAnswered) {
    ASSERT_TRUE(remove_stored_tokens(app.path()).has_value());
    // Completes a restore that finds nobody, so the later calls meet a state in which the restore
    // has already been done.
    ASSERT_FALSE(restore().value().has_value());
    auto user = sign_in(*state, "ann@example.org", SecretText("pw-12345678"), places());
    ASSERT_TRUE(user.has_value()) << user.error().message;
    EXPECT_EQ(crash_report_user(), user->id);
    cloud->request_log().clear();
    // The remembered outcome is the current user, not the result of the first restore. Had the
    // empty result been stored, this call would say nobody although someone has signed in since.
    EXPECT_EQ(text_of(restore().value()), text_of(*user));
    EXPECT_TRUE(cloud->request_log().entries().empty());

    ASSERT_TRUE(sign_out(*state, app.path()).has_value());
    EXPECT_EQ(crash_report_user(), std::nullopt);
    // Signing out also deletes the remembered user; if the file stayed, the details of someone who
    // had left would still lie on disk.
    EXPECT_FALSE(std::filesystem::exists(app / KNOWN_USER_FILE_NAME));
    // Asked once more in the same process, the restore follows the sign-out just as it followed
    // the sign-in.
    EXPECT_FALSE(restore().value().has_value());
}

}  // namespace
}  // namespace tolvane::auth
