#include "auth/token_commands.hpp"

#include <system_error>

#include "auth/auth_log.hpp"
#include "auth/token_store.hpp"
#include "auth/unix_time.hpp"
#include "infra/path_scrub.hpp"

namespace tolvane::auth::token_commands {
namespace {

namespace fs = std::filesystem;

bool token_file_exists(const fs::path& app_dir) {
    std::error_code error;
    return fs::exists(app_dir / TOKEN_FILE_NAME, error);
}

std::string token_file_log_path(const fs::path& app_dir) {
    return infra::telemetry::scrub_path(app_dir / TOKEN_FILE_NAME);
}

}  // namespace

TextResult<std::optional<AuthTokens>> get_auth_tokens(const fs::path& app_dir, const Clock& clock) {
    auth_log("INFO", "TOKEN_RETRIEVE_STARTED", "retrieve tokens",
             log::Field("file_exists", token_file_exists(app_dir)));
    auto stored = read_stored_tokens(app_dir);
    if (!stored) {
        auth_log("ERROR", "TOKEN_RETRIEVE_FAILED", "token retrieve failed",
                 log::Field("error", stored.error()));
        return stored;
    }
    if (!*stored) {
        auth_log("INFO", "TOKEN_RETRIEVE_NONE", "no tokens stored");
        return stored;
    }
    const AuthTokens& tokens = **stored;
    const std::int64_t now = now_unix_secs(clock);
    auth_log("INFO", "TOKEN_RETRIEVE_SUCCESS", "tokens retrieved", log::Field("user_id", tokens.id),
             log::Field("access_expires_in_s", tokens.access_token_expiry - now),
             log::Field("refresh_expires_in_s", tokens.refresh_token_expiry - now));
    return stored;
}

TextResult<void> save_auth_tokens(const AuthTokens& tokens, const fs::path& app_dir,
                                  const Clock& clock) {
    const std::int64_t now = now_unix_secs(clock);
    auth_log("INFO", "TOKEN_SAVE_STARTED", "save tokens", log::Field("user_id", tokens.id),
             log::Field("access_expires_in_s", tokens.access_token_expiry - now),
             log::Field("refresh_expires_in_s", tokens.refresh_token_expiry - now));
    auto written = write_stored_tokens(tokens, app_dir);
    if (!written) {
        auth_log("ERROR", "TOKEN_SAVE_FAILED", "token save failed",
                 log::Field("user_id", tokens.id), log::Field("error", written.error()));
        return written;
    }
    auth_log("INFO", "TOKEN_SAVE_SUCCESS", "tokens saved", log::Field("user_id", tokens.id),
             log::Field("path", token_file_log_path(app_dir)));
    return {};
}

TextResult<void> delete_auth_tokens(const fs::path& app_dir) {
    auth_log("INFO", "TOKEN_DELETE_STARTED", "delete tokens",
             log::Field("file_exists", token_file_exists(app_dir)));
    auto removed = remove_stored_tokens(app_dir);
    if (!removed) {
        auth_log("ERROR", "TOKEN_DELETE_FAILED", "token delete failed",
                 log::Field("error", removed.error()));
        return removed;
    }
    auth_log("INFO", "TOKEN_DELETE_SUCCESS", "tokens deleted",
             log::Field("path", token_file_log_path(app_dir)));
    return {};
}

TextResult<bool> check_has_valid_tokens(const fs::path& app_dir, const Clock& clock) {
    auth_log("INFO", "TOKEN_VALIDITY_CHECK_STARTED", "check token validity");
    const auto stored = TRY(read_stored_tokens(app_dir));
    if (!stored) {
        auth_log("INFO", "TOKEN_VALIDITY_CHECK_NONE", "no tokens stored");
        return false;
    }
    const std::int64_t now = now_unix_secs(clock);
    const std::int64_t refresh_in = stored->refresh_token_expiry - now;
    if (stored->access_token_expiry > now) {
        auth_log("INFO", "TOKEN_VALIDITY_CHECK_VALID", "tokens valid",
                 log::Field("user_id", stored->id),
                 log::Field("access_expires_in_s", stored->access_token_expiry - now),
                 log::Field("refresh_expires_in_s", refresh_in));
        return true;
    }
    auth_log("WARN", "TOKEN_VALIDITY_CHECK_EXPIRED", "access token expired",
             log::Field("user_id", stored->id),
             log::Field("access_expired_ago_s", now - stored->access_token_expiry),
             log::Field("refresh_expires_in_s", refresh_in));
    return false;
}

}  // namespace tolvane::auth::token_commands
