/*
 * Walks a project's folder tree once, deleting the regular files that is_stale_temporary picks out
 * by name, file information and current time.
 */
#include "project/stale_temporaries.hpp"

#include <filesystem>
#include <system_error>

#include "infra/atomic_write.hpp"
#include "project/directory_walk.hpp"
#include "project/existing_project.hpp"

namespace tolvane::project {

std::size_t sweep_stale_temporaries(std::string_view project_id, const Clock& clock) {
    auto root = existing_project_dir(project_id);
    if (!root) return 0;
    // Read once, so that every file is judged against the same moment however long the walk takes.
    const Clock::WallTime now = clock.now();
    std::size_t removed = 0;
    (void)files::walk_directory(*root, files::OnWalkError::Skip,
                                [&](const files::WalkEntry& entry) -> Result<files::Descend> {
                                    if (entry.type() != files::EntryType::Regular)
                                        return files::Descend::Yes;
                                    // A regular entry is no link, so following changes nothing.
                                    const auto info = entry.stat_following();
                                    // A file whose information cannot be read is kept, since its
                                    // age cannot be judged.
                                    if (info && is_stale_temporary(entry.name(), *info, now)) {
                                        std::error_code error;
                                        // With an error code, remove answers false both on failure
                                        // and when the file has already gone; neither is counted,
                                        // and the walk goes on.
                                        if (std::filesystem::remove(entry.path(), error)) ++removed;
                                    }
                                    return files::Descend::Yes;
                                });
    return removed;
}

}  // namespace tolvane::project
