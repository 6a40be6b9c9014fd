/*
 * Opens a file in one of two ways, or takes an open descriptor, and reads it through one shared
 * loop in pieces of up to 64 KiB. The limit is held against the bytes really read, before each
 * piece is added, so the string never grows past it.
 */
#include "infra/file_bytes.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>

#include "infra/file_descriptor.hpp"
#include "infra/special_file.hpp"

namespace tolvane {

std::expected<std::string, IoError> read_fd_bytes(int fd, std::size_t limit) {
    std::string bytes;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        // Only saves regrowing: the loop still reads to the end whatever the size said, and a huge
        // file reserves no more than the limit.
        bytes.reserve(std::min(static_cast<std::size_t>(info.st_size), limit));
    }
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(IoError::from_errno());
        }
        if (got == 0) break;
        // The subtraction cannot wrap, as bytes never exceeds limit. With a limit of 10 and 8
        // bytes held, a piece of 2 is kept and one of 3 refused.
        if (static_cast<std::size_t>(got) > limit - bytes.size()) {
            return std::unexpected(IoError::custom(
                IoErrorKind::FileTooLarge, fmt::format("file is larger than {} bytes", limit)));
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;
}

std::expected<std::string, IoError> read_file_bytes(const std::filesystem::path& path,
                                                    std::size_t limit) {
    const infra::FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.is_open()) return std::unexpected(IoError::from_errno());
    return read_fd_bytes(file.get(), limit);
}

std::expected<std::string, IoError> read_regular_file_bytes(const std::filesystem::path& path,
                                                            std::size_t limit) {
    auto file = open_for_reading(path);
    if (!file) return std::unexpected(refusal_error(file.error(), path.native()));
    return read_fd_bytes(file->get(), limit);
}

}  // namespace tolvane
