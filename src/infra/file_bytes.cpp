#include "infra/file_bytes.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>

namespace tolvane {

std::expected<std::string, IoError> read_file_bytes(const std::filesystem::path& path,
                                                    std::size_t limit) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::unexpected(IoError::from_errno());
    std::string bytes;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        bytes.reserve(std::min(static_cast<std::size_t>(info.st_size), limit));
    }
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            const IoError error = IoError::from_errno();
            ::close(fd);
            return std::unexpected(error);
        }
        if (got == 0) break;
        if (static_cast<std::size_t>(got) > limit - bytes.size()) {
            ::close(fd);
            return std::unexpected(IoError::custom(
                IoErrorKind::FileTooLarge, fmt::format("file is larger than {} bytes", limit)));
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return bytes;
}

}  // namespace tolvane
