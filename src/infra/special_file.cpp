#include "infra/special_file.hpp"

#include <sys/stat.h>

#include <fmt/format.h>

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

}  // namespace

std::optional<SpecialFile> special_file_at(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    if (S_ISFIFO(info.st_mode)) return SpecialFile::NamedPipe;
    if (S_ISSOCK(info.st_mode)) return SpecialFile::Socket;
    if (S_ISCHR(info.st_mode)) return SpecialFile::CharacterDevice;
    if (S_ISBLK(info.st_mode)) return SpecialFile::BlockDevice;
    return std::nullopt;
}

std::string not_regular_file_text(std::string_view name, SpecialFile kind) {
    return fmt::format("{} is {}, not a regular file", name, article_and_name(kind));
}

}  // namespace tolvane
