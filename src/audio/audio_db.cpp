/*
 * Opens the project's database with the narration's schema script and wraps the connection.
 */
#include "audio/audio_db.hpp"

#include "audio/schema.hpp"
#include "project/project_db.hpp"

namespace tolvane::audio {

Result<AudioDb> open_audio_db(std::string_view project_id) {
    return AudioDb(TRY(project::open_project_db(project_id, schema_script())));
}

}  // namespace tolvane::audio
