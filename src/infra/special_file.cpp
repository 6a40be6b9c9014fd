/*
 * Opens paths for reading but refuses pipes, sockets and devices by kind. The path is checked
 * before the open and the descriptor after it, since the path may come to name something else in
 * between. A refusal holds either the special kind or an IoError, and refusal_error reduces both
 * to an IoError.
 */
#include "infra/special_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <fmt/format.h>

#include <cerrno>

namespace tolvane {
namespace {

std::string_view article_and_name(SpecialFile kind) {
    switch (kind) {
        case SpecialFile::NamedPipe:
            return "a named pipe";
        case SpecialFile::Socket:
            return "a socket";
        case SpecialFile::CharacterDevice:
            return "a character device";
        case SpecialFile::BlockDevice:
            return "a block device";
    }
    return "a special file";
}

std::optional<SpecialFile> special_file_of(const struct stat& info) {
    if (S_ISFIFO(info.st_mode)) return SpecialFile::NamedPipe;
    if (S_ISSOCK(info.st_mode)) return SpecialFile::Socket;
    if (S_ISCHR(info.st_mode)) return SpecialFile::CharacterDevice;
    if (S_ISBLK(info.st_mode)) return SpecialFile::BlockDevice;
    // Regular files and folders end here and so pass.
    return std::nullopt;
}

}  // namespace

std::optional<SpecialFile> special_file_at(const std::filesystem::path& path) {
    struct stat info {};
    // stat follows links, so a link to a pipe counts as a pipe. A failed stat also reads as not
    // special, which leaves the open to report the error.
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return special_file_of(info);
}

std::expected<infra::FileDescriptor, OpenRefusal> open_for_reading(
    const std::filesystem::path& path) {
    if (auto special = special_file_at(path)) return std::unexpected(*special);
    // O_NONBLOCK keeps the open from waiting for a writer if a pipe has appeared since the check,
    // and O_NOCTTY keeps a terminal from becoming the controlling one.
    infra::FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.is_open()) {
        const IoError failed = IoError::from_errno();
        // A socket cannot be opened at all (ENXIO): name it for what it is.
        if (failed.os_code() == ENXIO) {
            if (auto special = special_file_at(path)) return std::unexpected(*special);
        }
        return std::unexpected(failed);
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) return std::unexpected(IoError::from_errno());
    if (auto special = special_file_of(info)) return std::unexpected(*special);
    // O_NONBLOCK changes nothing for the read of a regular file or a folder.
    return file;
}

std::string not_regular_file_text(std::string_view name, SpecialFile kind) {
    return fmt::format("{} is {}, not a regular file", name, article_and_name(kind));
}

IoError refusal_error(const OpenRefusal& refusal, std::string_view name) {
    if (const auto* special = std::get_if<SpecialFile>(&refusal)) {
        return IoError::custom(IoErrorKind::InvalidInput, not_regular_file_text(name, *special));
    }
    // An IoError passes through unchanged, without `name`.
    return std::get<IoError>(refusal);
}

}  // namespace tolvane
