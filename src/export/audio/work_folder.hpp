#pragma once
// A folder of one export run in the system's temporary directory (TMPDIR,
// else /tmp), named "tolvane-audio-export-" and a new UUID v4, removed with
// its contents when the object dies (a failure to remove is ignored).
//
// Errors: IoError with the OS error when the folder cannot be created.
// Threads: one owner.

#include <filesystem>

#include "infra/result.hpp"

namespace tolvane::export_::audio {

class WorkFolder {
public:
    // Creates the folder with its missing parents, 0777 less the umask.
    static Result<WorkFolder> create();

    WorkFolder(WorkFolder&& other) noexcept : m_path(std::exchange(other.m_path, {})) {}
    WorkFolder& operator=(WorkFolder&&) = delete;
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    ~WorkFolder();

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(std::string_view name) const { return m_path / name; }

private:
    explicit WorkFolder(std::filesystem::path path) : m_path(std::move(path)) {}
    std::filesystem::path m_path;
};

}  // namespace tolvane::export_::audio
