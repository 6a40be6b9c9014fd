#include "auth/private_dir.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

namespace tolvane::auth {

std::expected<void, IoError> ensure_private_dir(const std::filesystem::path& dir) {
    std::error_code error;
    if (dir.has_parent_path()) {
        std::filesystem::create_directories(dir.parent_path(), error);
        if (error) return std::unexpected(IoError::from_error_code(error));
    }
    // mkdir applies the umask, which can only take bits from 0700.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        return std::unexpected(IoError::from_errno());
    }
    return {};
}

bool metadata_readable(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

}  // namespace tolvane::auth
