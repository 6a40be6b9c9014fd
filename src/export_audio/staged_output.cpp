/*
 * Reserves a temporary file beside the destination, lets another program fill it by path, and on
 * commit moves it into place. The order is reserve, write through path(), commit; an object
 * destroyed before its rename deletes the temporary. The done flag alone decides about that
 * deletion.
 */
#include "export_audio/staged_output.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "export/work_folder.hpp"
#include "infra/file_descriptor.hpp"
#include "infra/uuid.hpp"

namespace tolvane::export_::audio {
namespace {

namespace fs = std::filesystem;

std::unexpected<AppError> os_error() {
    return std::unexpected<AppError>(IoError::from_errno());
}

Result<void> fsync_path(const fs::path& path, int flags) {
    const infra::FileDescriptor fd(::open(path.c_str(), flags | O_CLOEXEC));
    if (!fd.is_open() || ::fsync(fd.get()) != 0) return os_error();
    return {};
}

fs::path folder_of(const fs::path& path) {
    // A bare "book.m4b" has an empty parent path, which cannot be opened as a folder; "." stands
    // for the same place.
    return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

}  // namespace

Result<StagedOutput> StagedOutput::reserve(const fs::path& destination,
                                           const fs::path& work_folder) {
    const std::string name = destination.filename().string();
    if (name.empty() || name == "." || name == "..") {
        return std::unexpected(
            IoError::custom(IoErrorKind::InvalidInput, "path does not name a file"));
    }
    // Lies in the destination's own folder because rename works only within one file system.
    fs::path temporary = folder_of(destination) / ("." + name + ".part-" + uuid_v4());
    std::error_code unresolved;
    // Made absolute so that the note does not depend on the working directory of whoever reads it
    // later.
    TRY(note_part_file(work_folder, fs::absolute(temporary, unresolved)));
    // O_EXCL refuses a name that already exists. The descriptor closes on return and leaves an
    // empty file for the writer to open by path.
    const infra::FileDescriptor fd(
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!fd.is_open()) return os_error();
    return StagedOutput(destination, std::move(temporary));
}

// The source is marked done, so its destructor does not delete the file that now belongs to the
// new object.
StagedOutput::StagedOutput(StagedOutput&& other) noexcept
    : m_destination(std::move(other.m_destination)),
      m_temporary(std::move(other.m_temporary)),
      m_done(std::exchange(other.m_done, true)) {}

StagedOutput::~StagedOutput() {
    if (!m_done) ::unlink(m_temporary.c_str());
}

Result<void> StagedOutput::commit() {
    // The contents go to disk before the rename; otherwise a power cut could leave the final name
    // on a file with missing data.
    TRY(fsync_path(m_temporary, O_RDONLY));
    if (::rename(m_temporary.c_str(), m_destination.c_str()) != 0) return os_error();
    // Set right after the rename: the temporary name no longer exists, so there is nothing to
    // delete even if the folder flush fails.
    m_done = true;
    // The rename itself survives a power cut only once the folder is flushed.
    TRY(fsync_path(folder_of(m_destination), O_RDONLY | O_DIRECTORY));
    return {};
}

}  // namespace tolvane::export_::audio
