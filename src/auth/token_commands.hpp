#pragma once
// The bodies of the four token commands of the interface, with the clock
// they compare expiries against as a parameter. Each logs its progress
// through auth_log (codes TOKEN_RETRIEVE_*, TOKEN_SAVE_*, TOKEN_DELETE_*,
// TOKEN_VALIDITY_CHECK_*) and hands the store's error text back unchanged.
// Threads: any (the interface runs them on the main thread); blocking file
// work on a few hundred bytes.

#include <filesystem>
#include <optional>

#include "auth/auth_tokens.hpp"
#include "infra/clock.hpp"
#include "infra/result.hpp"

namespace tolvane::auth::token_commands {

// The stored pair, or nullopt when none is stored.
TextResult<std::optional<AuthTokens>> get_auth_tokens(const std::filesystem::path& app_dir,
                                                      const Clock& clock);
// Stores the pair as given, also with expiries in the past.
TextResult<void> save_auth_tokens(const AuthTokens& tokens, const std::filesystem::path& app_dir,
                                  const Clock& clock);
// Success also when nothing was stored.
TextResult<void> delete_auth_tokens(const std::filesystem::path& app_dir);
// True exactly when a pair is stored and its access token expires after now
// (an expiry equal to now has passed); the refresh token plays no part.
TextResult<bool> check_has_valid_tokens(const std::filesystem::path& app_dir, const Clock& clock);

}  // namespace tolvane::auth::token_commands
