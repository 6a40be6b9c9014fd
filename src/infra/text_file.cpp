/*
 * Reads a whole file into a string and checks it as UTF-8; both path readers end in read_text_fd
 * and differ in how they open the file.
 */
#include "infra/text_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include "infra/file_bytes.hpp"
#include "infra/special_file.hpp"
#include "infra/utf8.hpp"

namespace tolvane {

std::expected<std::string, IoError> read_text_fd(int fd) {
    auto bytes = read_fd_bytes(fd);
    if (!bytes) return bytes;
    if (!utf8::is_valid(*bytes)) {
        return std::unexpected(
            IoError::custom(IoErrorKind::InvalidData, "stream did not contain valid UTF-8"));
    }
    return bytes;
}

std::expected<std::string, IoError> read_text_file(const std::filesystem::path& path) {
    // O_CLOEXEC keeps the descriptor from leaking into programs this process executes.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::unexpected(IoError::from_errno());
    // Held in a local, so that the descriptor is closed after success and failure alike.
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
