#include "audio/narration_leftovers.hpp"

#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "audio/audio_db.hpp"
#include "audio/paragraph_audio_files.hpp"
#include "infra/atomic_write.hpp"
#include "infra/paths.hpp"

namespace tolvane::audio {

namespace fs = std::filesystem;

Result<std::size_t> sweep_narration_leftovers(std::string_view project_id, Clock::WallTime now) {
    AudioDb db = TRY(open_audio_db(project_id));
    std::vector<std::string> raw_names;
    for (const std::string& name : audio_names(
             db, "SELECT audio_file_path FROM paragraph_audio WHERE project_id = ?1", project_id))
        raw_names.push_back(raw_audio_file_name(name));
    const std::set<fs::path> in_use = audio_paths(project_id, raw_names);

    std::size_t removed = 0;
    std::error_code error;
    // A missing audio folder leaves the iterator at its end.
    for (const fs::directory_entry& entry :
         fs::directory_iterator(paths::project_audio_dir(project_id), error)) {
        const std::string name = entry.path().filename().string();
        const bool leftover = name.ends_with(".part.wav") ||
                              (name.ends_with(".raw.wav") && !in_use.contains(entry.path()));
        if (!leftover || !is_abandoned_file(entry.path(), now)) continue;
        std::error_code remove_error;
        if (fs::remove(entry.path(), remove_error)) ++removed;
    }
    return removed;
}

}  // namespace tolvane::audio
