#include "infra/remove_tree.hpp"

namespace tolvane {

namespace {

namespace fs = std::filesystem;

// An entry that is no longer there has gone as this was to make it go.
std::error_code unless_gone(std::error_code error) {
    return error == std::errc::no_such_file_or_directory ? std::error_code{} : error;
}

}  // namespace

std::error_code remove_tree(const fs::path& folder) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(folder, error);
    if (error) return unless_gone(error);
    if (fs::is_directory(status)) {
        fs::directory_iterator entry(folder, error);
        while (!error && entry != fs::directory_iterator()) {
            if (const std::error_code failed = remove_tree(entry->path())) return failed;
            entry.increment(error);
        }
        if (error) return unless_gone(error);
    }
    // A link goes itself, not what it names; remove counts a missing entry as no error.
    fs::remove(folder, error);
    return error;
}

}  // namespace tolvane
