#pragma once
// One export run's folder for its intermediate files: "tolvane-<kind>-export-"
// and a fresh UUID in the system's temporary folder (TMPDIR, else /tmp), as
// an absolute path. The run holds an exclusive lock on the folder for its
// life, which the start-up sweep (export_leftovers.hpp) reads to tell a
// running export's folder from one an ended process left. Removed with
// everything in it by remove() or when the object dies, whatever the run's
// outcome; a failure to remove is ignored.
//
// Errors: IoError with the system's words when the folder cannot be made or
// locked, or its note cannot be written.
// Threads: one owner; blocking file calls.

#include <filesystem>
#include <string>
#include <string_view>

#include "infra/file_descriptor.hpp"
#include "infra/result.hpp"

namespace tolvane::export_ {

enum class ExportKind { Video, Audio };

// The name a work folder of `kind` starts with: "tolvane-video-export-", "tolvane-audio-export-".
std::string_view work_folder_prefix(ExportKind kind);

// TMPDIR when set and not empty, else /tmp.
std::filesystem::path temporary_root();

// The note in a work folder that names the run's part file.
inline constexpr std::string_view PART_FILE_NOTE = "part-file";

class WorkFolder {
public:
    static Result<WorkFolder> create(ExportKind kind);

    WorkFolder(WorkFolder&& other) noexcept;
    WorkFolder& operator=(WorkFolder&&) = delete;
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    ~WorkFolder();

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(std::string_view name) const { return m_path / name; }
    // The UUID in the folder's name: unique to this run.
    const std::string& run_token() const { return m_token; }
    // Removes the folder now; the object then names nothing. Never fails.
    void remove();

private:
    WorkFolder(std::filesystem::path path, std::string token, infra::FileDescriptor lock)
        : m_path(std::move(path)), m_token(std::move(token)), m_lock(std::move(lock)) {}

    std::filesystem::path m_path;
    std::string m_token;
    infra::FileDescriptor m_lock;
};

// Writes down, in the run's work folder, the path of the part file the run is
// about to create beside its output, so that the start-up sweep can remove it
// when the process ends before the run does. Call it before the file exists.
Result<void> note_part_file(const std::filesystem::path& work_folder,
                            const std::filesystem::path& part_file);

}  // namespace tolvane::export_
