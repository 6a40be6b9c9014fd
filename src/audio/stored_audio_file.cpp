/*
 * Unlinks one stored file of a project and drops the result, so callers learn of no failure.
 */
#include "audio/stored_audio_file.hpp"

#include <unistd.h>

#include "infra/paths.hpp"

namespace tolvane::audio {

void remove_stored_audio_file(std::string_view project_id, std::string_view stored_name) {
    (void)::unlink(paths::project_audio_file_path(project_id, stored_name).c_str());
}

}  // namespace tolvane::audio
