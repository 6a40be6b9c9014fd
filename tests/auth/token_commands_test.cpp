// The four token commands: through the dispatcher as the interface calls
// them, and with a driven clock for the expiry decision and its log lines.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../app/dispatch_harness.hpp"
#include "auth/token_commands.hpp"
#include "auth/token_store.hpp"
#include "support/captured_log.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::auth {
namespace {

// Serves both as the argument of the save and as the expected reply of the get, so the round trip
// must keep the order of the keys and the numbers exactly.
constexpr std::string_view SAVED =
    R"({"id":"u1","access_token":"at","access_token_expiry":1766102400,"refresh_token":"rt","refresh_token_expiry":1768694400})";

// One command call. On success `reply` is JSON text, such as null or true; on failure it is the
// plain error text, as in the bad_argument scenario.
struct Step {
    std::string name;
    std::string arguments;
    bool ok;
    std::string reply;
};

// The steps run in order on one harness, so each builds on what the earlier ones stored.
struct Scenario {
    std::string title;
    std::vector<Step> steps;
};

// Getting or deleting when nothing is stored succeeds with null and is no error. The expiry
// 9000000000 lies beyond 32 bits, so it also shows that times are kept in a wider type. In that
// scenario the refresh token expired at second 1, yet the answer is true because the access token
// alone decides.
const Scenario SCENARIOS[] = {
    {"nothing_stored",
     {{"get_auth_tokens", "{}", true, "null"},
      {"check_has_valid_tokens", "{}", true, "false"},
      {"delete_auth_tokens", "{}", true, "null"}}},
    {"save_get_delete",
     {{"save_auth_tokens", std::string(R"({"tokens":)") + std::string(SAVED) + "}", true, "null"},
      {"get_auth_tokens", "{}", true, std::string(SAVED)},
      // Expired long ago by the real clock.
      {"check_has_valid_tokens", "{}", true, "false"},
      {"delete_auth_tokens", "{}", true, "null"},
      {"get_auth_tokens", "{}", true, "null"}}},
    {"future_expiry_is_valid",
     {{"save_auth_tokens",
       R"({"tokens":{"id":"u2","access_token":"a","access_token_expiry":9000000000,"refresh_token":"r","refresh_token_expiry":1}})",
       true, "null"},
      {"check_has_valid_tokens", "{}", true, "true"}}},
    {"bad_argument",
     {{"save_auth_tokens", R"({"tokens":{"id":"u1"}})", false,
       "invalid argument `tokens` of command `save_auth_tokens`: missing field `access_token`"}}},
};

class TokenCommands : public ::testing::TestWithParam<Scenario> {};

TEST_P(TokenCommands, AnswerAsTheInterfaceExpects) {
    app::testing::DispatchHarness harness;
    for (const Step& step : GetParam().steps) {
        // The checks in this loop are not fatal, so one wrong reply does not hide those of the
        // steps after it.
        auto reply = harness.call(step.name, step.arguments);
        EXPECT_EQ(reply.ok, step.ok) << step.name << ": " << reply.text;
        EXPECT_EQ(reply.text, step.reply) << step.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, TokenCommands, ::testing::ValuesIn(SCENARIOS),
                         [](const auto& param_info) { return param_info.param.title; });

TEST(TokenCommandsErrors, AnUnreadableFileIsTheStoresText) {
    app::testing::DispatchHarness harness;
    const auto dir = paths::app_data_dir();
    // The folder is made by hand because no save has run that could have created it.
    std::filesystem::create_directories(dir);
    // A damaged file must be told apart from a missing one. Missing gives null and false, while
    // these five bytes make both commands fail with the store's message.
    tolvane::testing::write_file(dir / TOKEN_FILE_NAME, "short");
    for (const char* name : {"get_auth_tokens", "check_has_valid_tokens"}) {
        auto reply = harness.call(name, "{}");
        EXPECT_FALSE(reply.ok) << name;
        EXPECT_EQ(reply.text, "Invalid token file format") << name;
    }
}

// The expiry decision against a driven clock, with the lines it logs.
class TokenValidity : public ::testing::Test {
protected:
    // Must stay equal to the start time of m_clock. The tests do not advance that clock, so
    // offsets from this value are exact to the second.
    std::int64_t now() const { return 1'700'000'000; }

    // Saves through the command and not the store, so the lines logged by a save are captured too.
    // Both token texts contain "secret", so one search of the log covers the two.
    void store(std::int64_t access_expiry, std::int64_t refresh_expiry) {
        // A fatal failure here leaves only this helper. The test goes on, and its own checks then
        // run without a stored pair.
        ASSERT_TRUE(token_commands::save_auth_tokens(
            AuthTokens{"u9", SecretText("access-secret"), access_expiry,
                       SecretText("refresh-secret"), refresh_expiry},
            m_dir.path(), m_clock));
    }

    tolvane::testing::TempDir m_dir;
    ManualClock m_clock{Clock::WallTime{std::chrono::seconds{1'700'000'000}}};
    tolvane::testing::CapturedLog m_log{"off,auth=info"};
};

struct ValidityCase {
    std::string name;
    // Seconds from now, negative for the past. An access offset of 1 is stored as 1'700'000'001.
    std::int64_t access_offset;
    std::int64_t refresh_offset;
    bool valid;
    std::string line;  // the decision's log line, after the time stamp
};

class TokenValidityCases : public TokenValidity,
                           public ::testing::WithParamInterface<ValidityCase> {};

TEST_P(TokenValidityCases, DecidesOnTheAccessTokenAlone) {
    const ValidityCase& c = GetParam();
    // Both expiries are saved as absolute times and come back in the log as distances from now, so
    // the expected lines repeat the offsets of the case.
    store(now() + c.access_offset, now() + c.refresh_offset);
    auto valid = token_commands::check_has_valid_tokens(m_dir.path(), m_clock);
    ASSERT_TRUE(valid) << valid.error();
    EXPECT_EQ(*valid, c.valid);
    const std::string text = m_log.text();
    EXPECT_NE(text.find(c.line), std::string::npos) << text;
    EXPECT_EQ(text.find("secret"), std::string::npos) << text;
}

// The first two rows fix the limit: with 0 seconds left the token is expired, with 1 it is valid.
// An expired token is logged as a positive age, so an offset of -3600 reads
// access_expired_ago_s=3600. A refresh token that is 5 seconds past does not change the answer.
INSTANTIATE_TEST_SUITE_P(
    Expiries, TokenValidityCases,
    ::testing::Values(
        ValidityCase{"expires_exactly_now", 0, 100, false,
                     "[WARN] [auth] access token expired event=TOKEN_VALIDITY_CHECK_EXPIRED "
                     "user_id=u9 access_expired_ago_s=0 refresh_expires_in_s=100"},
        ValidityCase{"one_second_left", 1, 100, true,
                     "[INFO] [auth] tokens valid event=TOKEN_VALIDITY_CHECK_VALID user_id=u9 "
                     "access_expires_in_s=1 refresh_expires_in_s=100"},
        ValidityCase{"refresh_expired_but_access_valid", 60, -5, true,
                     "access_expires_in_s=60 refresh_expires_in_s=-5"},
        ValidityCase{"expired_an_hour_ago", -3600, 10, false, "access_expired_ago_s=3600"}),
    [](const auto& param_info) { return param_info.param.name; });

TEST_F(TokenValidity, SavingPastExpiriesStoresThemAndLogsNegativeTimes) {
    // Saving does not judge the times. A pair that is already expired is stored as given, and the
    // decision is left to the validity check.
    store(now() - 10, now() - 20);
    EXPECT_NE(m_log.text().find("[INFO] [auth] save tokens event=TOKEN_SAVE_STARTED user_id=u9 "
                                "access_expires_in_s=-10 refresh_expires_in_s=-20"),
              std::string::npos)
        << m_log.text();
    // Reads through the store to see the exact number kept, which the yes or no of the validity
    // check would not show.
    auto read = read_stored_tokens(m_dir.path());
    ASSERT_TRUE(read && *read);
    EXPECT_EQ((*read)->access_token_expiry, now() - 10);
}

TEST_F(TokenValidity, DeletingNothingStillLogsSuccess) {
    // Deleting is repeatable: without a file it still succeeds, and the log tells the two
    // situations apart by file_exists.
    ASSERT_TRUE(token_commands::delete_auth_tokens(m_dir.path()));
    const std::string text = m_log.text();
    EXPECT_NE(text.find("delete tokens event=TOKEN_DELETE_STARTED file_exists=false"),
              std::string::npos)
        << text;
    // The search stops at "path=" because the temporary folder differs from run to run.
    EXPECT_NE(text.find("tokens deleted event=TOKEN_DELETE_SUCCESS path="), std::string::npos)
        << text;
}

}  // namespace
}  // namespace tolvane::auth
