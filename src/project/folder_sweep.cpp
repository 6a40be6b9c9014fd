/*
 * Walks the direct entries of one folder, asks the caller's predicate about each, removes the
 * picked ones with their contents and counts those that went.
 */
#include "project/folder_sweep.hpp"

#include <string>
#include <system_error>

#include "infra/io_error.hpp"
#include "infra/log.hpp"
#include "infra/remove_tree.hpp"

namespace tolvane::project {

namespace fs = std::filesystem;

std::size_t remove_entries_where(const fs::path& folder,
                                 const std::function<bool(const fs::directory_entry&)>& picks,
                                 std::string_view what) {
    std::size_t removed = 0;
    std::error_code error;
    // A folder that cannot be listed leaves the iterator at its end.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        if (!picks(entry)) continue;
        if (const std::error_code failed = remove_tree(entry.path())) {
            log::write(log::Level::Warn, "project",
                       "could not remove what " + std::string(what) + " left",
                       {{"path", entry.path().string()},
                        {"error", IoError::from_error_code(failed).debug()}});
            // A failed entry is not counted and does not stop the loop, so the later ones still
            // get their turn: three picked with one failing answers 2.
            continue;
        }
        ++removed;
    }
    return removed;
}

}  // namespace tolvane::project
