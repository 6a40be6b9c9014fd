/*
 * Clears away work folders and part files that ended exports left in the temporary folder. A
 * folder must pass the name test, be a real directory and yield its lock before anything is
 * deleted. The part file may lie anywhere on disk, so the note's path is followed only after its
 * own checks on name and type.
 */
#include "export/export_leftovers.hpp"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "infra/file_bytes.hpp"
#include "infra/remove_tree.hpp"

namespace tolvane::export_ {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t UUID_LENGTH = 36;

// The 36-character hyphenated lowercase form uuid_v4 writes.
bool is_uuid(std::string_view text) {
    if (text.size() != UUID_LENGTH) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The hyphens close the groups of 8, 4, 4 and 4 digits, at 8, 13, 18 and 23; uppercase
        // digits are refused.
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        const char c = text[i];
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
        if (hyphen ? c != '-' : !hex) return false;
    }
    return true;
}

bool is_work_folder_name(std::string_view name) {
    return std::ranges::any_of(std::array{ExportKind::Video, ExportKind::Audio}, [&](auto kind) {
        const std::string_view prefix = work_folder_prefix(kind);
        // The UUID must be all that follows the prefix, so a name with anything after it does not
        // match.
        return name.starts_with(prefix) && is_uuid(name.substr(prefix.size()));
    });
}

bool is_part_file_name(std::string_view name) {
    constexpr std::string_view VIDEO_SUFFIX = ".part.mp4";
    // The suffix has 9 characters, so a name needs more than 9 + 36 + 1 = 46: at least one
    // character of the output's name must come before the dot and the UUID. This bound also keeps
    // the index arithmetic below from going under zero.
    if (name.ends_with(VIDEO_SUFFIX) && name.size() > VIDEO_SUFFIX.size() + UUID_LENGTH + 1) {
        const std::string_view stem = name.substr(0, name.size() - VIDEO_SUFFIX.size());
        if (is_uuid(stem.substr(stem.size() - UUID_LENGTH)) &&
            stem[stem.size() - UUID_LENGTH - 1] == '.') {
            return true;
        }
    }
    constexpr std::string_view AUDIO_MARK = ".part-";
    const std::size_t tail = AUDIO_MARK.size() + UUID_LENGTH;
    // The tail is 6 + 36 = 42 characters, so the shortest match has 44: the leading dot, one
    // character of a name and the tail. The size test must come before the substr calls, whose
    // start would otherwise wrap around.
    return name.starts_with('.') && name.size() > tail + 1 &&
           name.substr(name.size() - tail, AUDIO_MARK.size()) == AUDIO_MARK &&
           is_uuid(name.substr(name.size() - UUID_LENGTH));
}

// The part file the folder's note names, when it may be removed.
std::optional<fs::path> noted_part_file(const fs::path& folder) {
    const auto note = read_file_bytes(folder / PART_FILE_NOTE, PATH_MAX);
    if (!note) return std::nullopt;
    const fs::path part(*note);
    std::error_code error;
    // A relative path would depend on the current directory, so it is refused. symlink_status does
    // not follow links, so a link bearing a part file's name is left alone.
    if (!part.is_absolute() || !is_part_file_name(part.filename().string()) ||
        !fs::is_regular_file(fs::symlink_status(part, error))) {
        return std::nullopt;
    }
    return part;
}

}  // namespace

SweptLeftovers sweep_export_leftovers(const fs::path& temporary_folder) {
    SweptLeftovers swept;
    std::error_code error;
    fs::directory_iterator entries(temporary_folder, error);
    if (error) return swept;
    for (const fs::directory_entry& entry : entries) {
        if (!is_work_folder_name(entry.path().filename().string())) continue;
        if (!fs::is_directory(entry.symlink_status(error))) continue;
        // Held while the folder goes, so that no other start-up sweeps it at the same time.
        const infra::FileDescriptor lock(
            ::open(entry.path().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        // LOCK_NB makes a folder whose lock is held elsewhere be skipped at once instead of
        // stalling the sweep.
        if (!lock.is_open() || ::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) continue;
        // The note lies inside the work folder, so it must be read before the folder is removed.
        if (const auto part = noted_part_file(entry.path())) {
            if (fs::remove(*part, error)) ++swept.part_files;
        }
        // A true result from remove_tree means failure, so only folders that are really gone are
        // counted.
        if (!remove_tree(entry.path())) ++swept.work_folders;
    }
    return swept;
}

}  // namespace tolvane::export_
