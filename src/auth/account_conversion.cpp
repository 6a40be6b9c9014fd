/*
 * Checks the expiries in a cloud answer and moves its parts into the token pair and user records.
 * Sign-in and refresh answers share one check, and differ in how a refusal comes out: as a text
 * for sign-in, as the enum for refresh. The current-user answer becomes a User without any expiry
 * check.
 */
#include "auth/account_conversion.hpp"

#include <cstdint>
#include <utility>

#include "auth/unix_time.hpp"

namespace tolvane::auth {
namespace {

constexpr std::int64_t SHORT_ACCESS_LIFETIME_S = 60;

// Both ends are included: with now at 1000 and a horizon of 500, expiries 1 and 1500 pass while 0
// and 1501 are refused.
bool within_horizon(std::int64_t expiry, const AuthConfig& config, const Clock& clock) {
    return expiry >= 1 &&
           expiry <= now_unix_secs(clock) + static_cast<std::int64_t>(config.max_expiry_ahead_s);
}

std::expected<AuthTokens, ExpiryProblem> checked_tokens(CloudAuthResponse& response,
                                                        const AuthConfig& config,
                                                        const Clock& clock) {
    // An answer beyond the signed range wraps below 1 and is refused with the rest.
    const std::int64_t access_expiry = config.test_short_access_expiry
                                           ? now_unix_secs(clock) + SHORT_ACCESS_LIFETIME_S
                                           : static_cast<std::int64_t>(response.expires_at);
    if (!within_horizon(access_expiry, config, clock)) {
        return std::unexpected(ExpiryProblem::AccessExpiry);
    }
    // Computed here and not taken from the answer, so it is refused when the configured lifetime
    // is longer than the configured horizon.
    const std::int64_t refresh_expiry =
        now_unix_secs(clock) + static_cast<std::int64_t>(config.refresh_token_ttl_s);
    if (!within_horizon(refresh_expiry, config, clock)) {
        return std::unexpected(ExpiryProblem::RefreshExpiry);
    }
    // The id is copied because account_from_auth_response still needs it for the User; the two
    // tokens are moved out of the answer.
    return AuthTokens{
        .id = response.user.id,
        .access_token = std::move(response.access_token),
        .access_token_expiry = access_expiry,
        .refresh_token = std::move(response.refresh_token),
        .refresh_token_expiry = refresh_expiry,
    };
}

}  // namespace

std::string_view local_part(std::string_view email) {
    // Without an "@" find returns npos and substr yields the whole text. The result is a view into
    // the argument and must not outlive it.
    return email.substr(0, email.find('@'));
}

TextResult<SignedInAccount> account_from_auth_response(CloudAuthResponse response,
                                                       const AuthConfig& config,
                                                       std::string_view fallback_name,
                                                       const Clock& clock) {
    // Has to come before the User is built, which moves the id out of the same answer.
    auto tokens = checked_tokens(response, config, clock);
    if (!tokens) {
        return std::unexpected(tokens.error() == ExpiryProblem::AccessExpiry
                                   ? "Invalid access token expiry from server"
                                   : "Invalid refresh token expiry");
    }
    User user{
        .id = std::move(response.user.id),
        .email = std::move(response.user.email),
        .name = response.user.name ? std::move(response.user.name)
                                   : std::optional<std::string>(fallback_name),
        .pending_deletion =
            response.deletion ? std::move(response.deletion->purge_after) : std::nullopt,
    };
    return SignedInAccount{std::move(*tokens), std::move(user)};
}

std::expected<AuthTokens, ExpiryProblem> tokens_from_refresh_answer(CloudAuthResponse response,
                                                                    const AuthConfig& config,
                                                                    const Clock& clock) {
    return checked_tokens(response, config, clock);
}

User user_from_me_response(const MeResponse& response) {
    std::optional<std::string> name = response.user.name;
    // With neither a name nor an e-mail in the answer the name stays empty.
    if (!name && response.user.email) name = std::string(local_part(*response.user.email));
    std::optional<std::string> purge_date;
    if (response.deletion && response.deletion->pending)
        purge_date = response.deletion->purge_after;
    return User{response.user.id, response.user.email, std::move(name), std::move(purge_date)};
}

}  // namespace tolvane::auth
