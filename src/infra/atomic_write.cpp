#include "infra/atomic_write.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>
#include <utility>

#include "infra/crypto/random_bytes.hpp"
#include "infra/file_descriptor.hpp"

namespace tolvane {
namespace {

std::unexpected<AppError> os_error() {
    return std::unexpected<AppError>(IoError::from_errno());
}

using infra::FileDescriptor;

constexpr std::string_view SUFFIX_ALPHABET = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t SUFFIX_LENGTH = 12;
constexpr std::string_view TEMPORARY_MARK = ".tmp-";
// The longest file name Linux file systems take, in bytes.
constexpr std::size_t NAME_LIMIT = 255;
constexpr std::size_t STEM_ROOM = NAME_LIMIT - 1 - TEMPORARY_MARK.size() - SUFFIX_LENGTH;
// A UTF-8 character has at most three bytes after its first.
constexpr std::size_t MAX_CONTINUATION_BYTES = 3;

bool is_continuation_byte(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The part of the final name its temporaries carry: all of it when it fits,
// else the longest prefix that does and does not split a UTF-8 character, so
// that the temporary still lists as text.
std::string_view temporary_stem(std::string_view final_name) {
    if (final_name.size() <= STEM_ROOM) return final_name;
    std::size_t cut = STEM_ROOM;
    for (std::size_t back = 0;
         back < MAX_CONTINUATION_BYTES && is_continuation_byte(final_name[cut]); ++back) {
        --cut;
    }
    // Bytes that are no UTF-8 at all are cut where the room ends.
    if (is_continuation_byte(final_name[cut])) cut = STEM_ROOM;
    return final_name.substr(0, cut);
}

std::string temporary_name(std::string_view final_name, std::string_view suffix) {
    const std::string_view stem = temporary_stem(final_name);
    std::string name;
    name.reserve(1 + stem.size() + TEMPORARY_MARK.size() + suffix.size());
    name.append(".").append(stem).append(TEMPORARY_MARK).append(suffix);
    return name;
}

std::string random_suffix() {
    std::string suffix;
    for (unsigned char byte : crypto::random_bytes<SUFFIX_LENGTH>()) {
        suffix.push_back(SUFFIX_ALPHABET[byte % SUFFIX_ALPHABET.size()]);
    }
    return suffix;
}

Result<void> write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return os_error();
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return {};
}

// Creates the temporary sibling of the final file under a fresh name.
Result<std::pair<std::string, FileDescriptor>> create_temporary(int dir_fd,
                                                                std::string_view final_name,
                                                                mode_t mode) {
    for (int attempt = 0;; ++attempt) {
        std::string name = temporary_name(final_name, random_suffix());
        int fd = ::openat(dir_fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) return std::pair{std::move(name), FileDescriptor(fd)};
        if (errno != EEXIST || attempt == 8) return os_error();
    }
}

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

Clock::WallTime modification_time(const struct stat& info) {
    return Clock::WallTime(std::chrono::duration_cast<Clock::WallTime::duration>(
        std::chrono::seconds(info.st_mtim.tv_sec) +
        std::chrono::nanoseconds(info.st_mtim.tv_nsec)));
}

// Age rather than a lock decides: a lock taken after creating the temporary
// leaves a moment in which a fresh temporary looks abandoned, while a writer's
// temporary is always younger than STALE_TEMPORARY_AGE. Should a writer ever
// stall that long, its rename fails and the write reports it; the final file
// is never touched. Best effort: an unreadable folder or entry is passed over.
void remove_stale_temporaries_of(int dir_fd, std::string_view final_name, const Clock& clock) {
    // The listing gets its own descriptor: closing it must leave the writer's open.
    const int listing_fd = ::fcntl(dir_fd, F_DUPFD_CLOEXEC, 0);
    if (listing_fd < 0) return;
    const DirHandle listing(::fdopendir(listing_fd));
    if (!listing) {
        ::close(listing_fd);
        return;
    }
    const std::string prefix = temporary_name(final_name, "");
    const Clock::WallTime now = clock.now();
    while (const dirent* entry = ::readdir(listing.get())) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with(prefix)) continue;
        struct stat info {};
        if (::fstatat(dir_fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (is_stale_temporary(name, info, now, final_name)) {
            ::unlinkat(dir_fd, entry->d_name, 0);
        }
    }
}

bool is_untouched_long_enough(const struct stat& info, Clock::WallTime now) {
    return now - modification_time(info) >= STALE_TEMPORARY_AGE;
}

bool is_abandoned(const struct stat& info, Clock::WallTime now) {
    return S_ISREG(info.st_mode) && is_untouched_long_enough(info, now);
}

}  // namespace

bool is_stale_temporary(std::string_view file_name, const struct stat& info, Clock::WallTime now,
                        std::optional<std::string_view> final_name) {
    if (!is_abandoned(info, now)) return false;
    if (file_name.size() < 1 + TEMPORARY_MARK.size() + SUFFIX_LENGTH || !file_name.starts_with('.'))
        return false;
    const std::string_view suffix = file_name.substr(file_name.size() - SUFFIX_LENGTH);
    if (suffix.find_first_not_of(SUFFIX_ALPHABET) != std::string_view::npos) return false;
    std::string_view rest = file_name.substr(1, file_name.size() - 1 - SUFFIX_LENGTH);
    if (!rest.ends_with(TEMPORARY_MARK)) return false;
    rest.remove_suffix(TEMPORARY_MARK.size());
    // The final name is one whole file name: never empty, "." or "..".
    if (rest.empty() || rest == "." || rest == "..") return false;
    return !final_name || rest == temporary_stem(*final_name);
}

bool is_abandoned_file(const std::filesystem::path& path, Clock::WallTime now) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && is_abandoned(info, now);
}

