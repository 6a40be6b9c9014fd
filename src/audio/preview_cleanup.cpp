/*
 * Goes once through the top level of a folder, unlinks what it finds there and logs the pass,
 * however the single removals went.
 */
#include "audio/preview_cleanup.hpp"

#include <unistd.h>

#include <system_error>

#include "infra/log.hpp"

namespace tolvane::audio {

void clean_audio_preview_dir(const std::filesystem::path& preview_dir) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (!fs::exists(preview_dir, error)) return;
    fs::directory_iterator entries(preview_dir, error);
    // If the open fails, the loop runs over the end iterator and nothing is touched.
    for (const fs::directory_entry& entry : error ? fs::directory_iterator() : entries) {
        // Removed as a file: a subfolder refuses and stays.
        (void)::unlink(entry.path().c_str());
    }
    log::debug("audio", "cleaned audio_preview/");
}

}  // namespace tolvane::audio
