#include "infra/atomic_write.hpp"

#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

namespace tolvane {
namespace {

std::unexpected<AppError> os_error() {
    return std::unexpected<AppError>(IoError::from_errno());
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    FileDescriptor& operator=(FileDescriptor&&) = delete;
    ~FileDescriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }

    int get() const { return m_fd; }
    // Closes now so that a failing close (a delayed write error) is reported.
    Result<void> close() {
        // Linux releases the descriptor even when close fails, so it is never retried.
        if (::close(std::exchange(m_fd, -1)) != 0 && errno != EINTR) return os_error();
        return {};
    }

private:
    int m_fd;
};

std::string random_suffix() {
    static constexpr std::string_view ALPHABET = "abcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char raw[12];
    size_t filled = 0;
    while (filled < sizeof raw) {
        ssize_t got = ::getrandom(raw + filled, sizeof raw - filled, 0);
        if (got > 0) filled += static_cast<size_t>(got);
    }
    std::string suffix;
    for (unsigned char byte : raw) suffix.push_back(ALPHABET[byte % ALPHABET.size()]);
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
    static Result<TemporaryFile> create(int dir_fd, const std::string& final_name) {
        for (int attempt = 0;; ++attempt) {
            std::string name = "." + final_name + ".tmp-" + random_suffix();
            int fd = ::openat(dir_fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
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

}  // namespace

Result<void> write_file_atomically(const std::filesystem::path& path, std::string_view bytes,
                                   IfExists if_exists) {
    const std::string name = path.filename().string();
    if (name.empty() || name == "." || name == "..") {
        return std::unexpected(
            IoError::custom(IoErrorKind::InvalidInput, "path does not name a file"));
    }
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    int raw_dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (raw_dir < 0) return os_error();
    FileDescriptor dir(raw_dir);

    TemporaryFile temporary = TRY(TemporaryFile::create(dir.get(), name));
    FileDescriptor& file = temporary.file();

    // The temporary was created 0666 less the umask; a replaced file keeps its own bits.
    struct stat existing {};
    if (if_exists == IfExists::Replace && ::fstatat(dir.get(), name.c_str(), &existing, 0) == 0 &&
        S_ISREG(existing.st_mode)) {
        if (::fchmod(file.get(), existing.st_mode & 07777) != 0) return os_error();
    }

    TRY(write_all(file.get(), bytes));
    if (::fsync(file.get()) != 0) return os_error();
    TRY(file.close());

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
    return {};
}

Result<void> rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        return os_error();
    }
    return {};
}

}  // namespace tolvane
