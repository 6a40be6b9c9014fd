#pragma once
// The account's one shared state, created at set-up and registered as
// managed state: the configuration, the HTTP client for account and API
// requests, and the locks and flags that keep sign-in, registration,
// sign-out, session restore and the token refresh from stepping on each
// other. Never replaced; lives until the process ends.
//
// Threads: any. The flags and values are Locked (held for a read or a
// replacement only); refresh_lock is held for a whole refresh, across its
// requests, and operation_lock for a whole sign-in or registration (taken
// with try_lock: a second one is refused, not queued). Both are taken on the
// blocking pool, never on the main thread. refresh_loop_running is the
// background refresh's once-per-process guard (refresh_loop.hpp).

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "auth/locked.hpp"
#include "auth/records.hpp"
#include "infra/cancellation_token.hpp"
#include "infra/http/http_client.hpp"

namespace tolvane::auth {

struct AuthConfig {
    // The cloud service's base address without a trailing slash; cloud paths
    // are appended to it. Empty while no address is configured.
    std::string api_base_url;
    // Stored refresh-token expiry: now plus this.
    std::uint64_t refresh_token_ttl_s = 7'776'000;
    // An expiry is accepted only when at least 1 and at most now plus this.
    std::uint64_t max_expiry_ahead_s = 31'536'000;
    // The background refresh runs this long before the access token expires.
    std::uint64_t refresh_lead_s = 60;
    // GET and DELETE of the API client, and the current-user request.
    std::uint64_t request_timeout_ms = 15'000;
    // Sign-in, registration, sign-out and refresh, and POST, PUT, PATCH of the API client.
    std::uint64_t long_timeout_ms = 60'000;
    // When true, a received access token counts as expiring 60 s after receipt.
    bool test_short_access_expiry = false;
};

// The configuration with the system's values and the given base address
// (trailing slashes dropped; nullopt or blank: not configured).
AuthConfig make_auth_config(const std::optional<std::string>& api_base_url);

// The environment variable that names the cloud service's base address.
inline constexpr const char* API_BASE_URL_VARIABLE = "TOLVANE_API_BASE_URL";

struct AuthState {
    explicit AuthState(AuthConfig auth_config) : config(std::move(auth_config)) {}

    const AuthConfig config;
    const http::HttpClient http_client;
    Locked<std::optional<User>> current_user;
    Locked<bool> initialized{false};
    Locked<bool> initializing{false};
    Locked<bool> logout_in_progress{false};
    std::mutex refresh_lock;
    std::mutex operation_lock;
    Locked<std::optional<std::string>> last_sent_refresh_token;
    Locked<AuthStatus> status{AuthStatus::SignedOut};
    // There is one AuthState per process, so this is the process's one guard.
    std::atomic<bool> refresh_loop_running{false};
    // The running loop's token; sign-out takes it out and cancels it.
    Locked<std::optional<CancellationToken>> refresh_loop_cancel;
};

}  // namespace tolvane::auth
