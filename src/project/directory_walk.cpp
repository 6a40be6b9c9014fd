/*
 * Lists a folder tree through open descriptors and hands the visitor one entry at a time. The root
 * is opened by path, and each folder below it relative to its parent's descriptor. One path
 * string, m_relative, is shared by the whole recursion: it grows by a name for an entry and is cut
 * back before the next. A folder stays open until its contents are done, so a walk holds one
 * descriptor per level.
 */
#include "project/directory_walk.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace tolvane::project::files {

namespace fs = std::filesystem;

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

EntryType type_of_mode(mode_t mode) {
    if (S_ISDIR(mode)) return EntryType::Folder;
    if (S_ISLNK(mode)) return EntryType::Link;
    if (S_ISREG(mode)) return EntryType::Regular;
    return EntryType::Other;
}

// The directory record's type, asking the file system only where it gives none.
EntryType own_type(int folder_fd, const dirent& record) {
    switch (record.d_type) {
        case DT_DIR:
            return EntryType::Folder;
        case DT_LNK:
            return EntryType::Link;
        case DT_REG:
            return EntryType::Regular;
        case DT_UNKNOWN: {
            struct stat info {};
            // Without AT_SYMLINK_NOFOLLOW a link to a folder would come back as Folder. An entry
            // that cannot be examined, such as one deleted since it was listed, becomes Other and
            // the walk goes on.
            if (::fstatat(folder_fd, record.d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
                return EntryType::Other;
            }
            return type_of_mode(info.st_mode);
        }
        default:
            return EntryType::Other;
    }
}

class Walker {
public:
    Walker(const fs::path& root, OnWalkError on_error, const WalkVisitor& visit)
        : m_root(root), m_on_error(on_error), m_visit(visit) {}

    Result<void> walk_root() {
        const int fd = ::open(m_root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return failure(errno, m_root);
        return walk(fd, 0);
    }

private:
    // Takes ownership of folder_fd; m_relative names the folder on entry and on return.
    Result<void> walk(int folder_fd, std::size_t depth) {
        DirHandle folder(::fdopendir(folder_fd));
        if (!folder) {
            // A failed fdopendir leaves the descriptor with the caller, so it is closed here;
            // errno is saved first because close may change it.
            const int error = errno;
            ::close(folder_fd);
            return failure(error, folder_path());
        }
        const std::size_t folder_length = m_relative.size();
        for (;;) {
            // readdir returns null both at the end and on an error, and only errno tells them
            // apart, so it must be zero before the call.
            errno = 0;
            const dirent* raw = ::readdir(folder.get());
            if (!raw) {
                const int error = errno;
                if (error != 0) return failure(error, folder_path());
                return {};
            }
            const std::string_view name = raw->d_name;
            if (name == "." || name == "..") continue;

            const EntryType type = own_type(folder_fd, *raw);
            // Inside "a" (folder_length 1) the entry "b.md" makes "a/b.md", and the resize to 1
            // below restores "a". In the root the length is 0 and no slash is added.
            if (folder_length > 0) m_relative += '/';
            m_relative += name;
            const WalkEntry entry(folder_fd, name, m_relative, depth, type, m_root);
            auto descend = m_visit(entry);
            if (!descend) return std::unexpected(std::move(descend).error());
            if (*descend == Descend::Yes && type == EntryType::Folder) {
                // O_NOFOLLOW makes the open fail if the folder was replaced by a link after it was
                // listed, so the walk stays in the tree.
                const int child = ::openat(folder_fd, raw->d_name,
                                           O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (child < 0) {
                    const int error = errno;
                    TRY(failure(error, folder_path()));
                } else {
                    TRY(walk(child, depth + 1));
                }
            }
            m_relative.resize(folder_length);
        }
    }

    fs::path folder_path() const { return m_relative.empty() ? m_root : m_root / m_relative; }

    // Under Skip this reports success: a child that will not open is passed over, and a listing
    // that breaks off counts as finished.
    Result<void> failure(int error, const fs::path& folder) {
        if (m_on_error == OnWalkError::Skip) return {};
        return std::unexpected(WalkError::io(folder, IoError::from_os(error)));
    }

    const fs::path& m_root;
    OnWalkError m_on_error;
    const WalkVisitor& m_visit;
    std::string m_relative;
};

}  // namespace

std::expected<struct stat, IoError> WalkEntry::stat_following() const {
    struct stat info {};
    // m_name views the directory record's NUL-terminated name.
    if (::fstatat(m_folder_fd, m_name.data(), &info, 0) != 0) {
        return std::unexpected(IoError::from_errno());
    }
    return info;
}

std::expected<struct stat, IoError> WalkEntry::stat_own() const {
    struct stat info {};
    if (::fstatat(m_folder_fd, m_name.data(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return std::unexpected(IoError::from_errno());
    }
    return info;
}

Result<void> walk_directory(const fs::path& root, OnWalkError on_error, const WalkVisitor& visit) {
    return Walker(root, on_error, visit).walk_root();
}

}  // namespace tolvane::project::files
