// The account state as set-up creates it and the cloud address setting.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "auth/auth_state.hpp"

namespace tolvane::auth {
namespace {

struct AddressCase {
    std::optional<std::string> given;
    std::string base;
};

class CloudAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(CloudAddress, IsTakenWithoutTrailingSlashes) {
    EXPECT_EQ(make_auth_config(GetParam().given).api_base_url, GetParam().base);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, CloudAddress,
    ::testing::Values(AddressCase{std::nullopt, ""}, AddressCase{"", ""},
                      AddressCase{"https://cloud.example", "https://cloud.example"},
                      AddressCase{"http://127.0.0.1:8443//", "http://127.0.0.1:8443"}));

TEST(AuthStateAtStart, IsSignedOutWithEveryFlagDown) {
    AuthState state(make_auth_config("https://cloud.example"));
    EXPECT_EQ(state.status.get(), AuthStatus::SignedOut);
    EXPECT_FALSE(state.current_user.get());
    EXPECT_FALSE(state.initialized.get());
    EXPECT_FALSE(state.initializing.get());
    EXPECT_FALSE(state.logout_in_progress.get());
    EXPECT_FALSE(state.last_sent_refresh_token.get());
    EXPECT_EQ(state.config.refresh_token_ttl_s, 7'776'000u);
    EXPECT_LT(state.config.refresh_token_ttl_s, state.config.max_expiry_ahead_s);
    EXPECT_EQ(state.config.long_timeout_ms, 60'000u);
    EXPECT_FALSE(state.config.test_short_access_expiry);
}

}  // namespace
}  // namespace tolvane::auth
