// From the cloud's answers to the account records: the expiry window, the
// name fallbacks and where the purge date comes from.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "auth/account_conversion.hpp"
#include "infra/clock.hpp"

namespace tolvane::auth {
namespace {

// The tests never move the ManualClock, so expected expiries can be written as fixed offsets from
// this value. It has to equal the clock's start; otherwise the rows at the edge of the window
// would test some other distance.
constexpr std::int64_t NOW = 1'700'000'000;  // ManualClock's start
// 365 days of 86,400 seconds. The table below expects NOW + YEAR to be accepted and one second
// more to be refused under a default AuthConfig, so this has to match the default
// max_expiry_ahead_s.
constexpr std::int64_t YEAR = 31'536'000;

// The 3600 stays the same in every answer while expires_at varies. A row such as at_the_horizon
// therefore shows that the stored expiry follows expires_at and is not computed from the 3600.
CloudAuthResponse answer(std::uint64_t expires_at, std::optional<std::string> name = std::nullopt) {
    return CloudAuthResponse{SecretText("at"),
                             SecretText("rt"),
                             3600,
                             expires_at,
                             CloudUserResponse{"u1", "ann@x.io", std::move(name)},
                             std::nullopt};
}

struct ExpiryCase {
    std::string name;
    std::uint64_t expires_at;
    bool short_expiry;
    std::string expected;  // the stored access expiry, or the error text
};

class AccessExpiry : public ::testing::TestWithParam<ExpiryCase> {};

TEST_P(AccessExpiry, IsAcceptedOnlyInsideTheWindow) {
    ManualClock clock;
    AuthConfig config;
    config.test_short_access_expiry = GetParam().short_expiry;
    auto account = account_from_auth_response(answer(GetParam().expires_at), config, "ann", clock);
    // Folds success and failure into one string so that a row needs a single expected column. A
    // wrongly accepted expiry then shows up as a number where the error text was due.
    const std::string got =
        account ? std::to_string(account->tokens.access_token_expiry) : account.error();
    EXPECT_EQ(got, GetParam().expected);
    if (account) {
        // The refresh expiry counts from the local clock, 7,776,000 seconds or 90 days on. It is
        // the same in every accepted row, whatever access expiry the server sent and also with the
        // short test expiry.
        EXPECT_EQ(account->tokens.refresh_token_expiry, NOW + 7'776'000);
    }
}

// An expiry in milliseconds, (NOW + 3600) * 1000 = 1,700,003,600,000, lies far past the horizon
// when read as seconds. 1ull << 63 is one more than a signed 64-bit integer holds, so it must be
// refused rather than wrap to a negative time. In the last row the short expiry replaces the
// server's value before it can be refused, and NOW + 60 is stored.
INSTANTIATE_TEST_SUITE_P(
    Answers, AccessExpiry,
    ::testing::Values(ExpiryCase{"an_hour", NOW + 3600, false, std::to_string(NOW + 3600)},
                      ExpiryCase{"at_the_horizon", NOW + YEAR, false, std::to_string(NOW + YEAR)},
                      ExpiryCase{"past_the_horizon", NOW + YEAR + 1, false,
                                 "Invalid access token expiry from server"},
                      ExpiryCase{"zero", 0, false, "Invalid access token expiry from server"},
                      ExpiryCase{"milliseconds", (NOW + 3600) * 1000, false,
                                 "Invalid access token expiry from server"},
                      ExpiryCase{"beyond_signed_range", 1ull << 63, false,
                                 "Invalid access token expiry from server"},
                      ExpiryCase{"milliseconds_with_short_expiry", (NOW + 3600) * 1000, true,
                                 std::to_string(NOW + 60)}),
    [](const auto& param_info) { return param_info.param.name; });

TEST(AccountFromAuthResponse, RefusesARefreshLifetimePastTheHorizon) {
    ManualClock clock;
    AuthConfig config;
    // One second over the limit is the smallest lifetime that must fail. The access expiry stays
    // valid at NOW + 3600, so only the refresh check can be the one that refuses.
    config.refresh_token_ttl_s = config.max_expiry_ahead_s + 1;
    auto account = account_from_auth_response(answer(NOW + 3600), config, "ann", clock);
    ASSERT_FALSE(account.has_value());
    EXPECT_EQ(account.error(), "Invalid refresh token expiry");
    // The refresh path applies the same limit but reports it as an ExpiryProblem value instead of
    // a text.
    EXPECT_EQ(tokens_from_refresh_answer(answer(NOW + 3600), config, clock).error(),
              ExpiryProblem::RefreshExpiry);
}

TEST(AccountFromAuthResponse, BuildsThePairAndTheUser) {
    ManualClock clock;
    CloudAuthResponse response = answer(NOW + 3600, "Ann Lee");
    // The two dates differ so that the check on pending_deletion shows which one is taken: the
    // last. The leading false does not suppress it here, unlike the false in MeDeletion further
    // down.
    response.deletion = CloudDeletionInfo{false, "2029-12-01", "2030-01-01"};
    auto account = account_from_auth_response(std::move(response), {}, "ann", clock);
    ASSERT_TRUE(account.has_value()) << account.error();
    EXPECT_EQ(account->tokens.id, "u1");
    EXPECT_EQ(account->tokens.access_token.reveal(), "at");
    EXPECT_EQ(account->tokens.refresh_token.reveal(), "rt");
    EXPECT_EQ(account->user.name, "Ann Lee");
    EXPECT_EQ(account->user.email, "ann@x.io");
    EXPECT_EQ(account->user.pending_deletion, "2030-01-01");
    // Without a name in the answer the caller's third argument is used as it stands. "typed"
    // differs from "ann", the local part of the address, so the two sources cannot be confused.
    auto unnamed = account_from_auth_response(answer(NOW + 3600), {}, "typed", clock);
    EXPECT_EQ(unnamed->user.name, "typed");
    EXPECT_EQ(unnamed->user.pending_deletion, std::nullopt);
}

TEST(LocalPart, IsTheTextBeforeTheFirstAt) {
    EXPECT_EQ(local_part("ann@x.io"), "ann");
    EXPECT_EQ(local_part("a@b@c"), "a");
    EXPECT_EQ(local_part("no-at"), "no-at");
    EXPECT_EQ(local_part("@x.io"), "");
}

struct MeCase {
    std::string name;
    MeResponse response;
    std::optional<std::string> user_name;
    std::optional<std::string> purge_date;
};

class MeConversion : public ::testing::TestWithParam<MeCase> {};

// The name is the server's if given, else the part of the address before the first @, else
// nothing. The purge date is passed on only when the deletion is marked pending; the not_pending
// row carries a date that must be dropped.
TEST_P(MeConversion, FallsBackToTheServersAddressAndConsultsPending) {
    User user = user_from_me_response(GetParam().response);
    EXPECT_EQ(user.id, "u1");
    EXPECT_EQ(user.name, GetParam().user_name);
    EXPECT_EQ(user.pending_deletion, GetParam().purge_date);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, MeConversion,
    ::testing::Values(
        MeCase{"named", {{"u1", "ann@x.io", "Ann"}, std::nullopt}, "Ann", std::nullopt},
        MeCase{"address_fallback",
               {{"u1", "ann@x.io", std::nullopt}, std::nullopt},
               "ann",
               std::nullopt},
        MeCase{"nothing_to_fall_back_on",
               {{"u1", std::nullopt, std::nullopt}, std::nullopt},
               std::nullopt,
               std::nullopt},
        MeCase{"pending", {{"u1", "a@x", "A"}, MeDeletion{true, "2030-01-01"}}, "A", "2030-01-01"},
        MeCase{"not_pending",
               {{"u1", "a@x", "A"}, MeDeletion{false, "2030-01-01"}},
               "A",
               std::nullopt}),
    [](const auto& param_info) { return param_info.param.name; });

}  // namespace
}  // namespace tolvane::auth
