#include "auth/known_user.hpp"

#include <string>
#include <system_error>

#include "auth/auth_log.hpp"
#include "auth/private_dir.hpp"
#include "infra/atomic_write.hpp"
#include "infra/clock.hpp"
#include "infra/file_bytes.hpp"
#include "infra/json/codec.hpp"

namespace tolvane::auth {
namespace {

// A name and an e-mail; this only keeps a stray huge file from filling memory.
constexpr std::size_t KNOWN_USER_READ_LIMIT = std::size_t{64} << 10;

void report(const std::string& what) {
    auth_log("WARN", "KNOWN_USER_FAILED", what);
}

}  // namespace

void remember_user(const std::filesystem::path& app_dir, const User& user) {
    User kept = user;
    kept.pending_deletion.reset();
    if (auto made = ensure_private_dir(app_dir); !made) {
        report("create directory: " + made.error().message());
        return;
    }
    auto written = write_file_atomically(app_dir / KNOWN_USER_FILE_NAME, json::to_text(kept),
                                         IfExists::Replace, system_clock(), FileAccess::OwnerOnly);
    if (!written) report("write: " + written.error().display());
}

std::optional<User> recall_user(const std::filesystem::path& app_dir, std::string_view id) {
    auto file = read_file_bytes(app_dir / KNOWN_USER_FILE_NAME, KNOWN_USER_READ_LIMIT);
    if (!file) return std::nullopt;
    auto user = json::from_text<User>(*file);
    if (!user || user->id != id) return std::nullopt;
    return std::move(*user);
}

void forget_user(const std::filesystem::path& app_dir) {
    std::error_code error;
    std::filesystem::remove(app_dir / KNOWN_USER_FILE_NAME, error);
    if (error) report("delete: " + IoError::from_error_code(error).message());
}

}  // namespace tolvane::auth
