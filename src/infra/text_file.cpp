#include "infra/text_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "infra/special_file.hpp"
#include "infra/utf8.hpp"

namespace tolvane {

std::expected<std::string, IoError> read_text_fd(int fd) {
    std::string bytes;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        bytes.reserve(static_cast<std::size_t>(info.st_size));
    }
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(IoError::from_errno());
        }
        if (got == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    if (!utf8::is_valid(bytes)) {
        return std::unexpected(
            IoError::custom(IoErrorKind::InvalidData, "stream did not contain valid UTF-8"));
    }
    return bytes;
}

std::expected<std::string, IoError> read_text_file(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::unexpected(IoError::from_errno());
    auto text = read_text_fd(fd);
    ::close(fd);
    return text;
}

std::expected<std::string, IoError> read_regular_text_file(const std::filesystem::path& path) {
    auto file = open_for_reading(path);
    if (!file) return std::unexpected(refusal_error(file.error(), path.native()));
    return read_text_fd(file->get());
}

}  // namespace tolvane
