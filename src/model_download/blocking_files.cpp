/*
 * Runs file-system checks and removals as jobs on an executor and waits for each result. A result
 * has two layers: the outer one tells whether the job ran, the inner one what the file system
 * answered.
 */
#include "model_download/blocking_files.hpp"

#include <string>
#include <system_error>

#include "infra/remove_tree.hpp"
#include "infra/task.hpp"

namespace tolvane::model_download {
namespace {

constexpr const char* JOB_FAILED = "background task failed";

}  // namespace

TextResult<bool> file_exists(const std::filesystem::path& path) {
    std::error_code error;
    const bool exists = std::filesystem::exists(path, error);
    // A missing file is not an error here: exists() answers false and leaves the code clear. Only
    // a failed lookup, such as a denied folder, gets this far.
    if (error) return std::unexpected(error.message());
    return exists;
}

TextResult<bool> model_file_exists(Executor& blocking, const std::filesystem::path& path) {
    auto checked = post_task(blocking, [path] { return file_exists(path); }).get();
    if (!checked) return std::unexpected<std::string>(JOB_FAILED);
    return *checked;
}

TextResult<void> remove_dir_blocking(Executor& blocking, const std::filesystem::path& folder) {
    auto removed = post_task(blocking, [folder]() -> TextResult<void> {
                       if (const std::error_code error = remove_tree(folder))
                           return std::unexpected(error.message());
                       return {};
                   }).get();
    // The outer failure is replaced by the fixed text, while the inner one passes through
    // unchanged.
    if (!removed) return std::unexpected<std::string>(JOB_FAILED);
    return *removed;
}

}  // namespace tolvane::model_download
