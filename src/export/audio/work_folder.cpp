/*
 * Creates a uniquely named temporary folder and ties its removal to the lifetime of the object
 * that holds its path.
 */
#include "export/audio/work_folder.hpp"

#include <cstdlib>
#include <system_error>

#include "infra/uuid.hpp"

namespace tolvane::export_::audio {

namespace fs = std::filesystem;

Result<WorkFolder> WorkFolder::create() {
    const char* tmpdir = std::getenv("TMPDIR");
    // A TMPDIR that is set but empty counts as unset.
    const fs::path root = tmpdir != nullptr && *tmpdir != '\0' ? fs::path(tmpdir) : "/tmp";
    fs::path path = root / ("tolvane-audio-export-" + uuid_v4());
    std::error_code error;
    fs::create_directories(path, error);
    if (error) return std::unexpected(IoError::from_error_code(error));
    return WorkFolder(std::move(path));
}

WorkFolder::~WorkFolder() {
    // A moved-from object has an empty path and must leave the folder to its new owner.
    if (m_path.empty()) return;
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

}  // namespace tolvane::export_::audio