bool is_abandoned_folder(const std::filesystem::path& path, Clock::WallTime now) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           is_untouched_long_enough(info, now);
}

Result<void> write_file_atomically(const std::filesystem::path& path, std::string_view bytes,
                                   IfExists if_exists, const Clock& clock, FileAccess access) {
    StagedFile staged = TRY(StagedFile::stage(path, bytes, if_exists, access));
    return staged.commit(clock);
}

Result<void> write_file_atomically_from(const std::filesystem::path& path, const FileFill& fill,
                                        IfExists if_exists, const Clock& clock, FileAccess access) {
    StagedFile staged = TRY(StagedFile::stage_from(path, fill, if_exists, access));
    return staged.commit(clock);
}

Result<StagedFile> StagedFile::stage(const std::filesystem::path& path, std::string_view bytes,
                                     IfExists if_exists, FileAccess access) {
    return stage(path, std::span(&bytes, 1), if_exists, access);
}

Result<StagedFile> StagedFile::stage(const std::filesystem::path& path,
                                     std::span<const std::string_view> stretches,
                                     IfExists if_exists, FileAccess access) {
    const auto fill = [stretches](int fd) -> Result<void> {
        for (const std::string_view stretch : stretches) TRY(write_all(fd, stretch));
        return {};
    };
    return stage_from(path, fill, if_exists, access);
}

Result<StagedFile> StagedFile::stage_from(const std::filesystem::path& path, const FileFill& fill,
                                          IfExists if_exists, FileAccess access) {
    std::string name = path.filename().string();
    if (name.empty() || name == "." || name == "..") {
        return std::unexpected(
            IoError::custom(IoErrorKind::InvalidInput, "path does not name a file"));
    }
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    int raw_dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (raw_dir < 0) return os_error();
    FileDescriptor dir(raw_dir);

    const bool owner_only = access == FileAccess::OwnerOnly;
    auto [temporary, file] = TRY(create_temporary(dir.get(), name, owner_only ? 0600 : 0666));
    const int dir_fd = dir.get();
    // Owns the temporary from here on, so every failure below removes it.
    StagedFile staged(std::move(dir), std::move(name), std::move(temporary), if_exists);

    if (owner_only) {
        // The umask can only take bits away; this states the bits exactly.
        if (::fchmod(file.get(), 0600) != 0) return os_error();
    } else {
        // The temporary was created 0666 less the umask; a replaced file keeps its own bits.
        struct stat existing {};
        if (if_exists == IfExists::Replace &&
            ::fstatat(dir_fd, staged.m_name.c_str(), &existing, 0) == 0 &&
            S_ISREG(existing.st_mode)) {
            if (::fchmod(file.get(), existing.st_mode & 07777) != 0) return os_error();
        }
    }

    TRY(fill(file.get()));
    if (::fsync(file.get()) != 0) return os_error();
    // A failing close is a delayed write error; an interrupted one has still closed.
    if (file.close() != 0 && errno != EINTR) return os_error();
    return staged;
}

