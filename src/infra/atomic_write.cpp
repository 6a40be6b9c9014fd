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

std::string temporary_name(std::string_view final_name, std::string_view suffix) {
    std::string name;
    name.reserve(1 + final_name.size() + TEMPORARY_MARK.size() + suffix.size());
    name.append(".").append(final_name).append(TEMPORARY_MARK).append(suffix);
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

// The temporary sibling of the final file; removed again unless committed.
class TemporaryFile {
public:
    static Result<TemporaryFile> create(int dir_fd, const std::string& final_name, mode_t mode) {
        for (int attempt = 0;; ++attempt) {
            std::string name = temporary_name(final_name, random_suffix());
            int fd = ::openat(dir_fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (fd >= 0) return TemporaryFile(dir_fd, std::move(name), FileDescriptor(fd));
            if (errno != EEXIST || attempt == 8) return os_error();
        }
    }
    TemporaryFile(TemporaryFile&& other) noexcept
        : m_dir_fd(other.m_dir_fd),
          m_name(std::move(other.m_name)),
          m_file(std::move(other.m_file)),
          m_committed(std::exchange(other.m_committed, true)) {}
    TemporaryFile& operator=(TemporaryFile&&) = delete;
    ~TemporaryFile() {
        if (!m_committed) ::unlinkat(m_dir_fd, m_name.c_str(), 0);
    }

    FileDescriptor& file() { return m_file; }
    const std::string& name() const { return m_name; }
    void commit() { m_committed = true; }

private:
    TemporaryFile(int dir_fd, std::string name, FileDescriptor file)
        : m_dir_fd(dir_fd), m_name(std::move(name)), m_file(std::move(file)) {}

    int m_dir_fd;
    std::string m_name;
    FileDescriptor m_file;
    bool m_committed = false;
};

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

}  // namespace

bool is_stale_temporary(std::string_view file_name, const struct stat& info, Clock::WallTime now,
                        std::optional<std::string_view> final_name) {
    if (!S_ISREG(info.st_mode) || now - modification_time(info) < STALE_TEMPORARY_AGE) return false;
    if (file_name.size() < 1 + TEMPORARY_MARK.size() + SUFFIX_LENGTH || !file_name.starts_with('.'))
        return false;
    const std::string_view suffix = file_name.substr(file_name.size() - SUFFIX_LENGTH);
    if (suffix.find_first_not_of(SUFFIX_ALPHABET) != std::string_view::npos) return false;
    std::string_view rest = file_name.substr(1, file_name.size() - 1 - SUFFIX_LENGTH);
    if (!rest.ends_with(TEMPORARY_MARK)) return false;
    rest.remove_suffix(TEMPORARY_MARK.size());
    // The final name is one whole file name: never empty, "." or "..".
    if (rest.empty() || rest == "." || rest == "..") return false;
    return !final_name || rest == *final_name;
}

Result<void> write_file_atomically(const std::filesystem::path& path, std::string_view bytes,
                                   IfExists if_exists, const Clock& clock, FileAccess access) {
    return write_file_atomically_from(
        path, [bytes](int fd) { return write_all(fd, bytes); }, if_exists, clock, access);
}

Result<void> write_file_atomically_from(const std::filesystem::path& path, const FileFill& fill,
                                        IfExists if_exists, const Clock& clock, FileAccess access) {
    const std::string name = path.filename().string();
    if (name.empty() || name == "." || name == "..") {
        return std::unexpected(
            IoError::custom(IoErrorKind::InvalidInput, "path does not name a file"));
    }
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    int raw_dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (raw_dir < 0) return os_error();
    FileDescriptor dir(raw_dir);

    const bool owner_only = access == FileAccess::OwnerOnly;
    TemporaryFile temporary = TRY(TemporaryFile::create(dir.get(), name, owner_only ? 0600 : 0666));
    FileDescriptor& file = temporary.file();

    if (owner_only) {
        // The umask can only take bits away; this states the bits exactly.
        if (::fchmod(file.get(), 0600) != 0) return os_error();
    } else {
        // The temporary was created 0666 less the umask; a replaced file keeps its own bits.
        struct stat existing {};
        if (if_exists == IfExists::Replace &&
            ::fstatat(dir.get(), name.c_str(), &existing, 0) == 0 && S_ISREG(existing.st_mode)) {
            if (::fchmod(file.get(), existing.st_mode & 07777) != 0) return os_error();
        }
    }

    TRY(fill(file.get()));
    if (::fsync(file.get()) != 0) return os_error();
    // A failing close is a delayed write error; an interrupted one has still closed.
    if (file.close() != 0 && errno != EINTR) return os_error();

    if (if_exists == IfExists::Replace) {
        if (::renameat(dir.get(), temporary.name().c_str(), dir.get(), name.c_str()) != 0) {
            return os_error();
        }
    } else if (::renameat2(dir.get(), temporary.name().c_str(), dir.get(), name.c_str(),
                           RENAME_NOREPLACE) != 0) {
        return os_error();
    }
    temporary.commit();

    if (::fsync(dir.get()) != 0) return os_error();
    remove_stale_temporaries_of(dir.get(), name, clock);
    return {};
}

Result<void> rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        return os_error();
    }
    return {};
}

}  // namespace tolvane
