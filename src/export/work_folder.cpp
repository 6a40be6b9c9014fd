/*
 * Gives each export run a directory that other processes can tell is in use. create() makes it,
 * opens it and takes a flock on that descriptor, which the object then keeps. remove() and the
 * destructor delete the tree while the lock is still held.
 */
#include "export/work_folder.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cstdlib>
#include <system_error>
#include <utility>

#include "infra/atomic_write.hpp"
#include "infra/remove_tree.hpp"
#include "infra/uuid.hpp"

namespace tolvane::export_ {

namespace fs = std::filesystem;

std::string_view work_folder_prefix(ExportKind kind) {
    return kind == ExportKind::Video ? "tolvane-video-export-" : "tolvane-audio-export-";
}

fs::path temporary_root() {
    const char* tmpdir = std::getenv("TMPDIR");
    return tmpdir != nullptr && *tmpdir != '\0' ? fs::path(tmpdir) : fs::path("/tmp");
}

Result<WorkFolder> WorkFolder::create(ExportKind kind) {
    // A start-up sweep of another instance may take a folder between its
    // making and its lock (a removed folder has no links left): then another.
    for (;;) {
        std::string token = uuid_v4();
        std::error_code error;
        fs::path path =
            fs::absolute(temporary_root() / (std::string(work_folder_prefix(kind)) + token), error);
        if (!error) fs::create_directories(path, error);
        if (error) return std::unexpected(AppError(IoError::from_error_code(error)));
        // The flock belongs to this open descriptor, so it lasts until m_lock closes or the
        // process ends; O_CLOEXEC keeps it from passing to a program run with exec.
        infra::FileDescriptor lock(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        struct stat held {};
        if (!lock.is_open() || ::flock(lock.get(), LOCK_EX) != 0 ||
            ::fstat(lock.get(), &held) != 0) {
            // errno is read before remove_tree, whose own system calls may overwrite it.
            const IoError failure = IoError::from_errno();
            remove_tree(path);
            return std::unexpected(AppError(failure));
        }
        if (held.st_nlink > 0)
            return WorkFolder(std::move(path), std::move(token), std::move(lock));
    }
}

WorkFolder::WorkFolder(WorkFolder&& other) noexcept
    : m_path(std::exchange(other.m_path, {})),
      m_token(std::move(other.m_token)),
      m_lock(std::move(other.m_lock)) {}

WorkFolder::~WorkFolder() {
    remove();
}

void WorkFolder::remove() {
    if (m_path.empty()) return;
    // Emptying m_path first makes a second call, such as the destructor's, do nothing.
    remove_tree(std::exchange(m_path, {}));
}

Result<void> note_part_file(const fs::path& work_folder, const fs::path& part_file) {
    // The note holds the path's bytes as they are, with no newline added.
    return write_file_atomically(work_folder / PART_FILE_NOTE, part_file.native());
}

}  // namespace tolvane::export_
