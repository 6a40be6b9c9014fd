#pragma once
// One export run's folder for its intermediate files: "tolvane-video-export-"
// and a fresh UUID in the system's temporary folder (TMPDIR, else /tmp), as
// an absolute path. Removed with everything in it by remove() or when the
// object dies, whatever the run's outcome; a failure to remove is ignored.
//
// Errors: IoError with the system's words when the folder cannot be made.
// Threads: one owner; blocking file calls.

#include <filesystem>
#include <string>

#include "infra/result.hpp"

namespace tolvane::export_::video {

class WorkFolder {
public:
    static Result<WorkFolder> create();

    WorkFolder(WorkFolder&& other) noexcept;
    WorkFolder& operator=(WorkFolder&&) = delete;
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    ~WorkFolder();

    const std::filesystem::path& path() const { return m_path; }
    // Removes the folder now; the object then names nothing. Never fails.
    void remove();
    // The UUID in the folder's name: unique to this run.
    const std::string& run_token() const { return m_token; }

private:
    WorkFolder(std::filesystem::path path, std::string token)
        : m_path(std::move(path)), m_token(std::move(token)) {}

    std::filesystem::path m_path;
    std::string m_token;
};

}  // namespace tolvane::export_::video
