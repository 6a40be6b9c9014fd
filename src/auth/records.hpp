#pragma once
// The account and cloud records that cross the interface: the account
// record, the coarse sign-in status, the "auth-event" payload, the raw answer
// of an authenticated cloud request, the connectivity check and the cloud
// speech input. Keys are camelCase except in `User` and inside the variants
// of `AuthEvent`, which keep snake_case.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>

#include <boost/describe/class.hpp>
#include <boost/describe/enum.hpp>

#include "infra/json/options.hpp"

namespace tolvane::auth {

// The account record shared with the cloud service.
struct User {
    std::string id;
    std::optional<std::string> email;
    std::optional<std::string> name;
    // Set while the account is pending deletion: the purge date, RFC 3339.
    std::optional<std::string> pending_deletion;
};
BOOST_DESCRIBE_STRUCT(User, (), (id, email, name, pending_deletion))

constexpr auto json_record(std::type_identity<User>) {
    return json::record({}, json::field("pending_deletion", json::Flag::SkipIfAbsent));
}

// Coarse account lifecycle, so that a surface can react to a re-sign-in
// requirement without following every event. Written as declared.
enum class AuthStatus {
    // Tokens are present and valid.
    SignedIn,
    // Refresh failed terminally; the user must sign in again.
    ReauthRequired,
    // No tokens, or signed out.
    SignedOut,
};
BOOST_DESCRIBE_ENUM(AuthStatus, SignedIn, ReauthRequired, SignedOut)

// Signed in or registered.
struct UserLoggedIn {
    User user;
};
BOOST_DESCRIBE_STRUCT(UserLoggedIn, (), (user))

struct UserLoggedOut {};
BOOST_DESCRIBE_STRUCT(UserLoggedOut, (), ())

// An existing session restored at start.
struct UserSessionRestored {
    User user;
};
BOOST_DESCRIBE_STRUCT(UserSessionRestored, (), (user))

// The refresh token is too old.
struct UserSessionExpired {};
BOOST_DESCRIBE_STRUCT(UserSessionExpired, (), ())

// The new access token's expiry in Unix seconds.
struct TokenRefreshed {
    std::int64_t expires_at = 0;
};
BOOST_DESCRIBE_STRUCT(TokenRefreshed, (), (expires_at))

struct TokenRefreshFailed {
    std::string error;
};
BOOST_DESCRIBE_STRUCT(TokenRefreshFailed, (), (error))

// An account operation started: the interface shows a busy indicator.
struct AuthLoadingStart {};
BOOST_DESCRIBE_STRUCT(AuthLoadingStart, (), ())

struct AuthLoadingEnd {};
BOOST_DESCRIBE_STRUCT(AuthLoadingEnd, (), ())

struct AuthError {
    std::string error;
};
BOOST_DESCRIBE_STRUCT(AuthError, (), (error))

// Sent alongside the specific variants for listeners that follow this one only.
struct AuthStatusChanged {
    AuthStatus status = AuthStatus::SignedIn;
};
BOOST_DESCRIBE_STRUCT(AuthStatusChanged, (), (status))

// The payload of "auth-event": {"kind": "TokenRefreshed", "data":
// {"expires_at": 1}}; a variant without fields has no "data" member.
struct AuthEvent : std::variant<UserLoggedIn, UserLoggedOut, UserSessionRestored,
                                UserSessionExpired, TokenRefreshed, TokenRefreshFailed,
                                AuthLoadingStart, AuthLoadingEnd, AuthError, AuthStatusChanged> {
    using variant::variant;
};

constexpr auto json_union(std::type_identity<AuthEvent>) {
    return json::adjacent_tag("kind", "data");
}

// The raw answer of an authenticated cloud request.
struct ApiResponse {
    std::uint16_t status = 0;
    std::map<std::string, std::string> headers;
    // Empty when the response had no body.
    std::string body;
};
BOOST_DESCRIBE_STRUCT(ApiResponse, (), (status, headers, body))

// The cloud connectivity check; the address is handed back for display only.
struct ConnectivityResult {
    // True only for a success status.
    bool connected = false;
    std::string message;
    std::string url;
};
BOOST_DESCRIBE_STRUCT(ConnectivityResult, (), (connected, message, url))

// Input of the cloud speech command; the speaker's name labels the stored file.
struct GenerateTtsInput {
    std::string project_id;
    std::string speaker_id;
    std::string text;
    std::optional<std::string> voice;
    std::optional<double> exaggeration;
    std::optional<double> cfg_weight;
    std::optional<double> speed;
};
BOOST_DESCRIBE_STRUCT(GenerateTtsInput, (),
                      (project_id, speaker_id, text, voice, exaggeration, cfg_weight, speed))

constexpr auto json_record(std::type_identity<GenerateTtsInput>) {
    return json::record({.casing = json::Casing::Camel});
}

}  // namespace tolvane::auth