StagedFile::StagedFile(FileDescriptor folder, std::string name, std::string temporary,
                       IfExists if_exists)
    : m_folder(std::move(folder)),
      m_name(std::move(name)),
      m_temporary(std::move(temporary)),
      m_if_exists(if_exists) {}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : m_folder(std::move(other.m_folder)),
      m_name(std::move(other.m_name)),
      m_temporary(std::exchange(other.m_temporary, {})),
      m_if_exists(other.m_if_exists) {}

StagedFile::~StagedFile() {
    if (!m_temporary.empty()) ::unlinkat(m_folder.get(), m_temporary.c_str(), 0);
}

Result<StagedFile::Undo> StagedFile::commit_undoably(const Clock& clock) {
    const int dir = m_folder.get();
    const int undo_fd = ::fcntl(dir, F_DUPFD_CLOEXEC, 0);
    if (undo_fd < 0) return os_error();
    FileDescriptor undo_folder(undo_fd);

    // Before the second name exists: that name is a temporary's, and the file
    // it names is as old as the replaced one.
    remove_stale_temporaries_of(dir, m_name, clock);
    // A second name for the file about to be replaced, so that it survives the rename.
    std::optional<std::string> kept;
    bool can_restore = true;
    for (int attempt = 0;; ++attempt) {
        std::string name = temporary_name(m_name, random_suffix());
        if (::linkat(dir, m_name.c_str(), dir, name.c_str(), 0) == 0) {
            kept = std::move(name);
            break;
        }
        if (errno == ENOENT) break;
        if (errno != EEXIST || attempt == 8) {
            can_restore = false;
            break;
        }
    }
    if (auto committed = rename_into_place(); !committed) {
        if (kept) ::unlinkat(dir, kept->c_str(), 0);
        return std::unexpected(std::move(committed).error());
    }
    return Undo(std::move(undo_folder), m_name, std::move(kept), can_restore);
}

StagedFile::Undo::Undo(FileDescriptor folder, std::string name, std::optional<std::string> kept,
                       bool can_restore)
    : m_folder(std::move(folder)),
      m_name(std::move(name)),
      m_kept(std::move(kept)),
      m_can_restore(can_restore) {}

StagedFile::Undo::Undo(Undo&& other) noexcept
    : m_folder(std::move(other.m_folder)),
      m_name(std::move(other.m_name)),
      m_kept(std::exchange(other.m_kept, std::nullopt)),
      m_can_restore(std::exchange(other.m_can_restore, false)) {}

StagedFile::Undo::~Undo() {
    if (m_kept) ::unlinkat(m_folder.get(), m_kept->c_str(), 0);
}

Result<void> StagedFile::Undo::restore() {
    if (!m_can_restore) {
        return std::unexpected(
            IoError::custom(IoErrorKind::Unsupported, "the replaced file was not kept"));
    }
    const int dir = m_folder.get();
    m_can_restore = false;
    if (m_kept) {
        if (::renameat(dir, m_kept->c_str(), dir, m_name.c_str()) != 0) return os_error();
        m_kept.reset();
    } else if (::unlinkat(dir, m_name.c_str(), 0) != 0) {
        return os_error();
    }
    if (::fsync(dir) != 0) return os_error();
    return {};
}

Result<void> StagedFile::commit(const Clock& clock) {
    TRY(rename_into_place());
    remove_stale_temporaries_of(m_folder.get(), m_name, clock);
    return {};
}

Result<void> StagedFile::rename_into_place() {
    const int dir = m_folder.get();
    if (m_if_exists == IfExists::Replace) {
        if (::renameat(dir, m_temporary.c_str(), dir, m_name.c_str()) != 0) return os_error();
    } else if (::renameat2(dir, m_temporary.c_str(), dir, m_name.c_str(), RENAME_NOREPLACE) != 0) {
        return os_error();
    }
    m_temporary.clear();
    if (::fsync(dir) != 0) return os_error();
    return {};
}

Result<void> rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        return os_error();
    }
    return {};
}

}  // namespace tolvane
