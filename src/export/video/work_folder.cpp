/*
 * Makes one directory per export run and ties its life to a move-only object: create() builds it,
 * a move hands over the duty to delete it, and an empty m_path marks an object with nothing left
 * to remove.
 */
#include "export/video/work_folder.hpp"

#include <cstdlib>
#include <system_error>
#include <utility>

#include "infra/uuid.hpp"

namespace tolvane::export_::video {
namespace {

namespace fs = std::filesystem;

fs::path temporary_root() {
    const char* tmpdir = std::getenv("TMPDIR");
    return tmpdir != nullptr && *tmpdir != '\0' ? fs::path(tmpdir) : fs::path("/tmp");
}

}  // namespace

Result<WorkFolder> WorkFolder::create() {
    std::string token = uuid_v4();
    std::error_code error;
    // A relative TMPDIR is resolved against the current directory here, so a later change of
    // directory does not matter.
    fs::path path = fs::absolute(temporary_root() / ("tolvane-video-export-" + token), error);
    if (!error) fs::create_directories(path, error);
    if (error) return std::unexpected(AppError(IoError::from_error_code(error)));
    return WorkFolder(std::move(path), std::move(token));
}

WorkFolder::WorkFolder(WorkFolder&& other) noexcept
    : m_path(std::exchange(other.m_path, {})), m_token(std::move(other.m_token)) {}

WorkFolder::~WorkFolder() {
    remove();
}

void WorkFolder::remove() {
    if (m_path.empty()) return;
    std::error_code ignored;
    fs::remove_all(std::exchange(m_path, {}), ignored);
}

}  // namespace tolvane::export_::video
