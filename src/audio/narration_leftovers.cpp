/*
 * Removes partial and raw WAV files from a project's audio folder once they are abandoned, sparing
 * the raw files that belong to the names its rows hold.
 */
#include "audio/narration_leftovers.hpp"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "audio/narration_rows.hpp"
#include "audio/paragraph_audio_files.hpp"
#include "infra/atomic_write.hpp"
#include "infra/paths.hpp"
#include "project/folder_sweep.hpp"

namespace tolvane::audio {

namespace fs = std::filesystem;

std::size_t sweep_narration_leftovers(AudioDb& db, std::string_view project_id,
                                      Clock::WallTime now) {
    std::vector<std::string> raw_names;
    for (const std::string& name : project_narration_files(db, project_id))
        raw_names.push_back(raw_audio_file_name(name));
    // The lookup below compares whole paths, so these must be built on the same folder path that
    // the sweep lists.
    const std::set<fs::path> in_use = audio_paths(project_id, raw_names);
    return project::remove_entries_where(
        paths::project_audio_dir(project_id),
        [&](const fs::directory_entry& entry) {
            const std::string name = entry.path().filename().string();
            // A .part.wav needs no lookup in the set, but it must still pass the age test below.
            const bool leftover = name.ends_with(".part.wav") ||
                                  (name.ends_with(".raw.wav") && !in_use.contains(entry.path()));
            return leftover && is_abandoned_file(entry.path(), now);
        },
        "an ended narration");
}

}  // namespace tolvane::audio
